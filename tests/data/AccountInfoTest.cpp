// The typed account record: fixed fields with their conversions, extras by name, partial updates.
#include <gtest/gtest.h>

#include <cmath>

#include "data/CAccountInfo.h"
#include "rt/Json.h"

namespace {

CAccountInfo filled(const char* json) {
  CAccountInfo a;
  a.initWithData(rt::JSON::parse(json));
  return a;
}

TEST(AccountInfoTest, AFreshRecordIsUnset) {
  CAccountInfo a;
  EXPECT_TRUE(a.uid().isNull());
  // Numeric fields use NaN for "not set", so a real 0 stays distinguishable; the unsigned fields
  // cannot hold NaN and start at 0.
  EXPECT_TRUE(std::isnan(a.coin()));
  EXPECT_TRUE(std::isnan(a.level()));
  EXPECT_TRUE(std::isnan(a.gender()));
  EXPECT_EQ(a.actionLeft(), 0u);
  EXPECT_EQ(a.expPool(), 0u);
  EXPECT_EQ(a.favoritecard(), 0u);
  EXPECT_TRUE(a.nickname().isNull());
  EXPECT_TRUE(a.extra("ladderBadge").isUndefined());
}

TEST(AccountInfoTest, FieldsTakeTheirConversions) {
  // Empty text and null become 0, true becomes 1, and text that is no number becomes NaN. Text
  // fields turn numbers and booleans into their written form.
  auto a = filled(R"({"uid": 1024, "coin": "12.5", "diamond": "", "level": true, "exp": [1], "battlewin": null,
                      "battletotal": "x", "titleid": 0, "actionleft": -1, "nickname": 3.5, "gender": false,
                      "headpic": "card_head_1011.png", "signature": true, "expPool": 4294967297.7,
                      "favoritecard": "31"})");
  EXPECT_EQ(a.uid().asString(), "1024");
  EXPECT_EQ(a.coin(), 12.5);
  EXPECT_EQ(a.diamond(), 0);
  EXPECT_EQ(a.level(), 1);
  EXPECT_TRUE(std::isnan(a.exp()));  // arrays and objects are no numbers
  EXPECT_EQ(a.battlewin(), 0);
  EXPECT_TRUE(std::isnan(a.battletotal()));
  EXPECT_EQ("TITLE_" + rt::Value(a.titleid()).toString(), "TITLE_0");
  // Unsigned fields wrap at 32 bits: -1 becomes 4294967295, and 4294967297.7 loses its fraction
  // and then 2^32, which leaves 1.
  EXPECT_EQ(a.actionLeft(), 4294967295u);
  EXPECT_EQ(a.nickname().asString(), "3.5");
  EXPECT_EQ(a.gender(), 0);
  EXPECT_EQ(a.headpic().asString(), "card_head_1011.png");
  EXPECT_EQ(a.signature().asString(), "true");
  EXPECT_EQ(a.expPool(), 1u);
  EXPECT_EQ(a.favoritecard(), 31u);
  EXPECT_EQ(a.extraCount(), 0u);
  EXPECT_EQ(filled(R"({"favoritecard": -1})").favoritecard(), 4294967295u);
  EXPECT_EQ(filled(R"({"expPool": "abc"})").expPool(), 0u);
  // "actionleft" above and "actionLeft" here fill the same field. That is particular to this key:
  // "exppool" does not reach expPool.
  EXPECT_EQ(filled(R"({"actionLeft": 7})").actionLeft(), 7u);
}

TEST(AccountInfoTest, OtherKeysAreKeptByNameAndUpdatesArePartial) {
  auto a = filled(R"({"uid": "u1", "coin": 10, "level": 4, "ladderBadge": 3, "exppool": 9, "pic": {"a": 1}})");
  EXPECT_EQ(a.extra("ladderBadge").toNumber(), 3);
  EXPECT_EQ(a.extra("exppool").toNumber(), 9);  // a case variant is only an extra
  EXPECT_EQ(a.expPool(), 0u);
  EXPECT_EQ(rt::JSON::stringify(a.extra("pic")), R"({"a":1})");
  EXPECT_TRUE(filled(R"({"coin": 1})").extra("ladderBadge").isUndefined());
  EXPECT_TRUE(std::isnan(filled(R"({"coin": 1})").level()));

  // A second call overwrites just the keys it brings, so level and uid keep their values.
  a.initWithData(rt::JSON::parse(R"({"coin": 5})"));
  EXPECT_EQ(a.coin(), 5);
  EXPECT_EQ(a.level(), 4);
  EXPECT_EQ(a.uid().asString(), "u1");
  // Null, an empty object and an array bring no named keys and must leave the record as it was.
  a.initWithData(nullptr);
  a.initWithData(rt::JSON::parse("{}"));
  a.initWithData(rt::JSON::parse("[1,2]"));
  EXPECT_EQ(a.coin(), 5);
  a.coin(99);
  EXPECT_EQ(a.coin(), 99);
}

}  // namespace
