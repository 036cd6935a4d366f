// The after-buy strip: its order (rarest first, then the higher card type id) sorted into the caller's
// array, its list and background, a tap opening the card's detail screen but not while the strip
// scrolls, and the background's texture going with the strip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "artlib/Button.h"
#include "data/Card.h"
#include "gpu/DisplayObject.h"
#include "gpu/Image.h"
#include "rewards/CardFaces.h"
#include "rewards/GpuCardFaces.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "ui/VUXList.h"
#include "ui/VUXTextureImage.h"

namespace {

using Ids = std::vector<int>;

// Takes the place of the card detail module under its name and stores the parameters of each
// entry, so a test can see whether a tap opened a card, and which.
class CardShowRecorder : public CModuleBase {
  KESTROVE_CLASS(CardShowRecorder, CModuleBase, "kestrove.tests")
 public:
  CardShowRecorder() : CModuleBase("CModuleCardShow") {}
  std::vector<rt::Value> entries;

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    entries.push_back(params);
  }
};

// Builds the strip on a running GPU layer with the card graphics loaded, since its cells and
// background exist only there.
class ShopAfterBuyStripTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    install<CardShowRecorder>("CModuleCardShow");
    bool loaded = false;
    StarlingSwfManager::o()->loadStarlingSwf(
        "smallcard", [&] { loaded = true; }, 30, StarlingSwfManager::FORMAT_DEFAULT);
    // The load reports through a callback, so the flag is polled, and a load that never ends stops
    // the test here.
    ASSERT_TRUE(until([&] { return loaded; }));
    // The shop's scene shows both layers; this one only the display list: the GPU layer runs here too.
    starling->start();
    strip = std::make_shared<ShopAfterBuyStaringView>();
    root->addChild(strip);
    frame();
  }
  void TearDown() override {
    // One test removes the strip itself, so it is disposed here only while it still has a parent,
    // and before the base fixture is taken down.
    if (strip->parent()) strip->removeFromParent(true);
    ShopTest::TearDown();
  }
  // Builds real Card objects from type ids, so the rarity that the strip sorts by comes from the
  // card data and not from the test.
  static rt::Value cards(const Ids& ids) {
    rt::Value out = rt::Value::array();
    for (int id : ids) {
      auto c = std::make_shared<Card>();
      c->initWithCardid(id);
      out.push(rt::Value(c));
    }
    return out;
  }
  static Ids ids(const rt::Value& cards) {
    Ids out;
    for (const auto& c : cards.items()) out.push_back(c.as<Card>()->get("cardid").toInt());
    return out;
  }
  // Returns the cells the list has active at the moment, which need not be one for each card.
  std::vector<std::shared_ptr<ShopAfterBuyStaringItem>> cells() const {
    std::vector<std::shared_ptr<ShopAfterBuyStaringItem>> out;
    for (const auto& r : strip->list()->activeRenderers())
      if (auto c = std::dynamic_pointer_cast<ShopAfterBuyStaringItem>(r)) out.push_back(c);
    return out;
  }
  static std::vector<rt::Value>& shown() { return module<CardShowRecorder>("CModuleCardShow")->entries; }

  std::shared_ptr<ShopAfterBuyStaringView> strip;
};

TEST_F(ShopAfterBuyStripTest, RarestFirstThenTheHigherIdSortedInPlace) {
  // In the first row 10141 and 10051 share rarity 5, so the higher id leads; 10041 with 4 and
  // 10031 with 3 follow. The second row shows that duplicates are kept, and the third that an
  // empty array is accepted.
  const struct {
    Ids given, shown;
  } cases[] = {
      {{10031, 10051, 10041, 10141}, {10141, 10051, 10041, 10031}},  // rarities 3, 5, 4, 5
      {{10011, 10013, 10012, 10011}, {10013, 10012, 10011, 10011}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    rt::Value given = cards(c.given);
    strip->card(given);
    // Checks the caller's own array, not only the strip's: code that holds the array sees the new
    // order too.
    EXPECT_EQ(ids(given), c.shown);
    EXPECT_EQ(ids(strip->cards()), c.shown);
    frame();
    EXPECT_EQ(strip->list()->dataProvider()->length(), static_cast<int>(c.shown.size()));
  }
  // Plain records order the same way; a card id that is no number goes after the numbered ones.
  rt::Value records = rt::JSON::parse(R"([{"rarity": 2, "cardid": "7"}, {"rarity": 2, "cardid": "x"},
                                         {"rarity": 2, "cardid": "12"}])");
  // "12" has to come before "7", so ids are compared as numbers; as text, "7" would be the higher
  // one.
  strip->card(records);
  EXPECT_EQ(rt::JSON::stringify(records),
            R"([{"rarity":2,"cardid":"12"},{"rarity":2,"cardid":"7"},{"rarity":2,"cardid":"x"}])");
}

TEST_F(ShopAfterBuyStripTest, ListFacesAndBackground) {
  auto list = strip->list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->x(), 5);
  EXPECT_EQ(list->y(), 20);
  EXPECT_EQ(list->actualWidth(), 960);
  EXPECT_EQ(list->actualHeight(), 460);
  EXPECT_EQ(list->layout().direction, ctl::ListLayout::Direction::Horizontal);
  EXPECT_EQ(list->layout().gap, 20);
  EXPECT_EQ(list->layout().paddingLeft, 15);
  EXPECT_EQ(list->layout().paddingTop, 15);
  EXPECT_EQ(list->layout().verticalAlign, "justify");
  EXPECT_EQ(list->verticalScrollPolicy(), "off");
  // The background arrives some time after the strip is built, so it is waited for before its
  // place is checked.
  ASSERT_TRUE(until([&] { return strip->background() != nullptr; }));
  // Index 0 puts it behind the list, which would otherwise be covered.
  EXPECT_EQ(strip->getChildAt(0), std::static_pointer_cast<gpu::DisplayObject>(strip->background()));
  strip->card(cards({10051, 10011}));
  frame();
  auto shownCells = cells();
  ASSERT_EQ(shownCells.size(), 2u);
  auto face = shownCells[0]->cardView();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->view()->scaleX(), ShopAfterBuyStaringItem::FACE_SCALE);
  EXPECT_EQ(face->card()->get("cardid").toInt(), 10051);
  // The first cell starts right at the left padding of 15.
  EXPECT_EQ(shownCells[0]->x(), 15);
}

TEST_F(ShopAfterBuyStripTest, ATapOpensTheCardUnlessTheStripScrolls) {
  // Six cards make the strip wider than its view, which the scrolling part below needs.
  strip->card(cards({10011, 10012, 10013, 10021, 10022, 10023}));
  frame();
  auto first = cells().at(0);
  first->button()->dispatchEventWith(gpu::Event::TRIGGERED);
  ASSERT_EQ(shown().size(), 1u);
  // 10023 was given last but is sorted to the front, so the first cell opens it.
  EXPECT_EQ(shown()[0].get("card").as<Card>()->get("cardid").toInt(), 10023);
  ASSERT_GT(strip->list()->maxScrollPosition(), 0);
  // The scroll is given a duration, so after a single frame it is still under way.
  strip->list()->scrollToPosition(strip->list()->maxScrollPosition(), 0, 1);
  frame();
  ASSERT_TRUE(strip->list()->isScrolling());
  // Every active cell is tapped during the scroll, and the count stays at the one entry from
  // before.
  for (const auto& c : cells()) c->button()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(ShopAfterBuyStripTest, TheBackgroundsTextureGoesWithTheStrip) {
  ASSERT_TRUE(until([&] { return strip->background() != nullptr; }));
  // Holding the texture here keeps the object alive after the strip is gone, so that its disposed
  // state can still be asked.
  auto texture = strip->background()->texture();
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->disposed());
  strip->removeFromParent(true);
  EXPECT_TRUE(texture->disposed());
}

}  // namespace
