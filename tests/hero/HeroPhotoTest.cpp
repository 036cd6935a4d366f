// The portrait chooser: unlock levels, the arrows and their ends, confirming, and the server's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroFixture.h"
#include "hero/CardHeroPhotoEditView.h"
#include "ui/CReuseScrollGrid.h"

namespace {

// Drives the portrait chooser through the editor, with taps on the displayed buttons and scripted
// server replies. The helper open() sets the account, enters the editor, drops the entry requests
// and taps the edit button, so tests see only what the chooser sends. The current chooser is
// static state, reached through view(), show() and hide(). Tests that open it repeatedly must hide
// it and exit the editor module before the next round.
class HeroPhotoTest : public HeroTest {
 protected:
  void TearDown() override {
    CardHeroPhotoEditView::hide();
    HeroTest::TearDown();
  }
  // Opens the editor for an account of that level and a hero with that portrait, then the chooser.
  std::shared_ptr<CardHeroPhotoEditView> open(int level, int photo) {
    account(rt::Value::object({{"level", level}, {"exp", 5000}, {"diamond", 300}}));
    EntryReplies r;
    r.hero = rt::Value::object({{"heroCard", heroJson(rt::Value::object({{"photo", photo}}))}});
    openEditor(nullptr, r);
    // The three entry requests are dropped here, so an empty or counted list later speaks only of
    // the chooser.
    session->sent.clear();
    // A fatal assertion inside openEditor returns from that function only, so execution still
    // arrives here. Returning null lets the caller's own assertion stop the test.
    if (!view()) return nullptr;
    tap(part("editImageBtn"));
    return CardHeroPhotoEditView::view();
  }
  static std::shared_ptr<fl::DisplayObject> child(const std::shared_ptr<CardHeroPhotoEditView>& c, const char* name) {
    return c->contentMC()->getChild<fl::DisplayObject>(name);
  }
  // The cell showing the portrait at that index, if any is.
  static std::shared_ptr<CardHeroPhotoItem> cellOf(const std::shared_ptr<CardHeroPhotoEditView>& c, int index) {
    // Cells are matched by the record they carry, not by their position among the units. The
    // result is null when no unit holds that portrait.
    for (const auto& u : c->photoList()->scrollBox()->units())
      if (auto cell = std::dynamic_pointer_cast<CardHeroPhotoItem>(u); cell && cell->data() == c->photoArr()[index])
        return cell;
    return nullptr;
  }
};

// The levels sit on a boundary: at 19 only the first portrait is open, 20 opens the second, and 50
// is enough for all five.
TEST_F(HeroPhotoTest, PortraitsUnlockWithTheAccountLevel) {
  struct Case {
    int level;
    std::vector<bool> locked;
  } cases[] = {{19, {false, true, true, true, true}},
               {20, {false, false, true, true, true}},
               {50, {false, false, false, false, false}}};
  for (const auto& c : cases) {
    auto chooser = open(c.level, 1);
    ASSERT_NE(chooser, nullptr);
    auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
    // The chooser hangs on the running scene's layer, while boxes() reads the root node's layer.
    // Clearing the boxes therefore leaves the chooser in place.
    EXPECT_EQ(chooser->parent(), scene->aboveLayer().get());
    // The list takes no mouse input itself, so paging depends on the arrows.
    EXPECT_FALSE(chooser->photoList()->mouseEnabled());
    EXPECT_FALSE(chooser->photoList()->mouseChildren());
    for (int i = 0; i < 5; ++i) {
      auto record = chooser->photoArr()[i].as<Card>();
      EXPECT_EQ(record->get("islocked").truthy(), c.locked[i]) << c.level << " " << i;
      // Indexes start at 0 and picture numbers at 1: index 2 carries "card_big_1013.jpg".
      EXPECT_EQ(record->get("originpic"), rt::Value("card_big_101" + std::to_string(i + 1) + ".jpg"));
    }
    // Step through: each portrait's cell shows its lock bar and level when locked.
    for (int i = 0; i < 5; ++i) {
      // Time must pass after each arrow tap for the list to bring the next cell in before it is
      // looked up.
      advance(600);
      auto cell = cellOf(chooser, i);
      ASSERT_NE(cell, nullptr) << i;
      EXPECT_EQ(cell->lockBar()->visible(), c.locked[i]) << c.level << " " << i;
      EXPECT_EQ(cell->cardView()->filters().size(), c.locked[i] ? 1u : 0u);
      if (c.locked[i]) {
        EXPECT_EQ(cell->lockBar()->getChild<fl::TextField>("unlockleveltext")->text(),
                  std::to_string(CardHeroPhotoEditView::UNLOCK_LEVELS[i]));
      }
      tap(child(chooser, "right_btn"));
    }
    CardHeroPhotoEditView::hide();
    EXPECT_EQ(CardHeroPhotoEditView::view(), nullptr);
    EXPECT_EQ(chooser->parent(), nullptr);
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

// The portrait number becomes an index by subtracting one and clamping to 0..4: 3 gives 2, 7 gives
// 4 and 0 gives 0. An arrow is hidden when its end is reached.
TEST_F(HeroPhotoTest, TheArrowsFollowTheIndexWhichStaysWithinTheFivePortraits) {
  struct Case {
    int photo, index;
    bool left, right;
  } cases[] = {{1, 0, false, true}, {3, 2, true, true}, {5, 4, true, false}, {7, 4, true, false}, {0, 0, false, true}};
  for (const auto& c : cases) {
    auto chooser = open(50, c.photo);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->curPhotoId(), c.index) << c.photo;
    EXPECT_EQ(child(chooser, "left_btn")->visible(), c.left) << c.photo;
    EXPECT_EQ(child(chooser, "right_btn")->visible(), c.right) << c.photo;
    // Six steps exceed the four between the ends. Calling the handler directly reaches it even
    // while the arrow is hidden, so the index itself has to stop.
    for (int i = 0; i < 6; ++i) chooser->_onRightBtnClick();
    EXPECT_EQ(chooser->curPhotoId(), 4);
    EXPECT_FALSE(child(chooser, "right_btn")->visible());
    for (int i = 0; i < 6; ++i) chooser->_onLeftBtnClick();
    EXPECT_EQ(chooser->curPhotoId(), 0);
    EXPECT_FALSE(child(chooser, "left_btn")->visible());
    EXPECT_TRUE(child(chooser, "right_btn")->visible());
    CardHeroPhotoEditView::hide();
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

TEST_F(HeroPhotoTest, ConfirmingSendsEvenTheCurrentPortraitAndOkRenamesTheCardsPictures) {
  auto chooser = open(35, 1);
  ASSERT_NE(chooser, nullptr);
  watch(CDataEventConsts::KDataHeroCard);
  // The hero already has portrait 1, yet confirming it still sends a request.
  tap(child(chooser, "confirm_btn"));
  ASSERT_EQ(sentTo(CardHeroPhotoEditView::ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(CardHeroPhotoEditView::ROUTE)[0].msg), R"({"photo":1})");
  answer(CardHeroPhotoEditView::ROUTE, rt::Value::object({{"status", "fail"}}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"fail!"});
  // Open boxes stay listed until removed, so the old text would turn up in the next comparison.
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // Two steps from index 0 reach index 2, which is sent as photo 3.
  tap(child(chooser, "right_btn"));
  tap(child(chooser, "right_btn"));
  tap(child(chooser, "confirm_btn"));
  // An error code without a message gives a general text. The pictures keep their names and the
  // chooser stays open, so the same choice can be confirmed again.
  answer(CardHeroPhotoEditView::ROUTE, rt::Value::object({{"errcode", 202}}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"更改时发生错误！"});
  EXPECT_EQ(heroCard()->get("originpic"), rt::Value("card_big_1011.jpg"));
  EXPECT_EQ(CardHeroPhotoEditView::view(), chooser);
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  tap(child(chooser, "confirm_btn"));
  EXPECT_EQ(sentTo(CardHeroPhotoEditView::ROUTE).back().msg["photo"].toInt(), 3);
  answer(CardHeroPhotoEditView::ROUTE, rt::Value::object({{"status", "ok"}}));
  EXPECT_EQ(heroCard()->get("originpic"), rt::Value("card_big_1013.jpg"));
  EXPECT_EQ(heroCard()->get("thumbnail"), rt::Value("card_small_1013.jpg"));
  EXPECT_EQ(heroCard()->get("headpic"), rt::Value("card_head_1013.png"));
  // Three answers arrived, but only the accepted one raises the data event.
  EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 1);
  EXPECT_EQ(CardHeroPhotoEditView::view(), nullptr);
  EXPECT_EQ(chooser->parent(), nullptr);
  // The hero record keeps its portrait number: the chooser opens on the old portrait again.
  EXPECT_EQ(editor()->heroCard()->photo(), 1);
  tap(part("editImageBtn"));
  EXPECT_EQ(CardHeroPhotoEditView::view()->curPhotoId(), 0);
}

// Three steps from index 0 reach the fourth portrait, still locked at level 35. The refusal is a
// local message, and the chooser stays open.
TEST_F(HeroPhotoTest, ALockedPortraitIsRefusedWithoutARequest) {
  auto chooser = open(35, 1);
  ASSERT_NE(chooser, nullptr);
  for (int i = 0; i < 3; ++i) tap(child(chooser, "right_btn"));
  tap(child(chooser, "confirm_btn"));
  EXPECT_EQ(boxes(), std::vector<std::string>{lang("HEROCARD_MSG_PICTURE_LOCK")});
  EXPECT_TRUE(session->sent.empty());
  EXPECT_EQ(CardHeroPhotoEditView::view(), chooser);
}

TEST_F(HeroPhotoTest, OpeningCopiesTheHerosCardIntoTheRecordAndASecondShowKeepsTheFirst) {
  auto first = open(35, 2);
  ASSERT_NE(first, nullptr);
  // These changes go to the shared card after the editor took its own record, so the values found
  // in that record below can only come from the second show.
  heroCard()->power(6);
  heroCard()->set("groupid", 3);
  // The chooser covers the editor; a second show comes from its static entry.
  CardHeroPhotoEditView::show(editor()->heroCard(), editor()->userData());
  auto second = CardHeroPhotoEditView::view();
  EXPECT_NE(second, first);
  auto layer = first->parent();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(second->parent(), layer);
  EXPECT_EQ(editor()->heroCard()->power(), 6);
  EXPECT_EQ(editor()->heroCard()->groupid(), 3);
  EXPECT_EQ(second->photoArr()[0].as<Card>()->power(), 6);
  // Hiding acts on the view held statically, by now the second one. The first stays attached to
  // its layer.
  CardHeroPhotoEditView::hide();
  EXPECT_EQ(first->parent(), layer);
}

}  // namespace
