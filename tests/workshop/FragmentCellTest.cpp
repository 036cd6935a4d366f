// The fragment list cell: its looks, the lock against the VIP mark, and where taps go.
#include <string>
#include <vector>

#include "WorkshopFixture.h"
#include "assets/VFlashImageLoader.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "fl/Sprite.h"
#include "workshop/CardFragmentRenderer.h"

// Exercises one fragment cell alone on the stage, with no screen or grid around it. playerLevel
// sets up the account and the button service, show then builds the cell from a record, and each
// test reads the display children or taps. The level has to be set before show, since the cell
// decides on its lock from it. The record is shared with the cell, so a tap's effect on its mark
// can be read back from the fixture.
class FragmentCellTest : public WorkshopScreenTest {
 protected:
  void TearDown() override {
    // A test may end without a cell. The button service outlives the test, so the unlocks made by
    // playerLevel are reset here, before the base fixture takes the stage apart.
    if (cell) cell->removeFromParent(true);
    cell.reset();
    ButtonService::inst()->init();
    WorkshopScreenTest::TearDown();
  }
  // S composing opens at level 20.
  static void playerLevel(int level) {
    // The level is stored first, because the unlocking that follows is worked out from it: 12
    // stays below the S threshold, while 20 meets it exactly.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 1000}, {"level", level}}));
    ButtonService::inst()->init();
    ButtonService::inst()->unlockButton();
  }
  // A cell on the stage at (0, 0) drawing the record; onSelect notes the mark it sees.
  void show(int cardid, rt::Value vip = rt::Value()) {
    record = rt::Value::object({{"cardid", cardid}, {"fragment", 30}, {"isSelected", false}, {"id", 1}});
    // An undefined vip leaves the key out altogether, so the table can tell a missing mark from an
    // explicit false.
    if (!vip.isUndefined()) record.set("vip", vip);
    seen.clear();
    // The handler only notes the mark and does not change it, so any flip seen in the record
    // afterwards was made by the cell.
    record.set("onSelect", rt::Value::function([this](const rt::ValueList& args) {
                 seen.push_back(args.at(0).get("isSelected").truthy());
                 return rt::Value();
               }));
    cell = std::make_shared<CardFragmentRenderer>();
    fl::Stage::main()->addChild(cell);
    cell->setData(record);
    cell->refreshData();
  }
  // A missing child and a hidden one both read as false.
  bool shown(const char* name) const {
    auto c = cell->itemMC()->getChild<fl::DisplayObject>(name);
    return c && c->visible();
  }
  bool lockShown() const { return cell->locked() && cell->locked()->visible(); }

  std::shared_ptr<CardFragmentRenderer> cell;
  rt::Value record;
  std::vector<bool> seen;
};

TEST_F(FragmentCellTest, LooksNamesPicturesAndTheLockAgainstTheVipMark) {
  struct Case {
    int level;
    int cardid;
    rt::Value vip;
    bool s;
    bool locked;
    bool vipMark;
    std::string name;
    std::string picture;
  } cases[] = {
      {12, -1, rt::Value(), true, true, false, "CARD_FRAGMENT_RS", "card_head_0000.png"},
      {12, -1, rt::Value(true), true, false, true, "CARD_FRAGMENT_RS", "card_head_0000.png"},  // VIP wins
      {12, -1, rt::Value(false), true, true, false, "CARD_FRAGMENT_RS", "card_head_0000.png"},
      {20, -1, rt::Value(), true, false, false, "CARD_FRAGMENT_RS", "card_head_0000.png"},
      {12, -2, rt::Value(), false, false, false, "CARD_FRAGMENT_RA", "card_head_0000.png"},  // A: never locked
      {12, 5001, rt::Value(), true, true, false, "", "card_head_500.png"},
      {12, 4001, rt::Value(true), false, false, true, "", "card_head_400.png"},
  };
  // The level and the card vary together with the VIP mark: 5001 has rarity 5 and shows the S art,
  // 4001 has rarity 4 and shows the A art.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.cardid) + " " + c.vip.toString());
    playerLevel(c.level);
    show(c.cardid, c.vip);
    EXPECT_EQ(shown("rarityS"), c.s);
    EXPECT_EQ(shown("nameBgS"), c.s);
    EXPECT_EQ(shown("rarityA"), !c.s);
    EXPECT_EQ(shown("nameBgA"), !c.s);
    EXPECT_EQ(lockShown(), c.locked);
    EXPECT_EQ(shown("viplogo"), c.vipMark);
    EXPECT_EQ(cell->fragmentTF()->text(), "30");
    // An empty name stands for a real card, whose name key is its id without the last digit: 5001
    // / 10 gives CARD_NAME_500.
    const std::string name =
        c.name.empty() ? "CARD_NAME_" + std::to_string(c.cardid / 10) : text(c.name.c_str());
    EXPECT_EQ(cell->itemNameTF()->text(), name);
    // Only the end of the source is compared, as the folder in front is of no interest. The source
    // must be at least as long as the expected file name.
    const std::string& source = cell->imageLoader()->source();
    EXPECT_EQ(source.substr(source.size() - c.picture.size()), c.picture);
    EXPECT_TRUE(shown("background"));
    EXPECT_FALSE(shown("selectBg"));
    // show replaces the pointer without touching the old cell, so each round has to take its own
    // cell off the stage.
    cell->removeFromParent(true);
    cell.reset();
  }
}

TEST_F(FragmentCellTest, TheLockTakesTheTapsItCoversAndTheRestOfTheZoneSelects) {
  playerLevel(12);
  show(-1);
  ASSERT_TRUE(lockShown());
  // The lock lies above the tap zone.
  EXPECT_GT(cell->getChildIndex(cell->locked().get()), cell->getChildIndex(cell->clickLayer().get()));
  // The click goes in at stage coordinates and through hit testing, unlike the fixture's click
  // helper, which would reach the tap zone even under the lock.
  auto lock = cell->locked()->getBounds(fl::Stage::main().get());
  fl::Stage::main()->click(lock.x + lock.width / 2, lock.y + lock.height / 2);
  EXPECT_EQ(boxes(), std::vector<std::string>{text("CARD_FRAGMENT_LOCKED")});
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(record.get("isSelected").truthy());
  closeBoxes();

  // A transparent part of the zone, away from the lock, takes the tap.
  fl::Stage::main()->click(CardFragmentRenderer::kTapX + 10, 165);
  // One false means that the handler ran once and before the mark was flipped; the record below
  // then reads true.
  EXPECT_EQ(seen, std::vector<bool>{false});
  EXPECT_TRUE(record.get("isSelected").truthy());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FragmentCellTest, TwoTapsSeeTheOldMarkEachTimeAndEndOnTheNormalBackdrop) {
  playerLevel(20);
  show(4001);
  click(cell->clickLayer());
  EXPECT_TRUE(shown("selectBg"));
  EXPECT_FALSE(shown("background"));
  click(cell->clickLayer());
  // The second tap sees true, the mark left by the first, and turns it back to false.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(record.get("isSelected").truthy());
  EXPECT_TRUE(shown("background"));
  EXPECT_FALSE(shown("selectBg"));
}

TEST_F(FragmentCellTest, ThePictureOpensTheDetailOnlyForACard) {
  playerLevel(20);
  for (int cardid : {-1, -2}) {
    show(cardid);
    click(cell->imageLoader());
    cell->removeFromParent(true);
  }
  // Neither random entry may have entered the card module, so the single entry counted below comes
  // from 5001 alone.
  EXPECT_TRUE(entries("CModuleCardShow").empty());
  show(5001);
  click(cell->imageLoader());
  auto shownCards = entries("CModuleCardShow");
  ASSERT_EQ(shownCards.size(), 1u);
  ASSERT_TRUE(shownCards[0].as<Card>());
  EXPECT_EQ(shownCards[0].as<Card>()->get("cardid").toNumber(), 5001);
}
