/*
 * Feeds records, replies and pushes to the dig, ladder, board and shop-tip data over a scripted
 * session and a hand-moved clock, then checks what gets announced and what stays stored. The dig
 * tests share one path: the module is entered in SetUp, a record is set, time is advanced, and the
 * events collected in a list are compared with the expected times. The ladder, board and shop-tip
 * tests look at the stored value after a push, a set or a reply.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/CDataDigInfo.h"

namespace {

class DigTest : public DataSessionTest {
 protected:
  void SetUp() override {
    DataSessionTest::SetUp();
    CEngine::enterDataModule("CDataDigInfo");
    listeners.emplace_back([this](gpu::Event& e) {
      // The expected lists count from 0, so they rely on the clock standing at 0 when the test
      // body starts.
      dug.push_back({clock->now(), e.data()["remaintime"].toNumber()});
    });
    CEventBus::sharedBus()->addEventListener("KDataDigInfo", listeners.back());
  }
  static rt::Value dig(int status, int remaintime) {
    return rt::Value::object({{"status", status}, {"remaintime", remaintime}, {"digid", 4}});
  }
  struct Sent {
    double at, remaintime;
    bool operator==(const Sent& o) const { return at == o.at && remaintime == o.remaintime; }
  };
  std::vector<Sent> dug;
};

TEST_F(DigTest, ARunningDigAnnouncesItsEndWhenItsTimeIsUp) {
  CEngine::setData("CDataDigInfo", dig(1, 5000));
  // One unit short of the 5000 set, so the list holds just the event of the set itself; the next
  // unit brings the end, announced with remaintime 0.
  advance(4999);
  EXPECT_EQ(dug, (std::vector<Sent>{{0, 5000}}));
  advance(1);
  EXPECT_EQ(dug, (std::vector<Sent>{{0, 5000}, {5000, 0}}));
  // The end is an announcement and leaves the stored status at 1.
  EXPECT_EQ(CEngine::getData("CDataDigInfo")["status"], rt::Value(1));
  advance(60000);
  EXPECT_EQ(dug.size(), 2u);
}

TEST_F(DigTest, EverySetReplacesThePendingEnd) {
  CEngine::setData("CDataDigInfo", dig(1, 5000));
  advance(1000);
  CEngine::setData("CDataDigInfo", dig(1, 5000));
  // The first set would end at 5000, the second, made at 1000, at 6000. The clock now reaches
  // 11000, so an end left over from the first set would show up as a fourth event.
  advance(10000);
  EXPECT_EQ(dug, (std::vector<Sent>{{0, 5000}, {1000, 5000}, {6000, 0}}));
}

TEST_F(DigTest, NoEndIsArmedUnlessADigIsRunning) {
  // Each of these records is announced once, yet none arms an end: the first has no time left, the
  // second has status 0, the third has neither field.
  for (const rt::Value& d : {dig(1, 0), dig(0, 5000), rt::Value(rt::Value::object())}) CEngine::setData("CDataDigInfo", d);
  // Values that are no record are not announced at all, which keeps the count at 3.
  for (const rt::Value& v : {rt::Value(nullptr), rt::Value(), rt::Value(false)}) CEngine::setData("CDataDigInfo", v);
  advance(10000);
  EXPECT_EQ(dug.size(), 3u);
  EXPECT_TRUE(DigManager::isDigging(dig(1, 1)));
  EXPECT_FALSE(DigManager::isDigging(nullptr));
}

TEST_F(DigTest, LeavingMidDigIsSilent) {
  CEngine::setData("CDataDigInfo", dig(1, 5000));
  // The pending end has to go with the module; otherwise it would fire at 5000 and add a second
  // event.
  CEngine::exitDataModule("CDataDigInfo");
  advance(10000);
  EXPECT_EQ(dug.size(), 1u);
  EXPECT_TRUE(uncaught.empty());
  EXPECT_TRUE(CEngine::getData("CDataDigInfo").isNull());
}

TEST_F(DigTest, TheDigRequestSetsItsRecordUnlessItFailedOrBelongsToAnEarlierEntry) {
  rt::Value before = CEngine::getRemoteData("CDataDigInfo");
  EXPECT_EQ(rt::JSON::stringify(before), "{}");
  // The errcode wins over the digInfo that comes with it, so nothing is set or announced.
  session->replyLast(rt::JSON::parse(R"({"errcode": 1, "digInfo": {"status": 1}})"));
  EXPECT_TRUE(dug.empty());
  CEngine::getRemoteData("CDataDigInfo");
  session->replyLast(rt::JSON::parse(R"({"digInfo": {"status": 1, "remaintime": 2000}})"));
  EXPECT_EQ(dug.size(), 1u);
  CEngine::getRemoteData("CDataDigInfo");
  // The request is remembered by its id, since after leaving and entering again the reply must
  // still go to this older request.
  int old = session->sent.back().id;
  CEngine::exitDataModule("CDataDigInfo");
  CEngine::enterDataModule("CDataDigInfo");
  session->reply(old, rt::JSON::parse(R"({"digInfo": {"status": 1, "remaintime": 2000}})"));
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataDigInfo")), "{}");
}

class LadderAndBoardTest : public DataSessionTest {};

TEST_F(LadderAndBoardTest, LadderPushesMergeOnlyWhileTheHallIsOpen) {
  watch({"KDataLadderMyScore"});
  CEngine::enterDataModule("CDataLadderMyScore");
  CEngine::setData("CDataLadderMyScore", rt::JSON::parse(R"({"score": 1000, "rank": 5})"));
  session->push("hall.ladderIntroChange", rt::JSON::parse(R"({"score": 1200})"));
  EXPECT_EQ(events.back(), R"(KDataLadderMyScore:{"score":1200,"rank":5})");
  CEngine::exitDataModule("CDataLadderMyScore");
  // The count is taken after leaving, so an event raised by the exit itself would not spoil the
  // comparison.
  size_t n = events.size();
  session->push("hall.ladderIntroChange", rt::JSON::parse(R"({"score": 1})"));
  EXPECT_EQ(events.size(), n);
  CEngine::enterDataModule("CDataLadderMyScore");
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataLadderMyScore")), "{}");
}

TEST_F(LadderAndBoardTest, ABoardReplyReplacesTheFlagsWhole) {
  CEngine::enterDataModule("CDataBoard");
  CEngine::setData("CDataBoard", rt::JSON::parse(R"({"hasNewActivity": true, "hasNewMission": false})"));
  CEngine::setData("CDataBoard", rt::JSON::parse(R"({"hasNewMission": true})"));
  // A null is ignored and leaves the flags of the reply before it.
  CEngine::setData("CDataBoard", nullptr);
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CDataBoard")), R"({"hasNewMission":true})");
  EXPECT_TRUE(CEngine::getData("CDataBoard")["hasNewActivity"].isUndefined());
}

TEST_F(LadderAndBoardTest, ShopTipsKeepTheLastReplyWithoutErrcode) {
  EXPECT_TRUE(ShopMainMenuTip::data().isNull());
  EXPECT_TRUE(ShopMainMenuTip::storeReply(rt::JSON::parse(R"({"payback": 1, "discount": 0, "czfl": 1})")));
  // The mere presence of errcode rejects a reply, even with the value 0; if this one were stored,
  // payback would turn from 1 to 0.
  EXPECT_FALSE(ShopMainMenuTip::storeReply(rt::JSON::parse(R"({"errcode": 0, "payback": 0})")));
  EXPECT_FALSE(ShopMainMenuTip::storeReply(nullptr));
  EXPECT_EQ(ShopMainMenuTip::data()["payback"], rt::Value(1));
}

}  // namespace
