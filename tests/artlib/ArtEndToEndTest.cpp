// The sample art libraries end to end: loaded from the packed bundle by the game's library manager,
// the screen symbol built and run on the GPU root with the manual clock, then drawn headless to a PNG.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <set>

#include "ArtFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfParticleSyetem.h"
#include "rt/System.h"
#include "support/LibraryBundle.h"

namespace {

class ArtEndToEndTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    engine = makeEngine();  // emitters draw through its context
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    rt::Settings::o().set("platform", "Others");
  }
  void TearDown() override {
    engine.reset();
    ArtTest::TearDown();
  }
};

TEST_F(ArtEndToEndTest, TheScreenRunsOnTheGpuRootAndDraws) {
  auto* m = StarlingSwfManager::o();
  std::vector<double> progress;
  bool done = false;
  m->loadMultiStarlingSwf(
      {"art_sample", "art_sample2"}, [&] { done = true; }, [&](double p) { progress.push_back(p); }, 25);
  for (int i = 0; i < 100 && !done; ++i) advance(10);
  ASSERT_TRUE(done);
  EXPECT_EQ(progress.back(), 1);
  auto swf = m->getSwf("art_sample");
  ASSERT_TRUE(swf);
  ASSERT_TRUE(m->getSwf("art_sample2"));
  EXPECT_TRUE(m->getSwf("art_sample2")->createSprite("spr_badge")->getImage("badge"));

  auto screen = swf->createSprite("spr_screen");
  root->addChild(screen);
  auto counter = screen->getMovie("counter");
  auto fireRun = screen->getMovie("fireRun");
  ASSERT_TRUE(counter && fireRun);
  auto moving =
      std::dynamic_pointer_cast<SwfParticleSyetem>(fireRun->displayObjects().at("particle_fire")[0]);
  ASSERT_TRUE(moving);
  std::set<double> origins;
  for (int i = 0; i < 60; ++i) {
    frame();
    origins.insert(moving->pdParticle()->emitterX());
  }
  EXPECT_EQ(origins, (std::set<double>{160, 200, 240}));  // the clip moves the emitter, not the node
  EXPECT_EQ(moving->x(), 0);
  EXPECT_TRUE(counter->isPlay());

  stage->validateTree();
  const int w = 960, h = 640;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  gpu::DisplayObjectContainer::drawChild(cr, *root, gpu::Matrix(), 1);
  cairo_destroy(cr);
  auto file =
      std::filesystem::temp_directory_path() / ("kestrove_art_screen_" + std::to_string(::getpid()) + ".png");
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  s = cairo_image_surface_create_from_png(file.c_str());
  std::filesystem::remove(file);
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(s), w);
  auto rgb = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       y * cairo_image_surface_get_stride(s))[x] &
           0xFFFFFF;
  };
  auto anyIn = [&](int x0, int y0, int x1, int y1, auto&& test) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(rgb(x, y))) return true;
    return false;
  };
  EXPECT_EQ(rgb(370, 280), 0x0000FFu);  // the nine-slice back panel, clear of the fire
  // The clip's icon, wherever its frame put it.
  EXPECT_TRUE(anyIn(0, 0, 80, 40, [](uint32_t c) { return c == 0x40A0FFu; }));
  // The progress bar's skins: fill, then background.
  EXPECT_EQ(rgb(25, 65), 0xE04020u);
  EXPECT_EQ(rgb(117, 65), 0x202020u);
  // The button's up skin.
  EXPECT_TRUE(anyIn(20, 90, 100, 120, [](uint32_t c) { return c == 0x3060A0u; }));
  // Fire added over the blue panel around both fixed emitters.
  auto warm = [](uint32_t c) { return (c >> 16) > 0x80u; };
  EXPECT_TRUE(anyIn(100, 180, 140, 250, warm));
  EXPECT_TRUE(anyIn(280, 180, 320, 250, warm));
  cairo_surface_destroy(s);
}

}  // namespace
