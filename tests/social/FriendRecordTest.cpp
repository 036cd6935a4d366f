/*
 * Checks how player data from the server becomes friend records, without a session or a module.
 * One test passes maps and arrays to the list converters and reads the uids back in order; the
 * other builds single records and compares defaults and derived values. The second needs the
 * language table loaded and initialised before it reads any text, and it drops the language
 * instance when done.
 */
#include <gtest/gtest.h>

#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "social/FriendItemBaseData.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"

namespace {
// Turns each uid into text, so 5 and "5" compare as equal. Every entry must be a record, because
// the result of the lookup is used unchecked.
std::vector<std::string> uids(const rt::Value& list) {
  std::vector<std::string> out;
  for (size_t i = 0; i < list.size(); ++i) out.push_back(FriendItemBaseData::of(list.at(i))->get("uid").toString());
  return out;
}
}  // namespace

class FriendRecordTest : public LogCaptureTest {};

TEST_F(FriendRecordTest, PlayerMapsBecomeRecordsInTheirOrder) {
  struct Case {
    const char* map;
    std::vector<std::string> uids;
  };
  // The key replaces a uid in the record, so "9" wins over 1, and the order 9, 3, 12 is not
  // sorted. Null gives an empty array, not null.
  const Case cases[] = {
      {R"({})", {}},
      {R"(null)", {}},
      {R"({"9": {"uid": 1, "nickname": "a"}, "3": {"nickname": "b"}, "12": {}})", {"9", "3", "12"}},
      // A recommendation reply: its meta keys are not players.
      {R"({"errcode": 0, "err_msg": "", "77": {"nickname": "c"}, "list": [1]})", {"77"}},
  };
  for (const auto& c : cases) {
    rt::Value list = FriendItemBaseData::changeObjToArr(rt::JSON::parse(c.map));
    ASSERT_TRUE(list.isArray()) << c.map;
    EXPECT_EQ(uids(list), c.uids) << c.map;
  }
  // Server arrays keep their own uids.
  EXPECT_EQ(uids(FriendItemBaseData::fromList(rt::JSON::parse(R"([{"uid": 5}, 3, {"uid": "6"}])"))),
            (std::vector<std::string>{"5", "6"}));
}

TEST_F(FriendRecordTest, DefaultsServerValuesAndDerivedValues) {
  loadContentTable("lang_cn");
  CToolLanguage::o()->init();
  struct Case {
    const char* server;
    bool giveYou;
    // Compared as JSON text, so a missing id reads null and a real one keeps its quotes.
    const char* myId;  // JSON
    bool giveFriend;
    int winRate;
    const char* signature;
  };
  // The rate is a rounded percentage: 3 of 7 is 42.86 and gives 43. A total of 0 gives 0 without
  // dividing, and "1" of "2" is read as numbers and gives 50. An empty signature gets the default
  // text, like a missing one.
  const Case cases[] = {
      {R"({})", false, "null", false, 0, "我很懒，什么都不想说～"},
      {R"({"giveYouHongBao": true, "myHongBaoId": "o-9", "battlewin": 3, "battletotal": 7, "signature": "hi"})",
       true, "\"o-9\"", false, 43, "hi"},
      {R"({"giveFriendHongBao": true, "battlewin": 3, "battletotal": 0, "signature": ""})", false, "null", true, 0,
       "我很懒，什么都不想说～"},
      {R"({"battlewin": "1", "battletotal": "2", "signature": 12})", false, "null", false, 50, "12"},
  };
  for (const auto& c : cases) {
    FriendItemBaseData r(rt::JSON::parse(c.server));
    EXPECT_EQ(r.get("giveYouHongBao").asBool(), c.giveYou) << c.server;
    EXPECT_EQ(rt::JSON::stringify(r.get("myHongBaoId")), c.myId) << c.server;
    EXPECT_EQ(r.get("giveFriendHongBao").asBool(), c.giveFriend) << c.server;
    EXPECT_EQ(r.battleWinRate(), c.winRate) << c.server;
    EXPECT_EQ(r.signatureTxt(), c.signature) << c.server;
  }
  FriendItemBaseData titled(rt::JSON::parse(R"({"titleid": 3})"));
  // The title is looked up under a key built from titleid, here 3.
  EXPECT_EQ(titled.titleName(), CToolLanguage::o()->getLanguageString("TITLE_3"));
  // Without this, two empty texts would pass as equal.
  EXPECT_FALSE(titled.titleName().empty());
  // Keeps the loaded texts from reaching tests that run later.
  CToolLanguage::resetInstance();
}
