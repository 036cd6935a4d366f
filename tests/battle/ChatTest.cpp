// The table's chat and tip data: pushes by duel id, voices by gender and phrase, profile taps by uid,
// rule-tip frames by level.
#include <string>

#include "BattleFixture.h"
#include "views/BattleChat.h"

// Runs tables of server values through the battlechat functions and compares each answer with the
// one written beside it. The values come as numbers, text or nothing, so the tables also fix how
// loosely typed input is read. Just the push test needs a held duel; the others call the functions
// without one.
class ChatTest : public BattleTest {};

TEST_F(ChatTest, PushesForAnotherDuelAreDropped) {
  struct Case {
    rt::Value pushed, current;
    bool shown;
  } cases[] = {{"d1", "d1", true},          {"d2", "d1", false},       {rt::Value(), "d1", true},
               {"d2", rt::Value(), true},    {rt::Value(), rt::Value(), true}, {"", "d1", true},
               {7, "7", true}};
  holdDuel();
  // A push is dropped when both ids are present and differ. A missing or empty pushed id passes,
  // as does a duel without an id, and the number 7 matches the text "7".
  for (const auto& c : cases) {
    duel()->duelid(c.current);
    rt::Value push = rt::Value::object({{"playerName", "player2"}, {"text", "hi"}, {"chatid", 1}});
    if (!c.pushed.isUndefined()) push.set("duelid", c.pushed);
    EXPECT_EQ(battlechat::accepts(push, duel()), c.shown)
        << rt::JSON::stringify(c.pushed) << " " << rt::JSON::stringify(c.current);
  }
  EXPECT_TRUE(battlechat::accepts(rt::Value::object({{"duelid", "d9"}}), nullptr));
}

TEST_F(ChatTest, VoicesFollowGenderAndOnlyPhrasesOneToSix) {
  struct Case {
    rt::Value gender, chatid;
    const char* voice;
  } cases[] = {{0, 3, "chat_nan_3"},        {1, 3, "chat_nv_3"},  {rt::Value(), 3, "chat_nv_3"},
               {"0", 6, "chat_nan_6"},      {0, "2", "chat_nan_2"}, {0, 9, ""},
               {0, "../x", ""},             {0, 0, ""},           {0, 2.5, ""},
               {0, rt::Value(), ""}};
  // Gender 0, also as text, picks the nan voice; 1 and a missing gender pick nv. A phrase of 0, 9
  // or 2.5 gives an empty name.
  for (const auto& c : cases)
    EXPECT_EQ(battlechat::voice(c.gender, c.chatid), c.voice)
        << rt::JSON::stringify(c.gender) << " " << rt::JSON::stringify(c.chatid);
  // Depends on the "../x" row above having run.
  EXPECT_TRUE(logged("battle chat: phrase ../x has no voice"));
  EXPECT_EQ(battlechat::text(rt::Value::object({{"text", "<b>x</b>"}})), "<b>x</b>") << "kept as plain text";
  EXPECT_EQ(battlechat::text(rt::Value::object({{"text", 12}})), "12");
  EXPECT_EQ(battlechat::text(rt::Value::object()), "");
}

TEST_F(ChatTest, OnlyRealPlayersHaveAProfile) {
  struct Case {
    rt::Value uid;
    bool profile;
  } cases[] = {{0, false}, {10000, false}, {"10000", false}, {12, true}, {"12", true}, {rt::Value(), false},
               {"x", false}, {1e20, false}};
  // The raw value goes through uid() first, so 12 and "12" get the same answer.
  for (const auto& c : cases)
    EXPECT_EQ(battlechat::hasProfile(battlechat::uid(c.uid)), c.profile) << rt::JSON::stringify(c.uid);
}

TEST_F(ChatTest, RuleTipFramesByLevel) {
  using T = battlechat::RuleTip;
  struct Case {
    rt::Value level;
    int normal, first, later;
  } cases[] = {{"1-1-1", 14, 15, 17}, {"1-3-1", 27, 28, 30}, {"1-6-1", 48, 49, 51},
               {"1-7-1", 0, 0, 0},    {rt::Value(), 0, 0, 0}, {131, 0, 0, 0}};
  // Each known level has a base frame: "1-3-1" gives 27, then 28 (+1) for the first soldier round
  // and 30 (+3) for later ones. The number 131 is not read as a level and gives 0.
  for (const auto& c : cases) {
    EXPECT_EQ(battlechat::ruleTipFrame(c.level, T::Normal), c.normal) << rt::JSON::stringify(c.level);
    EXPECT_EQ(battlechat::ruleTipFrame(c.level, T::SoldierFirstRound), c.first) << rt::JSON::stringify(c.level);
    EXPECT_EQ(battlechat::ruleTipFrame(c.level, T::SoldierLaterRounds), c.later) << rt::JSON::stringify(c.level);
  }
}
