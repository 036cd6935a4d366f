/*
 * Drives the account record's module through CEngine by name, playing the server by hand: a test
 * enters the module, asks for data, answers the recorded request or sends a push, then compares
 * the stored record and the announced events as JSON text. The session, with its list of sent
 * requests, and the event log come from the fixture and carry over from step to step, so a test
 * clears the log before the part it checks. Replies need a request sent first, and late ones are
 * addressed by the request's id. The closing test works without a session and checks that two
 * records outlive a restart.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/DataManagers.h"
#include "kernel/CEventConsts.h"

namespace {

constexpr const char* kRoute = "main.userAccountHandler.getMyAccountAndEx";
constexpr const char* kPush = "onRemoteUserAccountChanged";

class UserInfoTest : public DataSessionTest {
 protected:
  void SetUp() override {
    DataSessionTest::SetUp();
    // Only watched events land in the log, so a test that checks another one has to watch it
    // itself, as the VIP test does. An entry reads as name, colon, data in JSON; an event with
    // null data ends in ":null".
    watch({"KDataUserInfo", "KDataUserInfoRemoteData", "KDataUserInfoGetRemoteError"});
  }
  // Enters the module and answers its first fetch with the full record {uid: 7, coin: 10, energy: 5}.
  void enterWithRecord() {
    CEngine::enterDataModule("CDataUserInfo");
    CEngine::getRemoteData("CDataUserInfo");
    // The fetch has to go out first, or there is no request to answer. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"accountInfo": {"uid": 7, "coin": 10, "energy": 5}})")));
    // Drops the events of the first fetch, so callers see just what their own steps announce.
    events.clear();
  }
  // The comparison is on text, so the order of the members counts as well as their values.
  std::string record() const { return rt::JSON::stringify(CEngine::getData("CDataUserInfo")); }
};

// Each row starts from the full record and delivers one body, either as a push or as the answer to
// a second fetch. A reply replaces the record: {uid: 7, energy: -3} loses coin and has its energy
// raised to 0. A push merges instead: energy -3 stays -3 and coin stays 10. A failed reply leaves
// the record as it was and announces just the error.
TEST_F(UserInfoTest, RepliesAndPushesFollowTheirRules) {
  struct Case {
    const char* what;
    bool push;
    const char* body;
    const char* record;
    std::vector<std::string> events;
  } cases[] = {
      {"a fetch raises energy to 0", false, R"({"accountInfo": {"uid": 7, "energy": -3}})", R"({"uid":7,"energy":0})",
       {R"(KDataUserInfo:{"uid":7,"energy":0})", R"(KDataUserInfoRemoteData:{"uid":7,"energy":0})"}},
      {"errcode 0 fails the reply", false, R"({"errcode": 0, "accountInfo": {"uid": 8}})",
       R"({"uid":7,"coin":10,"energy":5})", {"KDataUserInfoGetRemoteError:null"}},
      {"a client-side code fails it", false, R"({"errcode": 203})", R"({"uid":7,"coin":10,"energy":5})",
       {"KDataUserInfoGetRemoteError:null"}},
      {"a success without accountInfo fails", false, R"({"ok": 1})", R"({"uid":7,"coin":10,"energy":5})",
       {"KDataUserInfoGetRemoteError:null"}},
      {"accountInfo that is no object fails", false, R"({"accountInfo": 3})", R"({"uid":7,"coin":10,"energy":5})",
       {"KDataUserInfoGetRemoteError:null"}},
      {"a push changes only its members", true, R"({"accountInfo": {"coin": 50}})",
       R"({"uid":7,"coin":50,"energy":5})",
       {R"(KDataUserInfo:{"uid":7,"coin":50,"energy":5})", R"(KDataUserInfoRemoteData:{"uid":7,"coin":50,"energy":5})"}},
      {"a push keeps a negative energy", true, R"({"accountInfo": {"energy": -3}})",
       R"({"uid":7,"coin":10,"energy":-3})",
       {R"(KDataUserInfo:{"uid":7,"coin":10,"energy":-3})", R"(KDataUserInfoRemoteData:{"uid":7,"coin":10,"energy":-3})"}},
      {"a push without accountInfo still announces", true, R"({"other": 1})", R"({"uid":7,"coin":10,"energy":5})",
       {R"(KDataUserInfo:{"uid":7,"coin":10,"energy":5})", R"(KDataUserInfoRemoteData:{"uid":7,"coin":10,"energy":5})"}},
  };
  for (const auto& c : cases) {
    // Entering anew for each row, paired with the exit at its end, keeps one row's changes out of
    // the next.
    enterWithRecord();
    if (c.push) {
      session->push(kPush, rt::JSON::parse(c.body));
    } else {
      // The helper's request is already answered, so a reply row needs a new one.
      CEngine::getRemoteData("CDataUserInfo");
      ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.body)));
    }
    EXPECT_EQ(record(), c.record) << c.what;
    EXPECT_EQ(events, c.events) << c.what;
    CEngine::exitDataModule("CDataUserInfo");
    events.clear();
  }
  // Malformed bodies such as an accountInfo of 3 must end in the error event, not in an error
  // nobody catches.
  EXPECT_TRUE(uncaught.empty());
}

// The call returns the record held at that moment and does not wait for the server; here the
// second request is still open when the answer is read.
TEST_F(UserInfoTest, GetRemoteDataAnswersTheOldRecordAtOnce) {
  enterWithRecord();
  rt::Value answer = CEngine::getRemoteData("CDataUserInfo");
  EXPECT_EQ(rt::JSON::stringify(answer), R"({"uid":7,"coin":10,"energy":5})");
  // Callers get the live object, not a copy.
  EXPECT_TRUE(answer.sameReference(CEngine::getData("CDataUserInfo")));
  EXPECT_EQ(rt::JSON::stringify(sentTo(kRoute).back().msg), "{}");
}

// The push arrives while the first fetch is still open. Merging coin 1 into an empty record would
// leave a partial one without uid, so the push must neither change the record nor announce
// anything; the reply then fills it whole.
TEST_F(UserInfoTest, APushBeforeTheFirstFullRecordIsDropped) {
  CEngine::enterDataModule("CDataUserInfo");
  CEngine::getRemoteData("CDataUserInfo");
  session->push(kPush, rt::JSON::parse(R"({"accountInfo": {"coin": 1}})"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(record(), "{}");
  session->replyLast(rt::JSON::parse(R"({"accountInfo": {"uid": 7, "coin": 3, "energy": 1}})"));
  EXPECT_EQ(record(), R"({"uid":7,"coin":3,"energy":1})");
}

TEST_F(UserInfoTest, AfterLeavingNothingReachesTheModuleAndTheNextEntryStartsEmpty) {
  enterWithRecord();
  CEngine::getRemoteData("CDataUserInfo");
  // Kept before leaving, so that the late answer can go to exactly this request.
  int inFlight = session->sent.back().id;
  CEngine::exitDataModule("CDataUserInfo");
  EXPECT_TRUE(CEngine::getData("CDataUserInfo").isNull());
  session->push(kPush, rt::JSON::parse(R"({"accountInfo": {"coin": 99}})"));
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer, false);
  session->reply(inFlight, rt::JSON::parse(R"({"accountInfo": {"uid": 7, "coin": 99}})"));
  EXPECT_TRUE(events.empty());
  // The helper's fetch and the one left open make two; the reconnection after leaving must add
  // none.
  EXPECT_EQ(sentTo(kRoute).size(), 2u);
  EXPECT_TRUE(CEngine::getData("CDataUserInfo").isNull());
  CEngine::enterDataModule("CDataUserInfo");
  // Out of the module the record is null, while a new entry begins with an empty object, not with
  // the old coin count.
  EXPECT_EQ(record(), "{}");
}

// The module is entered again when the old answer arrives, so being entered is not enough to
// accept a reply: it must belong to the present entry. Otherwise one player's record could show up
// for the next.
TEST_F(UserInfoTest, AReplyOfThePreviousEntryDoesNotFillTheNextOne) {
  enterWithRecord();
  CEngine::getRemoteData("CDataUserInfo");
  int old = session->sent.back().id;
  CEngine::exitDataModule("CDataUserInfo");
  CEngine::enterDataModule("CDataUserInfo");
  session->reply(old, rt::JSON::parse(R"({"accountInfo": {"uid": 1, "nickname": "previous player"}})"));
  EXPECT_EQ(record(), "{}");
  EXPECT_TRUE(events.empty());
}

TEST_F(UserInfoTest, EnteredTwiceAndLeftOnceNothingListens) {
  CEngine::enterDataModule("CDataUserInfo");
  // The helper enters a second time without an exit between, and the single exit below must undo
  // both entries.
  enterWithRecord();
  CEngine::exitDataModule("CDataUserInfo");
  CEngine::enterDataModule("CDataUserInfo");  // a new entry: only its own listeners
  CEngine::exitDataModule("CDataUserInfo");
  // Compared before and after, so the test does not depend on how many requests the entries sent.
  size_t asked = sentTo(kRoute).size();
  session->push(kPush, rt::JSON::parse(R"({"accountInfo": {"coin": 99}})"));
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer, false);
  EXPECT_EQ(sentTo(kRoute).size(), asked);
  EXPECT_TRUE(events.empty());
}

TEST_F(UserInfoTest, AReconnectionFetchesTheWholeRecordAgain) {
  enterWithRecord();
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer, false);
  // One request from the helper and one from the reconnection. Without the second, the reply below
  // would have nothing new to answer.
  ASSERT_EQ(sentTo(kRoute).size(), 2u);
  session->replyLast(rt::JSON::parse(R"({"accountInfo": {"uid": 7, "coin": 11, "energy": 5}})"));
  EXPECT_EQ(record(), R"({"uid":7,"coin":11,"energy":5})");
}

TEST_F(UserInfoTest, ServerRecordsReachTheLogAtDebugLevelOnly) {
  enterWithRecord();
  // The nickname occurs nowhere else in the test, so a log line holding it comes from this push.
  session->push(kPush, rt::JSON::parse(R"({"accountInfo": {"nickname": "secret-name"}})"));
  for (const auto& line : lines) {
    if (line.find("secret-name") != std::string::npos) {
      EXPECT_NE(line.find("[DEBUG]"), std::string::npos) << line;
    }
  }
}

TEST_F(UserInfoTest, SetDataIgnoresNullUndefinedAndFalseOnTheAccountAndVipRecords) {
  CEngine::enterDataModule("CDataUserInfo");
  CEngine::enterDataModule("CDataUserVipInfo");
  watch({"KDataVipInfo"});
  for (const char* name : {"CDataUserInfo", "CDataUserVipInfo"})
    for (const rt::Value& v : {rt::Value(nullptr), rt::Value(), rt::Value(false)}) CEngine::setData(name, v);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(record(), "{}");
  CEngine::setData("CDataUserVipInfo", rt::JSON::parse(R"({"viplevel": "2"})"));
  EXPECT_EQ(events, std::vector<std::string>{R"(KDataVipInfo:{"viplevel":"2"})"});
  CEngine::exitDataModule("CDataUserVipInfo");
  EXPECT_TRUE(CEngine::getData("CDataUserVipInfo").isNull());
}

// Needs no server session, as these records are set locally and read back from storage.
class StoredRecordTest : public DataTest {};

TEST_F(StoredRecordTest, LoginLevelAndWorldCupAlwaysStoreSaveAndSendAndSurviveARestart) {
  CEngine::enterDataModule("CDataLoginLevel");
  CEngine::enterDataModule("CDataWorldCup");
  EXPECT_EQ(LevelDataManager::getLoginLevel(), 0);
  std::vector<std::string> sent;
  // One listener serves both events, so the list also shows their order across the two modules.
  gpu::EventListener l([&](gpu::Event& e) { sent.push_back(e.type() + ":" + rt::JSON::stringify(e.data())); });
  CEventBus::sharedBus()->addEventListener("KDataLoginLevel", l);
  CEventBus::sharedBus()->addEventListener("KDataWorldCup", l);
  LevelDataManager::setLoginLevel(12);
  // The record keeps level 12, so the same event goes out a second time.
  LevelDataManager::setLoginLevel(0);  // changes nothing, still hands the record back
  CEngine::setData("CDataWorldCup", rt::JSON::parse(R"({"team": 3})"));
  CEngine::setData("CDataWorldCup", nullptr);  // no emptiness test
  // Replaces the null just stored, which leaves a value to look for after the restart.
  CEngine::setData("CDataWorldCup", rt::JSON::parse(R"({"team": 4})"));
  EXPECT_EQ(sent, (std::vector<std::string>{R"(KDataLoginLevel:{"userLevel":12})", R"(KDataLoginLevel:{"userLevel":12})",
                                            R"(KDataWorldCup:{"team":3})", "KDataWorldCup:null",
                                            R"(KDataWorldCup:{"team":4})"}));
  restart();
  CEngine::enterDataModule("CDataLoginLevel");
  CEngine::enterDataModule("CDataWorldCup");
  // Finding 12 shows that the later call with 0 did not overwrite the saved level.
  EXPECT_EQ(LevelDataManager::getLoginLevel(), 12);
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataWorldCup")), R"({"team":4})");
}

}  // namespace
