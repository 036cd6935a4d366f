// The world boss screen: texts from the progress reply and the bus, the boss countdown, the fight
// cool-down, the paid reset, the buttons and the rules box, and disposal.
#include <string>
#include <vector>

#include "BossFixture.h"
#include "worldboss/BossRuleBox.h"
#include "common/HeadImageLoader.h"
#include "data/Card.h"
#include "rewards/CardFaces.h"
#include "rt/Loop.h"
#include "ui/VFlashRootNode.h"

namespace {

// Plays the server to the boss screen and reads the result from its texts, visibility and timers.
// shownWith enters the boss, answers the waiting progress request and then clears the sent
// requests, so a later sentOn counts just what the test itself caused. From there the tests work
// the screen by taps, by server answers, by events put straight on the bus, and by time moved on
// with tick or advance. view() goes through the module, so a test that looks at the screen after
// the exit has to hold the view beforehand.
class BossScreenTest : public BossTest {
 protected:
  // Enters the boss and answers its progress with the given entries in place of the defaults.
  void shownWith(const std::string& hp, const std::string& ranks, const std::string& cd, const std::string& left,
                 const std::string& damage, const std::string& rank, const std::string& card) {
    enterBoss();
    // The entries are read by position: hit points, ranking, cool-down, time left, reset price
    // (fixed at 30), damage, rank counted from zero, card. Each argument is pasted in as JSON, so
    // a string value needs its own quotes.
    answer(CModuleBoss::ENTER_REQUEST, ("[" + hp + "," + ranks + "," + cd + "," + left + ",30," + damage + "," + rank +
                                        "," + card + "]").c_str());
    session->sent.clear();
  }
  void shownCooling(const std::string& cd) { shownWith("100", "[]", cd, "-1", "1", "0", "null"); }
  std::shared_ptr<BossMainView> view() const { return boss()->mainView(); }
  std::shared_ptr<fl::DisplayObject> child(const char* name) const { return view()->ui()->getChild<fl::DisplayObject>(name); }
  bool visible(const char* name) const {
    auto c = child(name);
    return c && c->visible();
  }
  void tick(int seconds = 1) { advance(1000.0 * seconds); }
};

// Four entries for three positions, so the fourth must not appear. The head pictures are a plain
// name, a path leading upwards, a null and an absent key.
constexpr const char* kThree =
    R"([{"uid":11,"nickname":"甲","headpic":"head_1.png","score":900},{"uid":12,"nickname":"乙","headpic":"../x","score":800},)"
    R"({"uid":13,"nickname":"丙","headpic":null,"score":700},{"uid":14,"nickname":"丁","score":600}])";
// The second entry is when the cool-down ends and the third the server's present time; -1 in place
// of an end means no cool-down.
constexpr const char* kNoCd = R"([0,-1,"2026-12-18T10:00:00Z"])";

TEST_F(BossScreenTest, TextsFromTheProgressAndTheBus) {
  struct Case {
    const char *hp, *damage, *rank;
    std::string hpText, damageText, rankText;
  } cases[] = {
      {"5000", "1234", "0", "5000", "1234", "第 1 名"},
      {"-5", "null", "null", "0", "0", ""},
      {R"("12")", "0", R"("4")", "12", "0", "第 5 名"},
      {R"("12abc")", "0", "0", "0", "0", "第 1 名"},
      {R"("x")", "77", "9", "0", "77", "第 10 名"},
  };
  // Hit points below zero or not wholly numeric show as 0, so the string "12abc" does not become
  // 12, while "12" does. The rank is counted from zero: 4 shows as fifth place, and null leaves
  // the text empty instead of showing first place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hp);
    shownWith(c.hp, kThree, kNoCd, "-1", c.damage, c.rank, "null");
    EXPECT_EQ(text("bossHPTxt"), c.hpText);
    EXPECT_EQ(text("myDamageTxt"), c.damageText);
    EXPECT_EQ(text("myRankTxt"), c.rankText);
    CEngine::exitModule("CModuleBoss");
  }
  // The ranking shows the first three; a later ranking of two keeps the third position.
  shownWith("100", kThree, kNoCd, "-1", "1", "0", "null");
  // playName3 and PlayerD1 are spelled as the lookup needs them. text() gives "?" for a name it
  // does not find, so evening out the spelling would fail here.
  EXPECT_EQ(text("playerName1") + text("playerName2") + text("playName3"), "甲乙丙");
  EXPECT_EQ(text("PlayerD1") + text("playerD2") + text("playerD3"), "900800700");
  EXPECT_EQ(view()->head(1)->getData().toInt(), 11);
  CEventBus::sharedBus()->dispatchEventWith(BossData::EVENT_RANK, false,
                                            rt::JSON::parse(R"([{"uid":21,"nickname":"戊","score":5},{"uid":22,"nickname":"己","score":4}])"));
  EXPECT_EQ(text("playerName1") + text("playerName2") + text("playName3"), "戊己丙");
  EXPECT_EQ(text("PlayerD1") + text("playerD2") + text("playerD3"), "54700");
  EXPECT_EQ(view()->head(3)->getData().toInt(), 13);
  CEventBus::sharedBus()->dispatchEventWith(BossData::EVENT_HP, false, rt::Value(-3));
  EXPECT_EQ(text("bossHPTxt"), "0");
  CEventBus::sharedBus()->dispatchEventWith(BossData::EVENT_MYDATA, false, rt::JSON::parse(R"({"score":42,"rank":1})"));
  EXPECT_EQ(text("myDamageTxt") + text("myRankTxt"), "42第 2 名");
  CEventBus::sharedBus()->dispatchEventWith(BossData::EVENT_MYDATA, false, rt::JSON::parse(R"({"errcode":500})"));
  // An answer with neither score nor rank gives damage 0 and clears the rank text, so the joined
  // result is the 0 alone.
  EXPECT_EQ(text("myDamageTxt") + text("myRankTxt"), "0");
}

TEST_F(BossScreenTest, BossCountdownRunsOutAndHides) {
  shownWith("100", "[]", kNoCd, "2", "1", "0", "null");
  std::vector<std::string> seen;
  // Each reading comes before its tick. With two seconds left the readings are 2, 1 and 0, and the
  // clock is hidden only one tick after reaching zero.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(visible("bossTimeMC") ? text("bhourTxt") + ":" + text("bminutTxt") + ":" + text("bsecondTxt") : "gone");
    tick();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"00:00:02", "00:00:01", "00:00:00", "gone"}));
  EXPECT_FALSE(view()->bossTimerRunning());
  CEngine::exitModule("CModuleBoss");
  shownWith("100", "[]", kNoCd, "-1", "1", "0", "null");
  EXPECT_FALSE(visible("bossTimeMC"));
  shownWith("100", "[]", kNoCd, "90061", "1", "0", "null");
  // 90061 seconds are 25 x 3600 + 60 + 1; the hours run past 24 rather than turning into days.
  EXPECT_EQ(text("bhourTxt") + ":" + text("bminutTxt") + ":" + text("bsecondTxt"), "25:01:01");
}

TEST_F(BossScreenTest, FightCoolDownFromTheServersTimes) {
  struct Case {
    const char* cd;
    std::string shown, afterTick;
    bool reset;
  } cases[] = {
      {R"([0,"2026-12-18T11:02:05Z","2026-12-18T10:00:00Z"])", "01:02:05", "01:02:04", true},
      {R"([0,"2026-12-18T10:00:00Z","2026-12-18T10:00:00Z"])", "--:--:--", "--:--:--", false},
      {R"([0,"2026-12-18T09:00:00Z","2026-12-18T10:00:00Z"])", "--:--:--", "--:--:--", false},
      {R"([0,-1,"2026-12-18T10:00:00Z"])", "--:--:--", "--:--:--", false},
      {R"([0,"2026-12-18T10:00:01Z","2026-12-18T10:00:00Z"])", "00:00:01", "--:--:--", true},
  };
  // The time shown is the end less the server's present: 11:02:05 less 10:00:00 gives 01:02:05. An
  // end at or before the present counts as no cool-down. Unlike the boss countdown, this one goes
  // from 00:00:01 straight to dashes without showing 00:00:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cd);
    shownCooling(c.cd);
    EXPECT_EQ(coolDown(view()), c.shown);
    EXPECT_EQ(visible("resetBtn"), c.reset);
    EXPECT_EQ(view()->isCDing(), c.reset);
    tick();
    EXPECT_EQ(coolDown(view()), c.afterTick);
    EXPECT_EQ(visible("resetBtn"), c.afterTick != "--:--:--");
    CEngine::exitModule("CModuleBoss");
  }
  // Run out: the timer goes on, the fight button stays usable.
  shownCooling(R"([0,"2026-12-18T10:00:01Z","2026-12-18T10:00:00Z"])");
  tick(3);
  EXPECT_TRUE(view()->cdTimerRunning());
  tapOn(child("fightBtn"));
  EXPECT_EQ(sentOn(CModuleBoss::CHALLENGE_HANDLER).size(), 1u);
}

TEST_F(BossScreenTest, PaidResetAsksThePriceThenResets) {
  constexpr const char* kCooling = R"([0,"2026-12-18T10:30:00Z","2026-12-18T10:00:00Z"])";
  struct Case {
    const char *cost, *reply;
    std::string question;
    std::vector<std::string> boxes;
    size_t noDiamond;
    std::string after;
  } cases[] = {
      {R"({"cost":0})", nullptr, "", {}, 0, "00:30:00"},
      {R"({"errcode":500,"cost":20})", nullptr, "", {}, 0, "00:30:00"},
      {R"({"cost":20})", R"({})", "重置要花费20晶钻，是否要重置？", {}, 0, "--:--:--"},
      {R"({"cost":20})", R"({"msg":"钻石不足","errcode":2002,"errmsg":"钻石不足"})", "重置要花费20晶钻，是否要重置？", {}, 1, "00:30:00"},
      {R"({"cost":20})", R"({"msg":"x","errmsg":"重置失败"})", "重置要花费20晶钻，是否要重置？", {"重置失败"}, 0, "00:30:00"},
      // A refusal without errmsg shows its msg; one without either, or no reply at all (the channel's
      // 201 to 203), the standard connection-failure text: the cool-down keeps running.
      {R"({"cost":20})", R"({"msg":"x"})", "重置要花费20晶钻，是否要重置？", {"x"}, 0, "00:30:00"},
      {R"({"cost":20})", R"({"errcode":203})", "重置要花费20晶钻，是否要重置？", {"连接服务器失败，请检查网络后重试。"}, 0, "00:30:00"},
      {R"({"cost":20})", R"({"errcode":500})", "重置要花费20晶钻，是否要重置？", {"未知错误"}, 0, "00:30:00"},
      {R"({"cost":20})", "7", "重置要花费20晶钻，是否要重置？", {"未知错误"}, 0, "00:30:00"},
  };
  // A price of 0 or an errcode beside the price opens no question, so those cases carry a null
  // reply that is never sent. After a confirm, an empty object is the success that clears the
  // cool-down, and errcode 2002 brings a second question in place of a message box.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cost) + (c.reply ? c.reply : ""));
    shownCooling(kCooling);
    tapOn(child("resetBtn"));
    EXPECT_TRUE(overlayUp());
    EXPECT_EQ(sentOn(BossMainView::RESET_COST_ROUTE), std::vector<std::string>{"{}"});
    answer(BossMainView::RESET_COST_ROUTE, c.cost);
    EXPECT_FALSE(overlayUp());
    auto qs = questions();
    ASSERT_EQ(qs.size(), c.question.empty() ? 0u : 1u);
    if (!c.question.empty()) {
      EXPECT_EQ(questionText(qs[0]), c.question);
      confirm(qs[0]);
      EXPECT_FALSE(overlayUp());
      // The price request puts up the overlay but the reset itself does not; resetOut() is what
      // marks it as waiting, until its answer, good or bad, arrives.
      EXPECT_TRUE(view()->resetOut());
      answer(BossMainView::RESET_ROUTE, c.reply);
      EXPECT_FALSE(view()->resetOut());
    }
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(questions().size(), c.noDiamond);
    EXPECT_EQ(coolDown(view()), c.after);
    EXPECT_EQ(visible("resetBtn"), c.after != "--:--:--");
    for (auto& q : questions()) q->close();
    if (!boxes().empty()) {
      tapAt(5, 5);
      advance(1);
    }
    CEngine::exitModule("CModuleBoss");
    session->sent.clear();
  }
}

TEST_F(BossScreenTest, ASecondConfirmWhileTheResetIsOutSendsNothing) {
  shownCooling(R"([0,"2026-12-18T10:30:00Z","2026-12-18T10:00:00Z"])");
  // The first reset stays unanswered through the second round. The price can be asked and the
  // question confirmed again, but the waiting reset keeps a second request from going out.
  for (int i = 0; i < 2; ++i) {
    tapOn(child("resetBtn"));
    answer(BossMainView::RESET_COST_ROUTE, R"({"cost":20})");
    auto qs = questions();
    ASSERT_EQ(qs.size(), 1u);
    confirm(qs[0]);
  }
  EXPECT_EQ(sentOn(BossMainView::RESET_ROUTE).size(), 1u);
  answer(BossMainView::RESET_ROUTE, "{}");
  EXPECT_EQ(coolDown(view()), "--:--:--");
}

TEST_F(BossScreenTest, ButtonsAndTheAwardCard) {
  for (const char* m : {"CModuleWorldBossRank", "CModuleCardShow"}) recordModule(m);
  auto rank = recorded("CModuleWorldBossRank");
  auto show = recorded("CModuleCardShow");
  auto group = recorded("CModuleCardGroup");
  shownWith("100", "[]", kNoCd, "-1", "1", "0", "null");
  EXPECT_FALSE(view()->cardView()->visible());
  tapOn(child("rankBtn"));
  ASSERT_EQ(rank->entered.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(rank->entered[0]), R"({"cardid":null})");
  tapOn(child("cardBtn"));
  EXPECT_EQ(group->entered.size(), 1u);
  CEngine::exitModule("CModuleBoss");
  // The card faces' art is loaded at start-up in the game.
  bundle->copySample("card.swf");
  bool loaded = false;
  CClass::loadSwf({"card.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  advance(10);
  ASSERT_TRUE(loaded);
  shownWith("100", "[]", kNoCd, "-1", "1", "0", "1011");
  ASSERT_TRUE(view()->cardView()->visible());
  EXPECT_EQ(view()->cardView()->scaleX(), BossMainView::CARD_SCALE);
  tapOn(view()->cardView());
  ASSERT_EQ(show->entered.size(), 1u);
  auto card = show->entered[0].as<Card>();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->get("cardid").toInt(), 1011);
  tapOn(child("rankBtn"));
  EXPECT_EQ(rt::JSON::stringify(rank->entered.back()), R"({"cardid":1011})");
  // The rules box lies on the root's above layer and its background closes it.
  tapOn(child("ruleBtn"));
  // The box is not reached through the view here, so it is looked up by type among the layer's
  // children.
  auto layer = VFlashRootNode::o()->aboveLayer();
  std::shared_ptr<BossRuleBox> box;
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto b = std::dynamic_pointer_cast<BossRuleBox>(layer->getChildAt(i))) box = b;
  ASSERT_TRUE(box);
  ASSERT_TRUE(box->ruleTxt());
  EXPECT_EQ(box->ruleTxt()->text(), "规则");
  tapAt(5, 5);  // the background, outside the panel
  advance(1);
  EXPECT_EQ(box->parent(), nullptr);
  // Close leaves the boss.
  tapOn(child("closeBtn"));
  EXPECT_FALSE(boss()->isEnter());
}

// The boss's time left is the server's, on the wall clock: at a clock rate of 4 it loses a second each
// four seconds of the loop's clock.
TEST_F(BossScreenTest, AtAClockRateTheBossCountdownKeepsToTheWallClock) {
  rt::Loop::main().setClockRate(4);
  shownWith("100", "[]", kNoCd, "2", "1", "0", "null");
  auto left = [&] { return visible("bossTimeMC") ? text("bsecondTxt") : "gone"; };
  // At rate 4, 3999 ms of the loop's clock are 999.75 ms of wall time, just short of a second; the
  // one millisecond that follows completes it.
  advance(3999);
  EXPECT_EQ(left(), "02");
  advance(1);
  EXPECT_EQ(left(), "01");
  advance(4000);
  EXPECT_EQ(left(), "00");
  advance(4000);
  EXPECT_EQ(left(), "gone");
  EXPECT_FALSE(view()->bossTimerRunning());
}

TEST_F(BossScreenTest, DisposalStopsBothTimersAndTheBusListeners) {
  // Half an hour and 50 seconds, so neither clock can run out by itself during the test and a
  // stopped timer is the exit's doing.
  shownWith("100", "[]", R"([0,"2026-12-18T10:30:00Z","2026-12-18T10:00:00Z"])", "50", "1", "0", "null");
  auto v = view();
  EXPECT_TRUE(v->cdTimerRunning());
  EXPECT_TRUE(v->bossTimerRunning());
  CEngine::exitModule("CModuleBoss");
  EXPECT_FALSE(v->cdTimerRunning());
  EXPECT_FALSE(v->bossTimerRunning());
  // Timers still running would show 00:29:58 and 48 after these two seconds.
  tick(2);
  EXPECT_EQ(coolDown(v), "00:30:00");
  EXPECT_EQ(text(v, "bsecondTxt"), "50");
  CEventBus::sharedBus()->dispatchEventWith(BossData::EVENT_HP, false, rt::Value(9));
  EXPECT_EQ(text(v, "bossHPTxt"), "100");
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
