// The home screen's frames drawn by damaged areas on a kept surface (as the window draws them) against
// the same frames drawn whole: a recorded sequence of the globe turning, the ticker scrolling a long
// broadcast, a dialog opening and the globe coasting while the ticker scrolls, compared pixel by pixel
// at every frame. Drawn under the damaged area's
// clip, what its edge crosses is composited another way by cairo and pixman (a picture's sampling is
// stepped from the first row drawn, a clipped fill goes through a mask), so a few pixels of a frame come
// out a few levels apart: no more than that.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HomeFixture.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "home/MainSceneStarling.h"
#include "home/RemoteMSGView.h"
#include "ui/VFlashScene.h"
#include "ui/common/MessageBox.h"

namespace {

// The first object of type T in a GPU subtree, parents first.
template <class T>
std::shared_ptr<T> findIn(const std::shared_ptr<gpu::DisplayObject>& o) {
  if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
  if (auto* c = dynamic_cast<gpu::DisplayObjectContainer*>(o.get()))
    for (const auto& k : c->children())
      if (auto t = findIn<T>(k)) return t;
  return nullptr;
}

class Frame {
 public:
  Frame() : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640)) {}
  ~Frame() { cairo_surface_destroy(s_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  template <class Draw>
  void draw(Draw d) {
    cairo_t* cr = cairo_create(s_);
    d(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s_);
  }
  // The number of pixels that differ from the other frame's, the largest difference of a channel, and
  // the rectangle that holds them.
  int differing(const Frame& o, gpu::Rectangle& where, int& most) const {
    int n = 0;
    where = {};
    most = 0;
    for (int y = 0; y < 640; ++y) {
      const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) + y * stride());
      const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(o.s_) + y * stride());
      for (int x = 0; x < 960; ++x) {
        if (a[x] == b[x]) continue;
        ++n;
        for (int shift = 0; shift < 32; shift += 8)
          most = std::max(most, std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)));
        const gpu::Rectangle p{double(x), double(y), 1, 1};
        where = where.isEmpty() ? p : where.united(p);
      }
    }
    return n;
  }
  bool writePng(const std::string& path) const { return cairo_surface_write_to_png(s_, path.c_str()) == 0; }

 private:
  int stride() const { return cairo_image_surface_get_stride(s_); }
  cairo_surface_t* s_;
};

class HomeFramesTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadLook();
  }
};

TEST_F(HomeFramesTest, FramesDrawnByDamagedAreasEqualTheWholeFrames) {
  auto view = std::make_shared<MainSceneStarling>(std::make_shared<VFlashStarlingScene>());
  onStage()->addChild(view);
  view->setVisible(true);
  frame();
  auto ticker = findIn<RemoteMSGView>(view);
  ASSERT_TRUE(ticker);
  std::string longName;
  for (int k = 0; k < 24; ++k) longName += "星";
  // A panel of the GPU tree sliding in and fading up, as a dialog opens over the home.
  auto panel = std::make_shared<gpu::Sprite>();
  auto sheet = std::make_shared<gpu::Quad>(400, 260, 0x334455);
  auto face = std::make_shared<gpu::Image>(
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(64, 64, true, 0xC0E0A040)));
  face->setX(40);
  face->setY(40);
  face->setRotation(0.2);
  panel->addChild(sheet);
  panel->addChild(face);
  std::shared_ptr<MessageBox> box;

  struct Phase {
    const char* what;
    int frames;
    std::function<void(int)> step;
    int partial = 0;  // frames of the phase drawn by a damaged area
    int drawnWhole = 0;  // and drawn whole
  };
  std::vector<Phase> phases = {
      {"the globe turning", 45, [&](int i) { view->setHorizontalScrollPosition(300 + 80 * std::sin(i / 9.0)); }},
      {"the ticker scrolling a long broadcast", 150,
       [&](int i) {
         if (i == 0)
           ticker->_onRemoteNonSystemMessage(
               rt::Value::object({{"playername", longName}, {"type", 1}, {"cardid", 0}}));
       }},
      {"a dialog of the GPU tree opening", 20,
       [&](int i) {
         if (i == 0) onStage()->addChild(panel);
         panel->setX(560 - 15 * i);
         panel->setY(180);
         panel->setAlpha(std::min(1.0, 0.1 + i / 15.0));
       }},
      {"a message box opening", 20,
       [&](int i) {
         if (i == 0) box = MessageBox::popWithData(rt::Value("damaged areas"));
       }},
      {"the globe turning under the dialogs", 15, [&](int i) { view->setHorizontalScrollPosition(250 + 5.5 * i); }},
      // The globe coasting to a stop, a step every fourth frame, while a broadcast scrolls: the frames
      // between its steps are drawn by the ticker's damaged area into the surface its last step drew.
      {"the globe turning while the ticker scrolls", 48,
       [&](int i) {
         if (i == 0) {
           if (box) box->close();
           ticker->_onRemoteNonSystemMessage(
               rt::Value::object({{"playername", longName + "环"}, {"type", 1}, {"cardid", 0}}));
         }
         if (i % 4 == 1) view->setHorizontalScrollPosition(332.5 + 24 - 2 * (i / 4));
       }},
  };
  Frame kept, whole;
  int compared = 0, unequal = 0, mostOfAll = 0;
  for (auto& p : phases) {
    for (int i = 0; i < p.frames; ++i) {
      p.step(i);
      frame();
      kept.draw([&](cairo_t* cr) { starling->render(cr); });
      if (!starling->lastFrameReused()) ++(starling->lastRedrawnArea() ? p.partial : p.drawnWhole);
      whole.draw([&](cairo_t* cr) { starling->drawWholeFrame(cr); });
      ++compared;
      gpu::Rectangle where;
      int most = 0;
      const int pixels = kept.differing(whole, where, most);
      if (pixels == 0) continue;
      ++unequal;
      mostOfAll = std::max(mostOfAll, most);
      if (most <= 8 && pixels <= 960 * 640 / 1000) continue;
      kept.writePng("home_frames_kept.png");
      whole.writePng("home_frames_whole.png");
      FAIL() << p.what << ", frame " << i << ": " << pixels << " pixels differ from the whole frame by up to "
             << most << " levels, within " << where.x << "," << where.y << " " << where.width << "x" << where.height;
    }
  }
  EXPECT_EQ(compared, 298);
  std::printf("frames with pixels a few levels apart: %d of %d, by up to %d levels\n", unequal, compared, mostOfAll);
  // The ticker's frames and the sliding panel's touch only their part of the frame; the turning globe
  // and the display list's box are drawn whole; between the globe's steps the ticker's frames are drawn
  // by their part again.
  for (const auto& p : phases) std::printf("%s: %d frames by damaged areas, %d whole\n", p.what, p.partial, p.drawnWhole);
  EXPECT_GE(phases[1].partial, 30) << phases[1].what;
  EXPECT_LE(phases[1].drawnWhole, 1) << phases[1].what;
  EXPECT_GE(phases[2].partial, 15) << phases[2].what;
  EXPECT_GE(phases[0].drawnWhole, 40) << phases[0].what;
  EXPECT_GE(phases[5].drawnWhole, 12) << phases[5].what;
  EXPECT_GE(phases[5].partial, 24) << phases[5].what;
  if (box) box->close();
  panel->removeFromParent();
}

}  // namespace
