/*
 * Puts reward boxes on the dialog queue one at a time and checks their texts, pictures and
 * closing. The tests run through tables of cases: popWithData queues a box, entered() turns the
 * loop until its panel is in place, the fields are read, and a tap takes the box away before the
 * next case. Callbacks made by record() write their tag into calls, which shows that the tap
 * reached the right box.
 */
#include <gtest/gtest.h>

#include "RewardFixture.h"
#include "rewards/RewardBoxBigCard.h"
#include "rewards/RewardBoxCard.h"
#include "rewards/RewardBoxPLevelupBig.h"
#include "rt/Json.h"

namespace {

using Strings = std::vector<std::string>;

class CardAndLevelBoxTest : public RewardTest {
 protected:
  void SetUp() override {
    RewardTest::SetUp();
    load({"msgbox.swf"});
  }
};

TEST_F(CardAndLevelBoxTest, ACardBoxShowsThePictureTheNameAndTheMessage) {
  struct Case {
    // Null and empty text differ: null picks the default sentence, which names the rarity when the
    // card has a row, while "" is shown as it is.
    rt::Value msg;
    uint32_t card;
    std::string text, name, picture;
  } cases[] = {
      {nullptr, 10051, "恭喜获得一张S卡牌", "火焰术士", "media/card_head_1005.png"},
      {"", 10051, "", "火焰术士", "media/card_head_1005.png"},
      {"你得到了", 10021, "你得到了", "狼骑兵", "media/card_head_1002.png"},
      // no row: no rarity, no picture, no name (logged)
      {nullptr, 999, "恭喜获得一张卡牌", "", ""},
  };
  for (const auto& c : cases) {
    RewardBoxCard::popWithData(c.msg, c.card, record("closed"));
    ASSERT_TRUE(entered());
    auto box = std::dynamic_pointer_cast<RewardBoxCard>(shown());
    ASSERT_TRUE(box) << c.card;
    EXPECT_EQ(field(*box, {"msg"})->text(), c.text) << c.card;
    EXPECT_EQ(box->nameField()->text(), c.name) << c.card;
    EXPECT_EQ(box->imgLoader()->source(), c.picture) << c.card;
    EXPECT_EQ(box->msgboxMC()->getChildByName("img")->scaleX(), 0.9);
    close();
  }
  EXPECT_EQ(calls, Strings(4, "closed"));
  EXPECT_TRUE(loggedWith("RewardBoxCard: no card 999"));
}

TEST_F(CardAndLevelBoxTest, TheLevelUpLineIsTheFirstRiseAboveZero) {
  struct Case {
    const char* what;
    // The line comes from the difference between the two rows: cost 30 - 28 gives 2 and wins over
    // the friends' rise of 1. Numbers held as text count too, so cost "28" after 28 is no rise and
    // map "3" after 1 opens 2 maps. A fall, such as 28 to 27, counts as no rise.
    const char* rows;  // levels 4 and 5
    int level;
    std::string line;
  } cases[] = {
      {"cost and friends rise: the cost line",
       R"([{"level": 4, "cost": 28, "friends": 24}, {"level": 5, "cost": 30, "friends": 25}])", 5,
       "统率上限提升2"},
      {"only friends",
       R"([{"level": 4, "cost": 28, "friends": 24}, {"level": 5, "cost": 28, "friends": 26}])", 5,
       "好友上限提升2"},
      {"only the map", R"([{"level": 4, "cost": 28, "map": 1}, {"level": 5, "cost": "28", "map": "3"}])", 5,
       "开放2张新地图"},
      {"none: the art's line", R"([{"level": 4, "cost": 28}, {"level": 5, "cost": 27}])", 5,
       "新的冒险正在等着你"},
      {"no row for the level: the art's line", R"([{"level": 4, "cost": 28}])", 5, "新的冒险正在等着你"},
  };
  player(rt::JSON::parse(R"({"level": 5, "nickname": "阿星", "headpic": "head/h1.png"})"));
  for (const auto& c : cases) {
    CEngine::assetManager()->addObject("playerLevelup", rt::JSON::parse(c.rows));
    RewardBoxPLevelupBig::popWithData(record(c.what));
    ASSERT_TRUE(entered());
    advance(300);
    auto box = shown();
    ASSERT_TRUE(std::dynamic_pointer_cast<RewardBoxPLevelupBig>(box)) << c.what;
    EXPECT_EQ(field(*box, {"panel", "info2"})->text(), c.line) << c.what;
    EXPECT_EQ(field(*box, {"panel", "info"})->text(), "恭喜你升级了！") << c.what;
    EXPECT_EQ(field(*box, {"panel", "level"})->text(), "Lv5");
    EXPECT_EQ(field(*box, {"panel", "prevLevel"})->text(), "Lv4");
    EXPECT_EQ(field(*box, {"panel", "mName"})->text(), "阿星");
    EXPECT_EQ(std::static_pointer_cast<RewardBoxPLevelupBig>(box)->avatar()->source(), "media/head/h1.png");
    // No loop turn lies between the tap and the check, so the callback has to run within the tap.
    tap();
    EXPECT_EQ(lastCall(), c.what);
  }
  EXPECT_TRUE(loggedWith("RewardBoxPLevelupBig: no row for level 5"));
}

TEST_F(CardAndLevelBoxTest, ATapWithin300MsOfTheEntryIsIgnored) {
  player(rt::JSON::parse(R"({"level": 2, "nickname": "n"})"));
  struct Case {
    const char* what;
    std::function<void()> pop;
  } cases[] = {
      {"level-up", [this] { RewardBoxPLevelupBig::popWithData(record("level-up")); }},
      {"big card", [this] { RewardBoxBigCard::popWithData(10021, record("big card")); }},
  };
  for (const auto& c : cases) {
    c.pop();
    ASSERT_TRUE(entered()) << c.what;
    // Taps at 0 and 299 ms leave the box up; the one at 300 ms closes it. With a rare card such as
    // 10051 in place of 10021, the share step would hold the callback back.
    tap();
    advance(299);
    tap();
    EXPECT_EQ(above(), 1) << c.what;
    advance(1);
    tap();
    EXPECT_EQ(above(), 0) << c.what;
    EXPECT_EQ(lastCall(), c.what);
  }
}

}  // namespace
