/*
 * Feeds data into the battle records and checks what they make of it: defaults, limits, merging
 * and derived values. JSON handed to the engine's duel module updates the Duel already held, while
 * a Duel object takes its place; the tests read the outcome back through duel(). Parameters,
 * settings, the wall clock and the skill sounds live outside a single record, so tests put them
 * into a known state before they look.
 */
#include <cmath>

#include "BattleFixture.h"
#include "data/CSystemSetting.h"
#include "model/SkillConsts.h"
#include "rt/System.h"
#include "support/ContentTables.h"

namespace {

class RecordsTest : public BattleTest {};

// Null and false are ignored without an event. Handing over the Duel that is already current still
// announces it, and the event carries that same object, not a copy.
TEST_F(RecordsTest, SetDataAnnouncesOnlyRealChanges) {
  CEngine::setData(CDataModuleDuel::NAME, nullptr);
  CEngine::setData(CDataModuleDuel::NAME, false);
  EXPECT_EQ(count("KDataDuel"), 0u);
  auto held = duel();
  rt::Value seen;
  gpu::EventListener l([&](gpu::Event& e) { seen = e.data(); });
  CEventBus::sharedBus()->addEventListener("KDataDuel", l);
  CEngine::setData(CDataModuleDuel::NAME, rt::Value(held));
  EXPECT_EQ(seen.as<Duel>(), held);
  auto other = std::make_shared<Duel>();
  CEngine::setData(CDataModuleDuel::NAME, rt::Value(other));
  EXPECT_EQ(duel(), other) << "a Duel becomes the current one itself";
  // The listener writes to the local seen, so it has to leave the shared bus before the test
  // returns.
  CEventBus::sharedBus()->removeEventListener("KDataDuel", l);
}

TEST_F(RecordsTest, BattleTypeIsMirroredIntoTheParameters) {
  BattleParams::params(nullptr);
  CEngine::setData(CDataModuleDuel::NAME, rt::JSON::parse(R"({"battleType": 3})"));
  EXPECT_EQ(rt::JSON::stringify(BattleParams::params()), R"({"battleType":3})");
  EXPECT_EQ(duel()->get("battleType"), rt::Value(3));
  // A function cannot come from JSON, so finding it later shows that the type was written into the
  // existing parameters and did not replace them.
  rt::Value withRetry =
      rt::Value::object({{"retry", rt::Value::function([](const rt::ValueList&) { return 1; })}});
  BattleParams::params(withRetry);
  CEngine::setData(CDataModuleDuel::NAME, rt::JSON::parse(R"({"battleType": 7})"));
  EXPECT_EQ(BattleParams::params()["battleType"], rt::Value(7));
  EXPECT_TRUE(BattleParams::params()["retry"].isFunction());
  EXPECT_EQ(CBattleConsts::Battle_Type()["GuideLevel"], rt::Value(7));
  EXPECT_EQ(CBattleConsts::Battle_Type().size(), 11u);
}

TEST_F(RecordsTest, BattleSpeedIsReadFromTheSettingsEachTime) {
  CEngine::enterDataModule("CSystemSetting");
  struct Case {
    rt::Value stored;
    double speed;
  } cases[] = {{1, 1}, {1.5, 1.5}, {2, 2}, {3, 1}, {"2", 1}};
  // Of these values, 3 and the text "2" fall back to 1, so text is not converted here. The module
  // is entered once for the whole loop, so a speed kept from the first read would fail at 1.5.
  for (const auto& c : cases) {
    rt::Value s = CEngine::getData("CSystemSetting");
    s.set("battleSpeed", c.stored);
    CEngine::setData("CSystemSetting", s);
    EXPECT_EQ(BattleParams::battleSpeed(), c.speed) << c.stored.toString();
  }
}

TEST_F(RecordsTest, DuelRefreshRebuildsPlayersAndDerivesTheSides) {
  holdDuel();
  auto d = duel();
  auto first = d->player1();
  EXPECT_EQ(first->life(), 0);
  // New player1 data builds a new Player on the same Duel, so a pointer taken earlier, like first,
  // goes on showing the old numbers.
  CEngine::setData(CDataModuleDuel::NAME, rt::JSON::parse(R"({"player1": {"life": 7}})"));
  EXPECT_NE(d->player1(), first);
  EXPECT_EQ(first->remainSoldierNum(), 10) << "the earlier player is left untouched";
  EXPECT_EQ(d->player1()->life(), 7);
  struct Case {
    rt::Value name;
    bool player1Mine;
  } cases[] = {{"player1", true}, {"player2", false}, {nullptr, false}, {"x", false}};
  // The exact name player1 is needed to make player1 mine; null and an unknown name give player2,
  // as player2 itself does.
  for (const auto& c : cases) {
    d->set("myPlayerName", c.name);
    EXPECT_EQ(d->myself(), c.player1Mine ? d->player1() : d->player2()) << c.name.toString();
    EXPECT_EQ(d->opponent(), c.player1Mine ? d->player2() : d->player1()) << c.name.toString();
    EXPECT_EQ(d->get("myself").as<Player>(), d->myself());
  }
  EXPECT_TRUE(rt::Value(d).as<Duel>() != nullptr);
  EXPECT_EQ(rt::findClass("vuxt.game.ui.battle.object.Duel"), &Duel::cls());
  d->set("currentRound", "2");
  EXPECT_EQ(d->currentRound(), 2);
  d->set("roundList", 5);
  EXPECT_TRUE(d->roundList().isArray());
}

TEST_F(RecordsTest, ServerTimeOffsetIsNaNUntilSetThenFollowsTheWallClock) {
  // With the clock fixed at 1000000, a server time of 1000250 gives an offset of 1000250 - 1000000
  // = 250.
  rt::setWallClock([] { return 1000000.0; });
  auto d = std::make_shared<Duel>();
  EXPECT_TRUE(std::isnan(d->serverTimeOffset()));
  d->setServerTime(1000250);
  EXPECT_EQ(d->serverTimeOffset(), 250);
  d->set("serverTimeOffset", 5);
  EXPECT_EQ(d->serverTimeOffset(), 250) << "read-only";
  rt::setWallClock(nullptr);
}

// Values below the floor are raised: life -5 and soldiers -1 become 0, level 0 becomes 1. A null
// card keeps its place in the list, so the unknown card 9999 stays at index 2, though its x is not
// kept.
TEST_F(RecordsTest, PlayerSettersAndCardList) {
  auto p = std::make_shared<Player>();
  p->initWithData(
      rt::JSON::parse(R"({"life": -5, "remainSoldierNum": -1, "level": 0, "headpic": "", "nickname": null,
    "escape": true, "cardList": [{"cardid": 10011, "power": "12"}, null, {"cardid": 9999, "x": 1}]})"));
  EXPECT_EQ(p->life(), 0);
  EXPECT_EQ(p->remainSoldierNum(), 0);
  EXPECT_EQ(p->level(), 1);
  EXPECT_EQ(p->headpic(), "card_head_1021.png");
  EXPECT_EQ(p->nickname(), "");
  EXPECT_TRUE(p->get("escape").truthy());
  ASSERT_EQ(p->cardList().size(), 3u);
  EXPECT_EQ(p->cardAt(0)->power(), 12);
  EXPECT_EQ(p->cardAt(0)->get("cardid"), rt::Value(10011));
  EXPECT_EQ(p->cardAt(1), nullptr);
  auto unknown = p->cardAt(2);
  ASSERT_NE(unknown, nullptr) << "an unknown card is still stored";
  EXPECT_TRUE(unknown->keys().empty());
  EXPECT_EQ(unknown->power(), 0);
  EXPECT_FALSE(unknown->used());
  EXPECT_EQ(p->cardAt(7), nullptr);
  EXPECT_EQ(p->cardAt(-1), nullptr);
}

TEST_F(RecordsTest, ACardListThatIsNoListOrTooLongIsRefused) {
  auto p = std::make_shared<Player>();
  p->initWithData(rt::JSON::parse(R"({"cardList": 3})"));
  EXPECT_TRUE(p->cardList().isNull());
  rt::Value many = rt::Value::array();
  // Seventeen cards get the whole list refused, not cut short: even cardAt(0) gives null.
  for (int i = 0; i < 17; ++i) many.push(rt::Value::object({{"cardid", 2001}}));
  p->initWithData(rt::Value::object({{"cardList", many}}));
  EXPECT_TRUE(p->cardList().isNull());
  EXPECT_EQ(p->cardAt(0), nullptr);
}

// INIT is the turn of the player named first, ONECHOOSED that of the other one; in the remaining
// states nobody is on turn. With player2 first and ONECHOOSED, for example, player1 is due, who is
// me in this table.
TEST_F(RecordsTest, TurnsFollowStateAndFirstPlayerAlone) {
  struct Case {
    int state;
    const char* first;
    bool mine, oppo;
  } cases[] = {{Round::INIT, "player1", true, false},
               {Round::INIT, "player2", false, true},
               {Round::ONECHOOSED, "player1", false, true},
               {Round::ONECHOOSED, "player2", true, false},
               {Round::TOWCHOOSED, "player1", false, false},
               {Round::END, "player2", false, false},
               {0, "player1", false, false}};
  for (const auto& c : cases) {
    Round r;
    r.refreshWithData(
        rt::Value::object({{"state", c.state}, {"firstPlayerName", c.first}, {"myPlayerName", "player1"}}),
        nullptr);
    EXPECT_EQ(r.isMyTurn(), c.mine) << c.state << c.first;
    EXPECT_EQ(r.isOppoTurn(), c.oppo) << c.state << c.first;
  }
  EXPECT_EQ(Round::STATE_TABLE()["TOWCHOOSED"], rt::Value(3));
}

TEST_F(RecordsTest, RoundsMergeAtTheirNumberWithinBounds) {
  holdDuel();
  auto d = duel();
  // From an empty list, round 2 stretches it to 3 entries, with 0 and 1 left undefined. The text
  // "2" in the second call finds the same Round and merges into it.
  d->roundList(rt::Value::array());
  auto a = d->setRoundData(rt::JSON::parse(R"({"roundNum": 2, "state": 1, "result": {"x": 1}})"));
  auto b = d->setRoundData(rt::JSON::parse(R"({"roundNum": "2", "state": 2,
      "player2Choose": {"cardIndex": 5, "soldierNum": "4"}, "player1Choose": {"cardIndex": 1}})"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(d->roundList().size(), 3u);
  EXPECT_TRUE(d->roundList()[0].isUndefined());
  EXPECT_EQ(b->state(), 2);
  EXPECT_EQ(rt::JSON::stringify(b->result()), R"({"x":1})") << "keys not repeated keep their values";
  EXPECT_EQ(b->player2Choose()->cardIndex(), 5);
  EXPECT_EQ(b->player2Choose()->card(), nullptr);
  EXPECT_EQ(b->player2Choose()->soldierNum(), 4);
  EXPECT_EQ(b->player1Choose()->card(), d->player1()->cardAt(1));
  EXPECT_EQ(b->myChoose(), b->player2Choose()) << "myPlayerName null: player2's choice";
  // Round 0 lies inside the list but was not filled, 3 is past its end and -1 before its start;
  // these three give null.
  struct Case {
    int current;
    bool found;
  } cases[] = {{2, true}, {3, false}, {-1, false}, {0, false}};
  for (const auto& c : cases) {
    d->currentRound(c.current);
    EXPECT_EQ(d->getCurrentRound() != nullptr, c.found) << c.current;
  }
  for (const char* bad : {R"({"roundNum": 64})", R"({"roundNum": -1})"}) {
    EXPECT_EQ(d->setRoundData(rt::JSON::parse(bad)), nullptr) << bad;
  }
  EXPECT_EQ(d->roundList().size(), 3u);
  // An entry that is no Round is replaced by a new one instead of being merged into, and
  // operations given as 4 still reads as an array.
  d->roundList().setAt(1, "not a round");
  auto fresh = d->setRoundData(rt::JSON::parse(R"({"roundNum": 1, "operations": 4})"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->operations().isArray());
  EXPECT_EQ(d->roundList()[1].as<Round>(), fresh);
  EXPECT_THROW(d->setRoundData(nullptr), rt::Error);
}

TEST_F(RecordsTest, SkillConstantsAndSounds) {
  loadContentTable("skillanim");
  const rt::Value& t = SkillConsts::SkillTriggerAnimType();
  EXPECT_EQ(t.size(), 24u);
  EXPECT_EQ(t["Copy"], rt::Value(16));
  EXPECT_EQ(t["CopyPersonal"], rt::Value(16));
  EXPECT_EQ(SkillConsts::SkillResolveAnimType()["AddExp"], rt::Value(4));
  EXPECT_EQ(SkillConsts::ContEffectAnimType()["SubLife"], rt::Value(2));
  struct Case {
    const char* id;
    rt::Value sound;
  } cases[] = {{"16", "s_skill_copy"},
               {"24", "s_skill_sublife"},
               {"37", "s_skill_attackcard"},
               {"5", nullptr},
               {"40", nullptr}};
  for (const auto& c : cases) EXPECT_EQ(BattleManager::getSkillSoundName(c.id), c.sound) << c.id;
  CEngine::assetManager()->addObject("skillanim", rt::JSON::parse(R"([{"animid": 5, "sound": "late"}])"));
  EXPECT_EQ(BattleManager::getSkillSoundName("5"), rt::Value(nullptr)) << "built once for the run";
}

TEST_F(RecordsTest, ASkillTableThatIsNoListAnswersNullForTheRun) {
  CEngine::assetManager()->addObject("skillanim", rt::JSON::parse(R"({"animid": 16})"));
  // This first lookup settles the answers. The good table loaded next is not read, so 16 has no
  // sound here although it gives s_skill_copy in the test above.
  EXPECT_EQ(BattleManager::getSkillSoundName("16"), rt::Value(nullptr));
  loadContentTable("skillanim");
  EXPECT_EQ(BattleManager::getSkillSoundName("16"), rt::Value(nullptr));
}

}  // namespace
