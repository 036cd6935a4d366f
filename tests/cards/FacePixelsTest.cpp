// The card faces drawn headless from the built bundle on the manual clock: the big face of one card on
// both layers side by side, its small face and the grey empty face. The frame shows their borders, name
// glows and lit stars, and two runs write the same PNG bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "FaceFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "cards/CardViewStarling.h"
#include "cards/FlashCardView.h"
#include "cards/SmallCardView.h"
#include "data/Card.h"
#include "fl/Display.h"
#include "gpu/TextField.h"
#include "rt/Http.h"
#include "guide/CardPlaceHolder.h"
#include "support/ContentTables.h"

namespace {

constexpr uint32_t kLitStar = 0xFFD23C, kEmptyStar = 0x5A5A5A;  // the stars of card.swf
constexpr uint32_t kGpuLitStar = 0xFFD000, kGpuGreyStar = 0x808080;

int red(uint32_t p) { return (p >> 16) & 0xFF; }
int green(uint32_t p) { return (p >> 8) & 0xFF; }
int blue(uint32_t p) { return p & 0xFF; }

uint32_t centreOf(const fl::BitmapData& shot, const fl::Rectangle& r) {
  return shot.getPixel(int(r.x + r.width / 2), int(r.y + r.height / 2)) & 0xFFFFFF;
}

// Pixels of the name glow's red (rarity 5) around a text's bounds.
int glowPixels(const fl::BitmapData& shot, const fl::Rectangle& r) {
  int n = 0;
  for (int y = int(r.y) - 6; y < int(r.bottom()) + 6; ++y)
    for (int x = int(r.x) - 6; x < int(r.right()) + 6; ++x) {
      uint32_t p = shot.getPixel(x, y);
      n += red(p) > 170 && green(p) < 90 && blue(p) < 60;
    }
  return n;
}

}  // namespace

class FacePixelsTest : public GpuFaceTest {
 protected:
  void SetUp() override {
    GpuFaceTest::SetUp();
    for (const char* t : {"cardbase", "cardLevelup"}) loadContentTable(t);
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bool swf = false, gpu = false, holders = false;
    CClass::loadSwf({FlashCardView::LIBRARY}, nullptr, [&](const rt::ValueList&) { swf = true; });
    StarlingSwfManager::o()->loadStarlingSwf(CardViewStarling::LIBRARY, [&] { gpu = true; });
    CardPlaceHolder::loadHolder([&] { holders = true; });
    for (int i = 0; i < 300 && !(swf && gpu && holders); ++i) frame();
    ASSERT_TRUE(swf && gpu && holders);
  }
  void TearDown() override {
    clear();
    fl::Stage::main()->removeChildren();
    rt::URLLoader::closeAll();
    GpuFaceTest::TearDown();
  }

  // Places the four faces of the card (type 1005's first card: rarity 5, one race, level 3 of 5) and
  // lets their pictures arrive.
  void build() {
    card = std::make_shared<Card>();
    ASSERT_TRUE(card->initWithCardid(10051));
    card->set("level", 3);
    card->set("cardmaxlevel", 5);
    auto root = VFlashRootNode::o();
    big = std::make_shared<FlashCardView>();
    big->setX(10), big->setY(10), big->setScaleX(0.75), big->setScaleY(0.75);
    root->addChild(big);
    big->refreshWithData(card);
    gpuBig = std::make_shared<CardViewStarling>();
    gpuBig->setX(310), gpuBig->setY(10), gpuBig->setScaleX(0.75), gpuBig->setScaleY(0.75);
    VUXRootNode::o()->addChild(gpuBig);
    gpuBig->refreshWithData(card);
    small = std::make_shared<SmallCardView>();
    small->setX(640), small->setY(10);
    root->addChild(small);
    small->refreshWithData(card);
    empty = std::make_shared<FlashCardView>();
    empty->setX(640), empty->setY(240), empty->setScaleX(0.6), empty->setScaleY(0.6);
    root->addChild(empty);
    empty->refreshWithData(nullptr);
    for (int i = 0; i < 60; ++i) frame();
  }
  void clear() {
    for (fl::DisplayObject* f : {static_cast<fl::DisplayObject*>(big.get()), static_cast<fl::DisplayObject*>(small.get()),
                                 static_cast<fl::DisplayObject*>(empty.get())})
      if (f && f->parent()) f->parent()->removeChild(f->self());
    if (big) big->dispose();
    if (empty) empty->dispose();
    if (small) small->dispose();
    if (gpuBig) gpuBig->removeFromParent(true);
    big = empty = nullptr;
    small = nullptr;
    gpuBig = nullptr;
  }
  // The composed frame's PNG file, as bytes.
  std::string pngBytes() {
    auto path = (std::filesystem::temp_directory_path() / ("kestrove_faces_" + std::to_string(::getpid()) + ".png"));
    EXPECT_TRUE(starling->writePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
  }

  std::shared_ptr<Card> card;
  std::shared_ptr<FlashCardView> big, empty;
  std::shared_ptr<SmallCardView> small;
  std::shared_ptr<CardViewStarling> gpuBig;
};

TEST_F(FacePixelsTest, BothBigFacesTheSmallFaceAndTheEmptyFaceDrawTheSameFrameTwice) {
  build();
  auto shot = starling->snapshot();
  ASSERT_TRUE(shot);
  auto stage = fl::Stage::main();

  // Lit and empty stars of the display-list faces, in their places.
  ASSERT_EQ(big->starContainer()->numChildren(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(centreOf(*shot, big->starContainer()->getChildAt(i)->getBounds(stage.get())), i < 3 ? kLitStar : kEmptyStar)
        << "big star " << i;
  ASSERT_EQ(small->imageStarArr().size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(centreOf(*shot, small->imageStarArr()[i]->getBounds(stage.get())), i < 3 ? kLitStar : kEmptyStar)
        << "small star " << i;
  // The GPU face's stars.
  ASSERT_EQ(gpuBig->starContainer()->numChildren(), 5);
  for (int i = 0; i < 5; ++i) {
    auto r = gpuBig->starContainer()->getChildAt(i)->getBounds(starling->stage().get());
    EXPECT_EQ(centreOf(*shot, r), i < 3 ? kGpuLitStar : kGpuGreyStar)
        << "GPU star " << i;
  }

  // The name glows in rarity 5's red on both layers.
  EXPECT_GT(glowPixels(*shot, big->cardImageNameText()->getBounds(stage.get())), 20);
  EXPECT_GT(glowPixels(*shot, gpuBig->cardNameTF()->getBounds(starling->stage().get())), 20);

  // Borders: rarity 5's on the display list (the bar along the face's top), rarity 5's on the GPU (left
  // of the art); the empty face's border is grey over the face's ground.
  uint32_t border = shot->getPixel(10 + 3, 10 + 5);
  EXPECT_NEAR(red(border), 0xFF, 3);
  EXPECT_NEAR(green(border), 0xB0, 3);
  EXPECT_NEAR(blue(border), 0x20, 3);
  EXPECT_EQ(shot->getPixel(310 + 6, 10 + 225) & 0xFFFFFF, 0xE0A020u);
  uint32_t grey = shot->getPixel(640 + 2, 240 + 60);
  EXPECT_GT(blue(grey), red(grey)) << std::hex << grey;  // uncoloured, it would be far redder than blue
  EXPECT_NEAR(red(grey), green(grey), 4) << std::hex << grey;

  std::string first = pngBytes();
  clear();
  build();
  std::string second = pngBytes();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second) << "the two runs drew different frames";
}
