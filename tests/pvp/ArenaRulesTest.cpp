/*
 * Drives the arena's rule pop-up and season reward pop-up from end to end: a click on the lobby or
 * a direct construction builds a view, and the tests read back its display tree. Server traffic is
 * played by the fixture's session, so a request stays open until a test answers it with replyLast.
 * The card art and the content tables are loaded in SetUp before anything is opened. One group of
 * checks pins exact values for chosen table rows, another measures the rows against the page they
 * lie on. Pop-ups are found by their type among the lobby's direct children, so each must be
 * closed before the next is looked up.
 */
#include "pvp/CModuleHallArena.h"
#include "pvp/HallArenaIntroView.h"
#include "pvp/HallArenaRuleView.h"
#include "rewards/CardFaces.h"
#include "PvpFixture.h"

namespace {
// Takes the place of the card viewer, so that a click on the season card can be counted through
// entries() and nothing more has to open.
PVP_STAND_IN(RulesCardShowStandIn, "CModuleCardShow")

class ArenaRulesTest : public PvpTest {
 protected:
  // The card library loads asynchronously: the callback sets the flag, and advance(10) gives the
  // load time to finish. A failed ASSERT here keeps the test body from running, so no test goes on
  // with half-loaded art.
  void SetUp() override {
    PvpTest::SetUp();
    loadHallArt();
    bundle->copySample("card.swf");
    bool done = false;
    CClass::loadSwf({"card.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    // The tables go in before the modules are used, because the pop-ups build their rows from
    // them. A view built earlier would have nothing to list.
    for (const char* name : {"arenaM", "arenaE", "cardbase", "cardLevelup"}) loadContentTable(name);
    install<CModuleHallArena>("CModuleHallArena");
    install<RulesCardShowStandIn>("CModuleCardShow");
  }
  // Dispatches straight at the object without a hit test on the stage. A passing click therefore
  // shows that the handler works, not that a finger could reach the object.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // Looks at direct children and returns the first one of type V, or null when there is none. The
  // null result is used as well, to show that a failed request opened no pop-up.
  template <class V>
  static std::shared_ptr<V> on(const std::shared_ptr<fl::DisplayObjectContainer>& parent) {
    for (int i = 0; i < parent->numChildren(); ++i)
      if (auto v = std::dynamic_pointer_cast<V>(parent->getChildAt(i))) return v;
    return nullptr;
  }
  // The view is read after the reply has been given, since the lobby waits for its server data.
  // Nothing is asserted here, so a caller that wants a clear failure has to check the returned
  // pointer itself.
  std::shared_ptr<HallArenaIntroView> openLobby() {
    CEngine::enterModule("CModuleHallArena");
    session->replyLast(rt::Value::object({{"info", rt::JSON::parse(R"({"state":0,"px":5})")},
                                          {"p1", 500},
                                          {"p2", 20},
                                          {"myScore", rt::JSON::parse(R"({"score":1,"monthwin":0})")}}));
    return module<CModuleHallArena>("CModuleHallArena")->view();
  }
  // Pages count from 1: page 1 holds the rule text, pages 2 and 3 hold the two reward tables.
  static std::shared_ptr<fl::DisplayObjectContainer> page(const std::shared_ptr<HallArenaRuleView>& v, int i) {
    return v->content()->getChild<fl::DisplayObjectContainer>("tabCover" + std::to_string(i));
  }
};

TEST_F(ArenaRulesTest, TheLobbyOpensEachTabAndTheTabsSwitch) {
  auto lobby = openLobby();
  ASSERT_NE(lobby, nullptr);
  click(lobby->content()->getChild<fl::DisplayObject>("ruleBtn"));
  auto rules = on<HallArenaRuleView>(lobby);
  ASSERT_NE(rules, nullptr);
  EXPECT_TRUE(page(rules, 1)->visible());
  EXPECT_FALSE(page(rules, 2)->visible());
  // The button of the open tab is hidden while its page shows, and the other buttons stay visible.
  // Every switch has to change both the page and the button, which is why the checks come in
  // pairs.
  EXPECT_FALSE(rules->content()->getChild<fl::DisplayObject>("tab1")->visible());
  EXPECT_FALSE(page(rules, 1)->mouseEnabled());
  // Child 0 is drawn beneath everything else in the pop-up. Here it is the half-transparent cover,
  // 960 wide, and it must stay first in the child list or it would dim the content too.
  EXPECT_DOUBLE_EQ(rules->getChildAt(0)->alpha(), 0.5);
  EXPECT_EQ(rules->getChildAt(0)->width(), 960);
  EXPECT_EQ(page(rules, 1)->getChild<fl::TextField>("ruleTF")->text(), text("ARENA_RULE_TXT"));
  // Goes from tab 1 directly to tab 3, so the switch can't depend on visiting the tabs in order.
  click(rules->content()->getChild<fl::DisplayObject>("tab3"));
  EXPECT_TRUE(page(rules, 3)->visible());
  EXPECT_FALSE(page(rules, 1)->visible());
  EXPECT_TRUE(rules->content()->getChild<fl::DisplayObject>("tab1")->visible());
  EXPECT_FALSE(rules->content()->getChild<fl::DisplayObject>("tab3")->visible());
  click(rules->content()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(rules->parent(), nullptr);

  // From the chooser's question buttons: the mortal and the elite tables.
  click(lobby->content()->getChild<fl::DisplayObject>("enterBtn"));
  for (int tab : {1, 2}) {
    // Page 1 is the rule text, so the question buttons are shifted by one: qBtn1 has to land on
    // page 2 and qBtn2 on page 3.
    click(lobby->modeView()->getChild<fl::DisplayObject>(tab == 1 ? "qBtn1" : "qBtn2"));
    auto shown = on<HallArenaRuleView>(lobby);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(page(shown, tab + 1)->visible()) << tab;
    EXPECT_FALSE(shown->content()->getChild<fl::DisplayObject>("tab" + std::to_string(tab + 1))->visible());
    EXPECT_TRUE(shown->content()->getChild<fl::DisplayObject>("tab1")->visible());
    // Without this close the second pass would find the first pop-up again, as on() returns the
    // first match.
    click(shown->content()->getChild<fl::DisplayObject>("closeBtn"));
  }
}

TEST_F(ArenaRulesTest, TableRowsShowPacksPrizesMarksAndPositions) {
  // Built without the lobby, which keeps the table checks independent of any server reply.
  auto rules = std::make_shared<HallArenaRuleView>(1);
  base->normalLayer()->addChild(rules);
  auto rows = page(rules, 2);
  std::vector<std::shared_ptr<fl::MovieClip>> items;
  // A page also holds children that are no rows, such as its background. A child counts as a row
  // when it is a movie clip with a "winTF" field.
  for (int i = 0; i < rows->numChildren(); ++i)
    if (auto m = std::dynamic_pointer_cast<fl::MovieClip>(rows->getChildAt(i)); m && m->getChild<fl::TextField>("winTF"))
      items.push_back(m);
  ASSERT_EQ(items.size(), 8u);  // one per row of "arenaM"
  for (size_t k = 0; k < items.size(); ++k) {
    // Rows are 42 apart and start at 166, so row 0 sits at 166 and row 7 at 166 + 294 = 460.
    EXPECT_DOUBLE_EQ(items[k]->y(), 166 + 42.0 * double(k));
    EXPECT_DOUBLE_EQ(items[k]->x(), 100);
  }
  auto tf = [&](size_t k, const char* name) { return items[k]->getChild<fl::TextField>(name); };
  auto mc = [&](size_t k, const char* name) { return items[k]->getChild<fl::MovieClip>(name); };
  // Row 0: "p1-1", prize2 "0", no prize3, sp "0".
  EXPECT_EQ(tf(0, "packTF")->text(), text("COMMON_PACK1") + " × 1");
  EXPECT_EQ(tf(0, "packTF")->getTextFormat(0, 1).color, HallArenaRuleView::PACK1_COLOR);
  EXPECT_FALSE(mc(0, "item1MC")->visible());
  EXPECT_FALSE(mc(0, "item2MC")->visible());
  EXPECT_FALSE(mc(0, "secret")->visible());
  // Row 2: prizes "1-100" and "2-1".
  EXPECT_TRUE(mc(2, "item1MC")->visible());
  // In a prize such as "1-100" the part before the dash picks the icon's frame and the part after
  // it is the count: frame 1 with "× 100". By the same rule "2-1" stops at frame 2.
  EXPECT_EQ(mc(2, "item1MC")->currentFrame(), 1);
  EXPECT_EQ(mc(2, "item1MC")->getChild<fl::TextField>("valueTF")->text(), "× 100");
  EXPECT_EQ(mc(2, "item2MC")->currentFrame(), 2);
  // Row 4: "p2-1" in the second colour on its first five characters only; sp "1".
  EXPECT_EQ(tf(4, "packTF")->text(), text("COMMON_PACK2") + " × 1");
  EXPECT_EQ(tf(4, "packTF")->getTextFormat(0, 5).color, HallArenaRuleView::PACK2_COLOR);
  // The end of a format range is exclusive, so 0 to 5 covers the name and 5 to 6 is the first
  // character after it. That one has to keep the field's own colour.
  EXPECT_NE(tf(4, "packTF")->getTextFormat(5, 6).color, HallArenaRuleView::PACK2_COLOR);
  EXPECT_TRUE(mc(4, "secret")->visible());
  EXPECT_EQ(mc(4, "item1MC")->currentFrame(), 3);
  // Row 5: sp the number 0 shows the mark (only the text "0" hides it).
  EXPECT_TRUE(mc(5, "secret")->visible());
  EXPECT_EQ(tf(5, "scoreTF")->text(), "35");
  EXPECT_EQ(tf(5, "winTF")->text(), "7");

  // A pack of an unknown kind keeps the art's text and takes no colour.
  auto odd = HallArenaRuleView::makeRow(rt::JSON::parse(R"({"win":1,"prize1":"p9-2","prize2":"0","sp":"0","score":1})"));
  // makeRow is static and takes one record, so an odd prize can be tried without touching the
  // table. The kind in "p9-2" is 9, which is neither of the two kinds that have a name and a
  // colour.
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->getChild<fl::TextField>("packTF")->text(), "");
  EXPECT_NE(odd->getChild<fl::TextField>("packTF")->getTextFormat(0, 1).color, HallArenaRuleView::PACK2_COLOR);
}

// The sample tables as the pop-up shows them: on both table tabs every row lies on its page's background
// (and so on the stage), its prize icons stop at frames the art has and their values fit on one line.
TEST_F(ArenaRulesTest, EveryRowOfTheSampleTablesFitsItsPage) {
  // One view serves for both passes: pages 2 and 3 are both filled when it is built, whichever of
  // them is on show.
  auto rules = std::make_shared<HallArenaRuleView>(1);
  base->normalLayer()->addChild(rules);
  for (int tab : {2, 3}) {
    auto rows = page(rules, tab);
    ASSERT_GT(rows->numChildren(), 1) << tab;
    // The background and the rows are both measured in the pop-up's coordinates. Bounds taken in
    // each object's own space could not be compared.
    const fl::Rectangle background = rows->getChildAt(0)->getBounds(rules.get());
    EXPECT_LE(background.bottom(), 640) << tab;
    int seen = 0;
    for (int i = 1; i < rows->numChildren(); ++i) {
      auto row = std::dynamic_pointer_cast<fl::MovieClip>(rows->getChildAt(i));
      if (!row || !row->getChild<fl::TextField>("winTF")) continue;
      ++seen;
      const std::string win = row->getChild<fl::TextField>("winTF")->text();
      const fl::Rectangle r = row->getBounds(rules.get());
      EXPECT_GE(r.top(), background.top()) << tab << " win " << win;
      EXPECT_LE(r.bottom(), background.bottom()) << tab << " win " << win;
      EXPECT_GE(r.left(), background.left()) << tab << " win " << win;
      EXPECT_LE(r.right(), background.right()) << tab << " win " << win;
      for (const char* icon : {"item1MC", "item2MC"}) {
        auto mc = row->getChild<fl::MovieClip>(icon);
        // A hidden icon stands for no prize, so its value field has nothing to measure.
        if (!mc->visible()) continue;
        auto value = mc->getChild<fl::TextField>("valueTF");
        // Two ways of not fitting are covered: a value that wraps gives a second line, and one
        // that stays on its line may still be wider than the field.
        EXPECT_EQ(value->numLines(), 1) << tab << " win " << win << " " << value->text();
        EXPECT_LE(value->textWidth(), value->width()) << tab << " win " << win << " " << value->text();
      }
    }
    // Guards against an empty pass: if no child were recognised as a row, the checks in the loop
    // would not run and the test would still succeed.
    EXPECT_GT(seen, 0) << tab;
  }
  for (const auto& m : messages()) EXPECT_EQ(m.find("no prize frame"), std::string::npos) << m;
}

TEST_F(ArenaRulesTest, TheSeasonPopUpSortsAsNumbersAndShowsTheFirstCard) {
  auto lobby = openLobby();
  click(lobby->content()->getChild<fl::DisplayObject>("seasonBtn"));
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  ASSERT_EQ(session->sent.back().route, "main.arenaHandler.getSeasonRewards");
  // The ranks come unsorted and include 10. Sorted as text they would run 1, 10, 2, 3 and the
  // second slot would show 5; sorted as numbers the slots show 300, 200 and 100.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(
      R"([{"rank":3,"diamond":100},{"rank":10,"diamond":5},{"rank":1,"diamond":300,"cardid":10011},{"rank":2,"diamond":200}])")));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  auto season = on<HallArenaSeasonReward>(lobby);
  ASSERT_NE(season, nullptr);
  // Captures the season pointer by reference, so after each reassignment it reads the newest
  // pop-up. The pointer has to be checked for null before the first call.
  auto value = [&](int i) { return season->content()->getChild<fl::TextField>("value" + std::to_string(i))->text(); };
  EXPECT_EQ(value(1), "× 300");
  EXPECT_EQ(value(2), "× 200");
  EXPECT_EQ(value(3), "× 100");
  EXPECT_EQ(season->content()->getChild<fl::TextField>("tipText")->text(), text("HALL_ARENA_SEASON_TIP"));
  ASSERT_NE(season->cardView(), nullptr);
  EXPECT_EQ(season->cardView()->cardinfo()->get("cardid").toInt(), 10011);
  EXPECT_DOUBLE_EQ(season->cardView()->scaleX(), HallArenaSeasonReward::CARD_SCALE);
  click(season->cardView());
  EXPECT_EQ(entries("CModuleCardShow").size(), 1u);
  click(season->content()->getChild<fl::DisplayObject>("closeButton"));
  EXPECT_EQ(season->parent(), nullptr);

  // Two rows without a card: an empty slot and no card; a failed request opens nothing.
  click(lobby->content()->getChild<fl::DisplayObject>("seasonBtn"));
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"([{"rank":2,"diamond":20},{"rank":1,"diamond":30}])")));
  season = on<HallArenaSeasonReward>(lobby);
  ASSERT_NE(season, nullptr);
  EXPECT_EQ(value(1), "× 30");
  // Slots beyond the end of the list are blanked, so no placeholder text from the art shows
  // through.
  EXPECT_EQ(value(3), "");
  EXPECT_EQ(season->cardView(), nullptr);
  click(season->content()->getChild<fl::DisplayObject>("closeButton"));
  // Rows without a count, or with a text where it belongs: empty slots, each row's lack logged.
  click(lobby->content()->getChild<fl::DisplayObject>("seasonBtn"));
  // Cleared just before the reply, so the two warnings below can come from no earlier one.
  lines.clear();
  ASSERT_TRUE(session->replyLast(
      rt::JSON::parse(R"([{"rank":1,"diamond":50},{"rank":2},{"rank":3,"diamond":"x"}])")));
  season = on<HallArenaSeasonReward>(lobby);
  ASSERT_NE(season, nullptr);
  EXPECT_EQ(value(1), "× 50");
  EXPECT_EQ(value(2), "");
  EXPECT_EQ(value(3), "");
  EXPECT_TRUE(warnedNaming("season row 2 has no diamond count"));
  EXPECT_TRUE(warnedNaming("season row 3 has no diamond count"));
  click(season->content()->getChild<fl::DisplayObject>("closeButton"));
  click(lobby->content()->getChild<fl::DisplayObject>("seasonBtn"));
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"errcode":1,"errmsg":"x"})")));
  // Finding no pop-up proves something here because the earlier one was closed two steps before.
  // The failure is silent as well: no message box is raised.
  EXPECT_EQ(on<HallArenaSeasonReward>(lobby), nullptr);
  EXPECT_TRUE(boxes().empty());
}
}  // namespace
