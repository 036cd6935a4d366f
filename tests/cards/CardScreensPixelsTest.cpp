// The deck overview and the card library drawn headless: the empty-slot markers, the red card count,
// the sell tips and the sell highlight show in the frame.
#include <memory>

#include "CardScreensFixture.h"
#include "fl/Bitmap.h"

namespace {

int redPixels(const fl::BitmapData& shot, const fl::Rectangle& r) {
  int n = 0;
  for (int y = int(r.y); y < int(r.bottom()); ++y)
    for (int x = int(r.x); x < int(r.right()); ++x) {
      uint32_t p = shot.getPixel(x, y);
      n += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    }
  return n;
}

class CardScreensPixelsTest : public CardScreensTest {
 protected:
  std::shared_ptr<fl::BitmapData> shot() {
    auto stage = fl::Stage::main();
    auto bmp = std::make_shared<fl::BitmapData>(960, 640, false, 0xFF000000);
    bmp->draw(*stage);
    return bmp;
  }
  static fl::Rectangle bounds(const std::shared_ptr<fl::DisplayObject>& o) { return o->getBounds(fl::Stage::main().get()); }
};

TEST_F(CardScreensPixelsTest, TheOverviewShowsMarkersAndARedCount) {
  openGroup(ownedCards(6));  // the default deck 2: three cards, five markers
  ASSERT_TRUE(group());
  advance(500);
  auto frame = shot();
  const auto& units = group()->cardlist()->scrollBox()->units();
  auto cell = [&](int i) { return std::dynamic_pointer_cast<CardGroupUint>(units[i]); };
  ASSERT_TRUE(cell(3)->emptyMC()->visible());
  fl::Rectangle m1 = bounds(cell(3)->emptyMC()), m2 = bounds(cell(4)->emptyMC());
  uint32_t marker = frame->getPixel(int(m1.x + m1.width / 2), int(m1.y + m1.height / 2));
  EXPECT_EQ(marker, frame->getPixel(int(m2.x + m2.width / 2), int(m2.y + m2.height / 2)));
  EXPECT_NE(marker, 0x283444u);  // not the grid's background
  EXPECT_GT(redPixels(*frame, bounds(group()->field("curCardNum"))), 0);
}

TEST_F(CardScreensPixelsTest, SellModeShowsTipsAndTheHighlight) {
  holdDecks(rt::Value::array({deck(1, {6}, true)}));
  openLib(ownedCards(6));  // shown 6, 5, 4, 3: card 6 in deck 1
  closeBoxes();
  lib()->enterSellMode();
  auto row = [&](double id) -> std::shared_ptr<CardLibraryUnit> {
    for (const auto& u : lib()->cardlist()->scrollBox()->units())
      if (auto r = std::dynamic_pointer_cast<CardLibraryUnit>(u); r && r->data().as<UserCardData>() &&
                                                                  r->data().as<UserCardData>()->cardOrderId() == id)
        return r;
    return nullptr;
  };
  ASSERT_TRUE(row(6) && row(4) && row(5));
  advance(600);
  auto before = shot();
  fl::Rectangle tip = bounds(row(6)->part("cardtip"));
  EXPECT_EQ(before->getPixel(int(tip.x + 3), int(tip.y + 3)), 0x602020u);  // the tip's plate
  // A mark lights its row (and the list moves one row on).
  row(4)->tapInSellMode();
  advance(600);
  auto frame = shot();
  fl::Rectangle marked = bounds(row(4)->part("item_bk")), plain = bounds(row(5)->part("item_bk"));
  uint32_t lit = frame->getPixel(int(marked.x + 5), int(marked.y + 5));
  uint32_t unlit = frame->getPixel(int(plain.x + 5), int(plain.y + 5));
  EXPECT_NE(lit, unlit);
  EXPECT_GT((lit >> 16) & 0xFF, (unlit >> 16) & 0xFF);  // the orange highlight
}

}  // namespace
