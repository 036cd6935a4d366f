// The world boss module and its state record: entry and the progress read by position, refused
// progress, the rank push and the own-rank retries, the fight answers, and answers after the exit.
#include <string>
#include <vector>

#include "BossFixture.h"

namespace {

constexpr const char* kProgress =
    R"([1234,[{"uid":7,"nickname":"a","headpic":"","score":90}],[0,"2026-12-18T10:00:00Z","2026-12-18T09:59:00Z"],-1,30,55,2,null])";
using Events = std::vector<std::pair<std::string, std::string>>;

class BossModuleTest : public BossTest {
 protected:
  // Enters the boss and answers its progress with kProgress.
  void shown() {
    enterBoss();
    answer(CModuleBoss::ENTER_REQUEST, kProgress);
    session->sent.clear();
    busEvents.clear();
  }
  // Answers every waiting getMyRank request with reply, oldest first.
  void answerMyRank(const char* reply) { answer(BossData::MY_RANK_ROUTE, reply); }
};

TEST_F(BossModuleTest, EntryLaysTheScreenAndStoresTheProgressByPosition) {
  enterBoss();
  EXPECT_EQ(sentOn(CModuleBoss::ENTER_REQUEST), std::vector<std::string>{"{}"});
  EXPECT_TRUE(overlayUp());
  ASSERT_TRUE(boss()->mainView());
  EXPECT_EQ(boss()->mainView()->parent(), base->aboveLayer().get());
  EXPECT_TRUE(base->aboveLayer()->mouseChildren());
  EXPECT_TRUE(base->aboveLayer()->mouseEnabled());
  answer(CModuleBoss::ENTER_REQUEST, kProgress);
  EXPECT_FALSE(overlayUp());
  auto data = boss()->bossData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->hp(), 1234);
  EXPECT_EQ(rt::JSON::stringify(data->ranks()), R"([{"uid":7,"nickname":"a","headpic":"","score":90}])");
  EXPECT_EQ(data->leftTime(), 4294967295u);
  EXPECT_EQ(CModuleBoss::resetDiamond(), 30);
  EXPECT_EQ(rt::JSON::stringify(boss()->cdData()), R"([0,"2026-12-18T10:00:00Z","2026-12-18T09:59:00Z"])");
  EXPECT_EQ(text("bossHPTxt"), "1234");
  EXPECT_EQ(text("myRankTxt"), "第 3 名");
  EXPECT_EQ(coolDown(boss()->mainView()), "00:01:00");
  // The first values after creation announce nothing; own rank is not asked at entry.
  EXPECT_EQ(busEvents, Events{});
  EXPECT_TRUE(sentOn(BossData::MY_RANK_ROUTE).empty());
}

TEST_F(BossModuleTest, ARefusedProgressShowsItsMessageAndLeavesTheScreenEmpty) {
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
  } cases[] = {
      {R"({"errcode":500,"errmsg":"世界BOSS未开启"})", {"世界BOSS未开启"}},
      // Without the server's text, the connection-failure text.
      {R"({"errcode":500})", {"未知错误"}},
      {R"({"errcode":203})", {"连接服务器失败，请检查网络后重试。"}},
      // A success that is no list led by the hit points.
      {R"({})", {"未知错误"}},
      {R"({"errcode":0})", {"未知错误"}},
      {R"(7)", {"未知错误"}},
      {R"([])", {"未知错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    enterBoss();
    answer(CModuleBoss::ENTER_REQUEST, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_TRUE(boss()->mainView());
    EXPECT_EQ(text("myDamageTxt"), "");
    EXPECT_EQ(text("playerName1"), "");
    EXPECT_EQ(boss()->bossData()->hp(), 0);
    if (!c.boxes.empty()) {
      tapAt(5, 5);
      advance(1);
    }
    CEngine::exitModule("CModuleBoss");
  }
}

TEST_F(BossModuleTest, RankPushesUpdateTheRecordAndAnnounceOnlyReplacedValues) {
  enterBoss();
  answer(CModuleBoss::ENTER_REQUEST, R"([0,null,[0,-1,0],100,30,0,0,null])");
  busEvents.clear();
  auto data = boss()->bossData();
  struct Step {
    const char* push;
    int hp;
    const char* ranks;
    Events events;
  } steps[] = {
      // After 0 the value is stored silently; the ranking was null, so it is stored silently too.
      {R"({"rank":{"rank":[{"uid":1}],"bossHP":500}})", 500, R"([{"uid":1}])", {}},
      {R"({"rank":{"rank":null,"bossHP":400}})", 400, R"([{"uid":1}])", {{"boss_hp_update", "400"}}},
      // An explicit null keeps the hit points; an empty ranking replaces the old one.
      {R"({"rank":{"rank":[],"bossHP":null}})", 400, "[]", {{"boss_rank_update", "[]"}}},
      // A missing bossHP converts to 0.
      {R"({"rank":{}})", 0, "[]", {{"boss_hp_update", "0"}}},
      {R"({"rank":{"bossHP":"7x"}})", 0, "[]", {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.push);
    busEvents.clear();
    session->sent.clear();
    push(s.push);
    EXPECT_EQ(data->hp(), s.hp);
    EXPECT_EQ(rt::JSON::stringify(data->ranks()), s.ranks);
    EXPECT_EQ(busEvents, s.events);
    EXPECT_EQ(sentOn(BossData::MY_RANK_ROUTE), std::vector<std::string>{"{}"});
    answerMyRank(R"({"score":10,"rank":3})");
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(BossModuleTest, OwnRankIsAskedAgainAtOnceWhileUnknownAtMostFourTimesAPush) {
  shown();
  auto data = boss()->bossData();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    session->sent.clear();
    push(R"({"rank":{"bossHP":100}})");
    for (int i = 0; i < 4; ++i) answerMyRank(R"({"score":0,"rank":-1})");
    EXPECT_EQ(sentOn(BossData::MY_RANK_ROUTE).size(), 4u);
    EXPECT_EQ(data->retryCount(), 0);
    EXPECT_TRUE(data->lastPlayerData().isNullish());
  }
  busEvents.clear();
  push(R"({"rank":{"bossHP":100}})");
  answerMyRank(R"({"score":0,"rank":-1})");
  answerMyRank(R"({"errcode":500})");  // an error answer is stored like any other
  EXPECT_EQ(data->retryCount(), 0);
  EXPECT_EQ(busEvents, (Events{{"boss_hp_update", "100"}, {"boss_mydata_update", R"({"errcode":500})"}}));
}

TEST_F(BossModuleTest, APushWithoutARankObjectIsReportedAndChangesNothing) {
  shown();
  for (const char* p : {R"({})", R"({"rank":5})"}) {
    SCOPED_TRACE(p);
    uncaught.clear();
    push(p);
    advance(1);
    EXPECT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(boss()->bossData()->hp(), 1234);
    EXPECT_TRUE(sentOn(BossData::MY_RANK_ROUTE).empty());
    EXPECT_EQ(busEvents, Events{});
  }
}

TEST_F(BossModuleTest, FightAnswers) {
  struct Case {
    const char* reply;
    bool battle;
    std::vector<std::string> boxes;
  } cases[] = {
      {R"(["2026-12-18T10:05:00Z","2026-12-18T10:00:00Z"])", true, {}},
      {R"({"msg":"冷却中"})", false, {"冷却中"}},
      // Anything but the array starts no battle and is told: errmsg, else the standard text.
      {R"({"errcode":500,"errmsg":"BOSS已离开"})", false, {"BOSS已离开"}},
      {R"({"errcode":500})", false, {"未知错误"}},
      {R"({"errcode":203})", false, {"连接服务器失败，请检查网络后重试。"}},
      {"{}", false, {"未知错误"}},
      {R"({"errcode":0})", false, {"未知错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    auto battle = recordModule("CModuleBattle");
    shown();
    boss()->changlle();
    EXPECT_TRUE(overlayUp());
    EXPECT_EQ(sentOn(CModuleBoss::CHALLENGE_HANDLER), std::vector<std::string>{"{}"});
    answer(CModuleBoss::CHALLENGE_HANDLER, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_EQ(battle->entered.size(), c.battle ? 1u : 0u);
    if (c.battle) {
      EXPECT_EQ(rt::JSON::stringify(battle->entered[0]), R"({"battleType":11})");
      EXPECT_EQ(coolDown(boss()->mainView()), "00:05:00");
    } else {
      EXPECT_EQ(coolDown(boss()->mainView()), "00:01:00");
      tapAt(5, 5);
      advance(1);
    }
    EXPECT_TRUE(boss()->isEnter());
    CEngine::exitModule("CModuleBoss");
  }
}

TEST_F(BossModuleTest, AnswersAfterTheExitAreDroppedAndTheRecordStopsListening) {
  auto battle = recordModule("CModuleBattle");
  // Progress out when the boss is left.
  enterBoss();
  auto first = boss()->bossData();
  CEngine::exitModule("CModuleBoss");
  EXPECT_FALSE(boss()->mainView());
  EXPECT_FALSE(boss()->bossData());
  answer(CModuleBoss::ENTER_REQUEST, kProgress);
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(first->hp(), 0);
  // A fight out when the boss is left.
  shown();
  auto second = boss()->bossData();
  auto view = boss()->mainView();
  boss()->changlle();
  push(R"({"rank":{"bossHP":9}})");  // its getMyRank is still out at the exit
  CEngine::exitModule("CModuleBoss");
  EXPECT_EQ(view->parent(), nullptr);
  answer(CModuleBoss::CHALLENGE_HANDLER, R"(["2026-12-18T10:05:00Z","2026-12-18T10:00:00Z"])");
  EXPECT_TRUE(battle->entered.empty());
  EXPECT_EQ(coolDown(view), "00:01:00");
  // The late own-rank answer reaches the old record alone; later pushes reach nobody.
  answerMyRank(R"({"score":3,"rank":1})");
  EXPECT_EQ(rt::JSON::stringify(second->lastPlayerData()), R"({"score":3,"rank":1})");
  session->sent.clear();
  push(R"({"rank":{"bossHP":8}})");
  EXPECT_EQ(second->hp(), 9);
  EXPECT_TRUE(sentOn(BossData::MY_RANK_ROUTE).empty());
}

}  // namespace
