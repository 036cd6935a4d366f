// The arena deck view over the sample card tables and the "arena.card.group" art: the deck from its
// JSON text, the header, the redraw button by the run's record, and the redraw's outcomes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PvpFixture.h"
#include "common/QuestionBox.h"
#include "data/CardDataManager.h"
#include "data/UserCardData.h"
#include "pvp/ArenaCardGroupView.h"
#include "pvp/CModuleArenaCardGroup.h"
#include "ui/CListBase.h"
#include "rt/Json.h"
#include "support/ContentTables.h"

namespace {

// Records the entry parameters of the draft screen, which the view opens after an accepted redraw.
PVP_STAND_IN(GroupDrawStandIn, "CModuleArenaDraw")

class ArenaCardGroupTest : public PvpTest {
 protected:
  // A default VIP level is set because the header shows a badge for it; the badge test replaces it
  // before opening the view.
  void SetUp() override {
    PvpTest::SetUp();
    bundle->copySample("card_group.swf");
    for (const char* name : {"cardbase", "cardLevelup"}) loadContentTable(name);
    CardDataManager::_reset();
    install<CModuleArenaCardGroup>(CModuleArenaCardGroup::NAME);
    install<GroupDrawStandIn>("CModuleArenaDraw");
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 0}}));
  }
  // Leaves the view only if the test has not already closed it, and does so before the base
  // tear-down.
  void TearDown() override {
    if (entered(CModuleArenaCardGroup::NAME)) CEngine::exitModule(CModuleArenaCardGroup::NAME);
    CardDataManager::_reset();
    PvpTest::TearDown();
  }
  // Null while no usable record has arrived, which is what the failure test looks for.
  static std::shared_ptr<ArenaCardGroupView> view() {
    auto m = module<CModuleArenaCardGroup>(CModuleArenaCardGroup::NAME);
    return m ? m->view() : nullptr;
  }
  // Builds a normal run without any match. The card list is JSON text inside the record and not an
  // array. Values in extra replace the defaults, and an undefined one takes the key out, so a test
  // can tell a missing key from an empty one.
  static rt::Value record(rt::Value extra = rt::Value::object()) {
    rt::Value r = rt::Value::object({{"cardlist", "[10031,10105,10104]"}, {"score", 80}, {"monthWin", 3},
                                     {"win", 0}, {"lose", 0}, {"type", 0}, {"reset", 100}});
    for (const auto& [k, v] : extra.entries()) {
      if (v.isUndefined()) r.remove(k);
      else r.set(k, v);
    }
    return r;
  }
  void open(const rt::Value& reply) {
    // Loops call open() repeatedly, so a view of the previous case is left first and given time to
    // go.
    if (entered(CModuleArenaCardGroup::NAME)) CEngine::exitModule(CModuleArenaCardGroup::NAME);
    advance(10);
    session->sent.clear();
    CEngine::enterModule(CModuleArenaCardGroup::NAME);
    advance(10);
    // A failure here ends open() but not the calling test.
    ASSERT_EQ(sentTo(CModuleArenaCardGroup::DECK_ROUTE).size(), 1u);
    session->reply(sentTo(CModuleArenaCardGroup::DECK_ROUTE)[0].id, reply);
    // The view is not asserted here, since a failed record is expected to leave none.
    advance(100);
  }
  static std::string textOf(const char* name) { return view()->movieClip()->getChild<fl::TextField>(name)->text(); }
  static std::shared_ptr<fl::DisplayObject> redrawBtn() {
    return view()->movieClip()->getChild<fl::DisplayObject>("redrawBtn");
  }
  // The texts of the open boxes and questions, oldest first.
  static std::vector<std::string> prompts() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Covers both kinds of prompt in layer order, so back() is the newest. A message box that is
    // closed but still on the layer is skipped, as its text is no longer shown.
    for (int i = 0; i < layer->numChildren(); ++i) {
      std::shared_ptr<fl::MovieClip> content;
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) content = m->content();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) content = q->content();
      if (content)
        if (auto t = content->getChild<fl::TextField>("msg")) out.push_back(t->text());
    }
    return out;
  }
  // The topmost question, or null when there is none; callers use it right after a click on
  // redraw.
  static std::shared_ptr<QuestionBox> lastQuestion() {
    std::shared_ptr<QuestionBox> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) out = q;
    return out;
  }
  static void clickRedraw() { redrawBtn()->dispatchEvent(*std::make_shared<fl::MouseEvent>(fl::MouseEvent::CLICK, true)); }
};

// Anything that does not parse to an array gives an empty deck and not a failed view: a missing
// key, broken text and an object all show 0 cards and 0 levels. The full list adds up to 1 + 5 + 4
// = 10.
TEST_F(ArenaCardGroupTest, TheDeckComesFromItsJsonText) {
  struct Case {
    rt::Value cardlist;  // undefined: the key is missing
    const char* count;
    const char* levels;
  };
  // Levels: 10031 1, 10105 5, 10104 4.
  for (const Case& c : {Case{"[10031,10105,10104]", "3", "10"}, Case{"[]", "0", "0"}, Case{rt::Value(), "0", "0"},
                        Case{"not json", "0", "0"}, Case{"{\"a\":1}", "0", "0"}}) {
    // For the third case the value is undefined, so record() removes the key.
    open(record(rt::Value::object({{"cardlist", c.cardlist}})));
    ASSERT_TRUE(view()) << rt::JSON::stringify(c.cardlist);
    EXPECT_EQ(textOf("deck_card_nums_text"), c.count) << rt::JSON::stringify(c.cardlist);
    EXPECT_EQ(textOf("deck_card_level_text"), c.levels);
    EXPECT_EQ(view()->records().size(), std::stoul(c.count));
  }
  // Read from the last case, whose card list is an object, so the rest of the header is filled
  // even then.
  EXPECT_EQ(textOf("scoreTF"), "80");
  EXPECT_EQ(textOf("monthWinTF"), "3");
  // The list is created even for a deck without cards.
  ASSERT_TRUE(view()->cardlist());
  EXPECT_EQ(view()->cardlist()->x(), 180);
}

// Frames count from 1 and VIP levels from 0, so level 0 is frame 1 and level 3 is frame 4.
TEST_F(ArenaCardGroupTest, TheVipBadgeShowsItsLevelPlusOne) {
  for (auto [level, frame] : {std::pair{0, 1}, std::pair{3, 4}}) {
    // Must come before open(), which builds the header from it.
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", level}}));
    open(record());
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->movieClip()->getChild<fl::MovieClip>("vipMC")->currentFrame(), frame);
  }
}

// A single win or a single loss is enough to hide the button.
TEST_F(ArenaCardGroupTest, RedrawIsOfferedOnlyBeforeAnyMatch) {
  struct Case {
    int win, lose;
    bool shown;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    open(record(rt::Value::object({{"win", c.win}, {"lose", c.lose}})));
    EXPECT_EQ(redrawBtn()->visible(), c.shown) << c.win << "-" << c.lose;
  }
}

// Code 2002 leads to the prompt for the currency the run pays with: coins for type 0, diamonds for
// types 1 and 2. Any other code, or a status that is not accepted, gives the general error text.
TEST_F(ArenaCardGroupTest, ARefusedRedrawOpensThePromptOfTheRunsCurrency) {
  struct Case {
    int type;
    rt::Value reply;
    std::string prompt;
  };
  const Case cases[] = {{0, rt::Value::object({{"errcode", 2002}}), text("NO_COIN_TIP")},
                        {1, rt::Value::object({{"errcode", 2002}}), text("NO_DIAMOND_TIP")},
                        {2, rt::Value::object({{"errcode", 2002}}), text("NO_DIAMOND_TIP")},
                        {0, rt::Value::object({{"errcode", 1}}), "发生错误！"},
                        {0, rt::Value::object({{"status", 500}}), "发生错误！"}};
  for (const Case& c : cases) {
    open(record(rt::Value::object({{"type", c.type}})));
    clickRedraw();
    auto q = lastQuestion();
    ASSERT_TRUE(q);
    tap(q->content()->getChild<fl::DisplayObject>("confirmBtn"));
    ASSERT_EQ(sentTo(ArenaCardGroupView::REDRAW_ROUTE).size(), 1u);
    session->reply(sentTo(ArenaCardGroupView::REDRAW_ROUTE)[0].id, c.reply);
    ASSERT_FALSE(prompts().empty());
    // The newest prompt counts, because the confirmed question may still be on the layer.
    EXPECT_EQ(prompts().back(), c.prompt) << c.type << " " << rt::JSON::stringify(c.reply);
    EXPECT_TRUE(entered(CModuleArenaCardGroup::NAME));
    for (auto& b : boxesOpen()) b->close();
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs downwards because each removal shifts the children above it. A question left here would
    // be picked up by the next case.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto qb = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) qb->removeFromParent(true);
  }
}

// The view outlives the accepted reply: closing the success box enters the draft screen, and that
// screen's callback then closes the view.
TEST_F(ArenaCardGroupTest, AnAcceptedRedrawStartsTheDraftWhichClosesTheView) {
  open(record(rt::Value::object({{"type", 1}})));
  clickRedraw();
  tap(lastQuestion()->content()->getChild<fl::DisplayObject>("confirmBtn"));
  // Pressed again while the request is out: nothing more is sent.
  clickRedraw();
  tap(lastQuestion()->content()->getChild<fl::DisplayObject>("confirmBtn"));
  ASSERT_EQ(sentTo(ArenaCardGroupView::REDRAW_ROUTE).size(), 1u);
  // The status is text here, while other replies use a number; both forms of 200 are accepted.
  session->reply(sentTo(ArenaCardGroupView::REDRAW_ROUTE)[0].id, rt::Value::object({{"status", "200"}}));
  EXPECT_EQ(boxes().back(), "重置成功！");
  boxesOpen().back()->close();
  ASSERT_EQ(entries("CModuleArenaDraw").size(), 1u);
  const rt::Value params = entries("CModuleArenaDraw")[0];
  // Type 1 is an elite run, and the draft has to continue as the same kind.
  EXPECT_TRUE(params.get("elite").truthy());
  params.get("enterCallback").call();
  EXPECT_FALSE(entered(CModuleArenaCardGroup::NAME));
}

// Having an errcode makes the reply a failure, even with the value 0.
TEST_F(ArenaCardGroupTest, AFailedRecordShowsNothing) {
  auto running = VUXDirector::o()->runningScene();
  open(rt::Value::object({{"errcode", 0}}));
  EXPECT_FALSE(view());
  // The loading screen must go on failure too, or it would stay over the unchanged scene.
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_EQ(VUXDirector::o()->runningScene(), running);
}

}  // namespace
