// The bottom menu: start, which buttons show, the card guides, the mail and achievement badges, and
// the free-energy time-outs of the task badge (zone fixed by the test main: UTC+8).

#include "HomeFixture.h"
#include "artlib/SwfMovieClip.h"
#include "data/AchDataManager.h"
#include "data/GuideService.h"
#include "home/MenuButtons.h"
#include "home/MenuContainer.h"
#include "kernel/CEventBus.h"
#include "assets/JsonManager.h"
#include "gpu/AssetManager.h"
#include "kernel/GameSlot.h"
#include "support/RecordedSounds.h"
#include "support/RegisteredModules.h"

namespace {

// The menu's sounds.
struct MenuSounds : RecordedSounds {
  MenuSounds() : RecordedSounds({"s_click", "s_open", "s_newmail"}) {}
};

// Puts a real menu on the stage and plays the server: the menu's requests pile up in the session,
// answer() replies to them, and pushes or bus events make the menu ask again. The badges, timers
// and recorded sounds then show what the menu made of the replies.
class MenuTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    sounds = std::make_shared<MenuSounds>();
    rt::setAudioSink(sounds);
    loadLook();
    // The flag is reached without an instance, so it is cleared here to start without a red dot,
    // whatever ran before.
    AchDataManager::hasNewAch(false);
  }
  void TearDown() override {
    // Unhooks the recorder, so that later sounds no longer go to this test's object.
    rt::setAudioSink(nullptr);
    HomeTest::TearDown();
  }
  // Adding the menu to the stage is what sends its first requests, so answer() has something to
  // reply to as soon as this returns. Each call builds another menu; tests that loop take the old
  // one off the stage first.
  std::shared_ptr<MenuContainer> menu() {
    auto m = std::make_shared<MenuContainer>();
    m->setX(854);
    m->setY(536);
    onStage()->addChild(m);
    frame();
    return m;
  }
  // Answers the newest open request of the route.
  bool answer(const std::string& route, const std::string& json) {
    // Searches from the newest request back. Those with id 0 expect no reply and are skipped, and
    // when reply() refuses an id the search goes on to an older one. The callers ignore the
    // result, so a miss is recorded as a failure here.
    for (auto it = session->sent.rbegin(); it != session->sent.rend(); ++it)
      if (it->route == route && it->id != 0 && session->reply(it->id, rt::JSON::parse(json))) return true;
    ADD_FAILURE() << "no open request " << route;
    return false;
  }
  static bool shown(const std::shared_ptr<BtnItem>& b, const char* badge) {
    // A badge that does not exist counts as not shown, so a false result does not prove that the
    // button has one.
    auto c = MenuContainer::badgeOf(b, badge);
    return c && c->visible();
  }
  // Moves the named guide on by one step per call, so the count is the number of steps added, not
  // a step to jump to.
  void guide(const char* name, int steps) {
    for (int i = 0; i < steps; ++i) GuideService::inst()->updateGuide2(name);
  }
  std::shared_ptr<MenuSounds> sounds;
};

constexpr const char* kActive = "main.activeTaskHandler.checkAward";

TEST_F(MenuTest, StartsOpenAsksThreeThingsAndFadesItsButtonsIn) {
  auto m = menu();
  EXPECT_EQ(sentTo("main.guideHandler.hasMenuNewEvent").size(), 1u);
  EXPECT_EQ(sentTo("main.mailHandler.checkAward").size(), 1u);
  EXPECT_EQ(sentTo(kActive).size(), 1u);
  ASSERT_TRUE(m->switcher());
  EXPECT_TRUE(m->switcher()->openMenu());
  // With no guide advanced, the row holds just the mail button and the column just the system
  // button; the task and card buttons have to be unlocked.
  EXPECT_EQ(m->groupH()->buttons(), (std::vector<std::shared_ptr<BtnItem>>{m->mailBtn()}));
  EXPECT_EQ(m->groupV()->buttons(), (std::vector<std::shared_ptr<BtnItem>>{m->sysBtn()}));
  // Only one frame has run, so the fade is still under way.
  EXPECT_LT(m->mailBtn()->alpha(), 1);
  frames(520);
  EXPECT_EQ(m->mailBtn()->alpha(), 1);
  // Same arithmetic as in the button group, for a button of 78: it starts at 80 - 78 = 2 and flies
  // 128, ending at -126. The column below starts at 6, flies 88 and ends at -82.
  EXPECT_NEAR(m->mailBtn()->x(), 80 - 78 - (20 + 78 + 30), 1e-6);
  EXPECT_NEAR(m->sysBtn()->y(), 84 - 78 - (-20 + 78 + 30), 1e-6);
  EXPECT_FALSE(shown(m->mailBtn(), "newflag"));
  EXPECT_FALSE(shown(m->sysBtn(), "reddot"));
  // The switch closes it: the buttons fade back out.
  press(854 + 30, 536 + 30);
  release(854 + 30, 536 + 30);
  frames(520);
  EXPECT_FALSE(m->switcher()->openMenu());
  EXPECT_EQ(m->mailBtn()->alpha(), 0);
}

TEST_F(MenuTest, TheTaskButtonFollowsTheGuideOfItsGuideType) {
  rt::Value dic = JsonManager::o()->getJson("xdataDic");
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    dic.set("guidetype", type);
    // The changed dictionary goes back under its key, and both services are dropped before the
    // menu is built, so each guide type starts with no steps left from the round before.
    CEngine::assetManager()->addObject("xdataDic", dic);
    GameSlot::current().replace<GuideService>(nullptr);
    GameSlot::current().replace<ButtonService>(nullptr);
    auto m = menu();
    // Five steps of guide2 bring the task button for type 2 only (mail and task: 2); type 1 still
    // has mail alone and needs the prelude guide below.
    guide("guide2", 5);
    m->setButtonVisible();
    EXPECT_EQ(m->groupH()->length(), type == 1 ? 1 : 2);
    guide("guide_prelude_7_0", 1);
    m->setButtonVisible();
    EXPECT_EQ(m->groupH()->length(), 2);
    guide("guide_card", 1);
    // The card button takes both the guide step and this call; setButtonVisible() then puts it
    // last, after mail and task.
    ButtonService::inst()->unlockButton();
    m->setButtonVisible();
    EXPECT_EQ(m->groupH()->buttons(),
              (std::vector<std::shared_ptr<BtnItem>>{m->mailBtn(), m->taskBtn(), m->cardBtn()}));
    // Disposes the menu, which ends its listening, before the next round builds another.
    m->removeFromParent(true);
  }
}

TEST_F(MenuTest, TheCardButtonAdvancesItsGuidesRuleByRule) {
  // Each case gives the guide steps taken beforehand, the user's level, and the guides that one
  // press must advance, in the order they are sent. A guide may be listed twice when two rules
  // advance it, as guide_home_card_btn is once editing and upgrading are both open.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> guides;
    int level;
    std::vector<std::string> advanced;
  } cases[] = {
      {"nothing open", {}, 1, {"guide_first_card"}},
      {"edit open", {{"guide_card_edit_unlock", 1}}, 1, {"guide_home_card_btn", "guide_first_card"}},
      {"edit and upgrade open",
       {{"guide_card_edit_unlock", 1}, {"gudie_card_up_unlock", 1}},
       1,
       {"guide_home_card_btn", "guide_home_card_btn", "guide_first_card", "guide_card_up_first_in"}},
      // Rule 3 takes the card guide to step 3, so rule 4 (not at step 3) no longer applies.
      {"eight and fragments",
       {{"guide_home_card_btn", 2}, {"guide_eight_unlocked", 1}, {"guide_first_card", 1}},
       99,
       {"guide_home_card_btn", "guide_eight_unlocked"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameSlot::current().replace<GuideService>(nullptr);
    GameSlot::current().replace<ButtonService>(nullptr);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", c.level}}));
    for (const auto& [g, n] : c.guides) guide(g, n);
    guide("guide_card", 1);
    ButtonService::inst()->unlockButton();
    auto m = menu();
    // Lit by hand, so that the check after the press shows that the press puts it out.
    m->cardBtn()->showAninLight();
    // Drops what was sent during the preparation, so that the list below holds only what the press
    // causes.
    session->sent.clear();
    // Triggers the button directly, so the case depends neither on its position nor on the fade.
    m->cardBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
    std::vector<std::string> advanced;
    for (const auto& s : sentTo("main.guideHandler.overGuide")) advanced.push_back(s.msg["guide"].toString());
    EXPECT_EQ(advanced, c.advanced);
    EXPECT_FALSE(m->cardBtn()->light()->visible());
    m->removeFromParent(true);
  }
  // One entry per case: the press opens the card module whichever rules apply.
  EXPECT_EQ(entries("CModuleCardGroup"), 4u);
}

TEST_F(MenuTest, MailBadgeAndSoundBySequence) {
  auto m = menu();
  // A round has two stages: a good checkAward reply makes the menu ask checkMail, while an errcode
  // ends the round there. A positive awardNum shows the award picture and keeps the flag hidden
  // even with new mail (step four: 2 and 2); the flag needs awardNum 0 and a count above 0. The
  // sound totals run on from step to step.
  struct Step {
    const char* award;  // reply of checkAward
    const char* mail;   // reply of checkMail (null: not asked)
    bool awardPicture, flag;
    size_t sounds;  // "s_newmail" so far
  } steps[] = {
      {R"({"awardNum": 1})", R"({"count": 0})", true, false, 0},  // the first answer plays nothing
      {R"({"awardNum": 1})", R"({"count": 0})", true, false, 1},  // later ones do
      {R"({"awardNum": 0})", R"({"count": 2})", false, true, 2},
      {R"({"awardNum": 2})", R"({"count": 2})", true, false, 3},
      {R"({"awardNum": 1})", R"({"errcode": 500})", true, false, 4},  // an error is no new mail
      {R"({"errcode": 500})", nullptr, true, false, 4},                // changes nothing
  };
  bool first = true;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.award);
    // The first round answers the request the menu sent on its start; later rounds need this event
    // to send a new one.
    if (!first) CEventBus::sharedBus()->dispatchEventWith("check_award_mail");
    first = false;
    // Counted before the award reply, since it is that reply which sends the mail check.
    const size_t mailChecks = sentTo("main.mailHandler.checkMail").size();
    answer("main.mailHandler.checkAward", s.award);
    if (s.mail) answer("main.mailHandler.checkMail", s.mail);
    EXPECT_EQ(sentTo("main.mailHandler.checkMail").size(), mailChecks + (s.mail ? 1 : 0));
    EXPECT_EQ(m->isMailAwardImageShow(), s.awardPicture);
    EXPECT_EQ(shown(m->mailBtn(), "newflag"), s.flag);
    EXPECT_EQ(sounds->count("s_newmail"), s.sounds);
  }
  // A "newMail" push: the flag and a sound at once, the count's sound after the checks.
  session->push("newMail", rt::Value::object());
  EXPECT_TRUE(shown(m->mailBtn(), "newflag"));
  EXPECT_EQ(sounds->count("s_newmail"), 5u);
  answer("main.mailHandler.checkAward", R"({"awardNum": 0})");
  answer("main.mailHandler.checkMail", R"({"count": 1})");
  EXPECT_EQ(sounds->count("s_newmail"), 6u);
  // The mail button hides the flag and opens the mail.
  m->mailBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_FALSE(shown(m->mailBtn(), "newflag"));
  EXPECT_EQ(entries("CModuleMail"), 1u);
}

TEST_F(MenuTest, AchievementBadgeByTheKeysPresence) {
  auto m = menu();
  // An errcode key makes the menu ignore the reply even when its value is 0, so hasNewAch is not
  // taken over. The next test sends the same flag without that key.
  answer("main.guideHandler.hasMenuNewEvent", R"({"errcode": 0, "hasNewAch": true})");
  EXPECT_FALSE(shown(m->sysBtn(), "reddot"));
  EXPECT_FALSE(AchDataManager::hasNewAch());
  CEventBus::sharedBus()->dispatchEventWith("KReconnectedToServer");
  // Removed without disposal, the menu can go back on the stage, and on its return it sets the
  // badge from the held flag, both on and off.
  m->removeFromParent();
  AchDataManager::hasNewAch(true);
  onStage()->addChild(m);
  EXPECT_TRUE(shown(m->sysBtn(), "reddot"));
  AchDataManager::hasNewAch(false);
  m->removeFromParent();
  onStage()->addChild(m);
  EXPECT_FALSE(shown(m->sysBtn(), "reddot"));
  // The flag was just cleared, so the badge now comes from this event alone.
  CEventBus::sharedBus()->dispatchEventWith("KEvent_Achievement_Unlocked");
  EXPECT_TRUE(shown(m->sysBtn(), "reddot"));
  // The menu itself is another feature's: here only its entry counts.
  RegisteredModules::record("CModuleMenu");
  m->sysBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleMenu"), 1u);
}

TEST_F(MenuTest, AMenuEventReplyWithoutErrcodeSetsTheBadge) {
  auto m = menu();
  answer("main.guideHandler.hasMenuNewEvent", R"({"hasNewAch": true})");
  EXPECT_TRUE(shown(m->sysBtn(), "reddot"));
  EXPECT_TRUE(AchDataManager::hasNewAch());
}

TEST_F(MenuTest, AMenuEventReplyWithoutItsFlagKeepsTheBadgeAndWarns) {
  // The flag held from an earlier answer (an unlocked achievement) stays, and so does the badge.
  for (const char* reply : {R"({})", R"({"hasNewAch": "xTrue"})", R"({"hasNewAch": null})"}) {
    SCOPED_TRACE(reply);
    // Empties the log, so that the warning found below belongs to this reply and not to an earlier
    // one.
    lines.clear();
    AchDataManager::hasNewAch(true);
    auto m = menu();
    // Going off and on the stage brings the badge up from the held flag, so there is something the
    // bad reply could wrongly clear.
    m->removeFromParent();
    onStage()->addChild(m);
    ASSERT_TRUE(shown(m->sysBtn(), "reddot"));
    answer("main.guideHandler.hasMenuNewEvent", reply);
    EXPECT_TRUE(shown(m->sysBtn(), "reddot"));
    EXPECT_TRUE(AchDataManager::hasNewAch());
    EXPECT_TRUE(warnedNaming("main.guideHandler.hasMenuNewEvent"));
    m->removeFromParent();
  }
}

// Server times are UTC texts; the device's zone is UTC+8, so 03:00Z is 11:00 there.
TEST_F(MenuTest, FreeEnergyTimeOutsAimAtTheNextWindow) {
  // The windows open at 12:00 and 18:00 device time. A time-out is armed for a window that is
  // neither claimed nor already offering its chance, and a window start that has passed moves to
  // the next day: at 19:00 noon is 17 h away (61200000 ms) and night 23 h (82800000 ms). A delay
  // of 0 still counts as armed, so "not armed" needs a negative number. Without a readable
  // serverTime nothing is armed.
  struct Case {
    const char* name;
    const char* free;  // hasFreeEnergy
    double noon, night;  // ms; < 0: not armed
    bool lit;
  } cases[] = {
      {"11:00", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": false, "serverTime": "2026-05-11T03:00:00Z"})", 3600000, 25200000, false},
      {"12:30", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": true, "serverTime": "2026-05-11T04:30:00Z"})", 84600000, -1, false},
      {"12:00:00.000", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": true, "serverTime": "2026-05-11T04:00:00.000Z"})", 0, -1, false},
      {"19:00", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": false, "serverTime": "2026-05-11T11:00:00Z"})", 61200000, 82800000, false},
      {"noon claimed", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": true,
         "isNightGetted": true, "serverTime": "2026-05-11T03:00:00Z"})", -1, -1, false},
      {"noon chance", R"({"hasNoonChance": true, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": false, "serverTime": "2026-05-11T04:30:00Z"})", -1, 19800000, true},
      {"night chance", R"({"hasNoonChance": false, "hasNightChance": true, "isNoonGetted": true,
         "isNightGetted": false, "serverTime": "2026-05-11T10:30:00Z"})", -1, -1, true},
      {"bad time", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": false, "serverTime": "noon"})", -1, -1, false},
      {"no time", R"({"hasNoonChance": false, "hasNightChance": false, "isNoonGetted": false,
         "isNightGetted": false})", -1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = menu();
    // hasAward is false throughout, so the badge can be lit only by a noon or night chance.
    answer(kActive, std::string(R"({"hasAward": false, "hasFreeEnergy": )") + c.free + "}");
    EXPECT_EQ(shown(m->taskBtn(), "newflag"), c.lit);
    // A timer id of 0 means no time-out; comparing both sides also catches one armed where none is
    // due.
    EXPECT_EQ(m->noonTimerId() != 0, c.noon >= 0);
    EXPECT_EQ(m->nightTimerId() != 0, c.night >= 0);
    if (c.noon >= 0) {
      EXPECT_DOUBLE_EQ(m->noonDelay(), c.noon);
    }
    if (c.night >= 0) {
      EXPECT_DOUBLE_EQ(m->nightDelay(), c.night);
    }
    // Disposal cancels the time-outs, so none of them reaches into the next case.
    m->removeFromParent(true);
  }
  EXPECT_TRUE(loggedWith("serverTime \"noon\" is no time"));
}

TEST_F(MenuTest, TheNoonTimeOutLightsTheTaskBadge) {
  auto m = menu();
  // The server time is 11:59:58 on the device, so noon is 2000 ms away: still dark after 1900 ms,
  // lit after 2100.
  answer(kActive, R"({"hasAward": false, "hasFreeEnergy": {"hasNoonChance": false, "hasNightChance": false,
     "isNoonGetted": false, "isNightGetted": true, "serverTime": "2026-05-11T03:59:58Z"}})");
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  frames(1900);
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  frames(200);
  EXPECT_TRUE(shown(m->taskBtn(), "newflag"));
  EXPECT_EQ(m->noonTimerId(), 0u);
  // Exactly at noon: at once.
  CEventBus::sharedBus()->dispatchEventWith("hide_new_actask");
  session->push("event_check_award", rt::Value::object());
  // The chance and noon fields left out count as false, so noon is armed; the claimed night keeps
  // the other time-out off.
  answer(kActive, R"({"hasFreeEnergy": {"isNightGetted": true, "serverTime": "2026-05-11T04:00:00.000Z"}})");
  // Even with a delay of 0 the badge is not lit while the reply is handled, but when time next
  // advances.
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  advance(1);
  EXPECT_TRUE(shown(m->taskBtn(), "newflag"));
}

TEST_F(MenuTest, BadgeByAwardAndANewCheckOrDisposalCancelsTheTimeOuts) {
  auto m = menu();
  // The open night chance lights the badge at once and needs no time-out; noon, 2 s ahead, still
  // gets one.
  answer(kActive, R"({"hasAward": false, "hasFreeEnergy": {"hasNoonChance": false, "hasNightChance": true,
     "isNoonGetted": false, "isNightGetted": false, "serverTime": "2026-05-11T03:59:58Z"}})");
  EXPECT_TRUE(shown(m->taskBtn(), "newflag"));
  EXPECT_NE(m->noonTimerId(), 0u);
  EXPECT_EQ(m->nightTimerId(), 0u);
  CEventBus::sharedBus()->dispatchEventWith("hide_new_actask");
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  // The push cancels the time-out as it sends the new check, before any answer has come.
  session->push("event_check_award", rt::Value::object());
  EXPECT_EQ(m->noonTimerId(), 0u);  // the earlier time-out is gone
  // An award alone lights the badge; hasFreeEnergy may be missing, or false instead of an object
  // as in the reply after it.
  answer(kActive, R"({"hasAward": true})");
  EXPECT_TRUE(shown(m->taskBtn(), "newflag"));
  session->push("complete_active_task", rt::Value::object());
  answer(kActive, R"({"hasAward": false, "hasFreeEnergy": false})");
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  // Longer than the 2 s of the first time-out, which would have lit the badge by now had it
  // survived.
  frames(2500);
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
  // A time-out armed, then the menu disposed: nothing fires.
  session->push("event_check_award", rt::Value::object());
  answer(kActive, R"({"hasFreeEnergy": {"isNightGetted": true, "serverTime": "2026-05-11T03:59:58Z"}})");
  EXPECT_NE(m->noonTimerId(), 0u);
  // The test still holds the menu, so its ids and badge can be read after the disposal.
  m->removeFromParent(true);
  EXPECT_EQ(m->noonTimerId(), 0u);
  EXPECT_EQ(m->nightTimerId(), 0u);
  session->push("event_check_award", rt::Value::object());
  // Four checks: the one on start, two from event_check_award and one from complete_active_task.
  // The push just above adds none.
  EXPECT_EQ(sentTo(kActive).size(), 4u);  // no longer listening
  frames(2500);
  EXPECT_FALSE(shown(m->taskBtn(), "newflag"));
}

}  // namespace

namespace {

TEST_F(MenuTest, TapsOnTheStageReachTheMailButtonAndTheSwitch) {
  auto m = menu();
  // Lets the buttons finish their flight; until then the mail button is not yet where the tap
  // lands.
  frames(600);
  // With the menu at (854, 536) this is -56 across, within the -126 to -48 that the mail button
  // covers once flown out.
  press(798, 582);
  release(798, 582);
  EXPECT_EQ(entries("CModuleMail"), 1u);
  // 26 right of and 39 below the menu's origin, on the switch. The menu starts open, so one tap
  // closes it.
  press(880, 575);
  release(880, 575);
  EXPECT_FALSE(m->switcher()->openMenu());
}

}  // namespace
