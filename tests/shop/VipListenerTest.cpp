// The VIP level between the status query, the VIP push and reconnections, and the re-query delay.
#include <string>
#include <vector>

#include "VipFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "shop/ShopModules.h"

namespace {

constexpr const char* kStatus = "main.vipHandler.isUserVip";

class VipListenerTest : public VipTest {
 protected:
  void SetUp() override {
    VipTest::SetUp();
    // The starting level is set before the watcher is attached, so it cannot end up in announced.
    level(0);
    watcher = gpu::EventListener([this](gpu::Event& e) { announced.push_back(rt::JSON::stringify(e.data().get("viplevel"))); });
    CEventBus::sharedBus()->addEventListener("KDataVipInfo", watcher);
  }
  void TearDown() override {
    // The listener's lambda captures this, so it must leave the shared bus before the fixture is
    // destroyed.
    CEventBus::sharedBus()->removeEventListener("KDataVipInfo", watcher);
    VipTest::TearDown();
  }
  // A running total for the whole test, so a step is checked by how far the count moved.
  size_t queries() const { return sentTo(kStatus).size(); }
  static void reconnect() { CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer); }

  gpu::EventListener watcher;
  std::vector<std::string> announced;
};

TEST_F(VipListenerTest, AnswersSetTheLevelAndOnlyStatus200ArmsTheNextQuery) {
  CEngine::enterModule("CModuleVipListener");
  ASSERT_EQ(queries(), 1u);
  ASSERT_TRUE(answer(kStatus, R"({"status": 200, "viplevel": 2, "deltaNext": 3600000})"));
  EXPECT_EQ(heldLevel(), 2);
  EXPECT_EQ(announced, std::vector<std::string>{"2"});
  advance(3600000 - 1);
  EXPECT_EQ(queries(), 1u);
  advance(1);
  ASSERT_EQ(queries(), 2u);
  // A reconnection asks at once; its 200 answer replaces the pending timer.
  ASSERT_TRUE(answer(kStatus, R"({"status": 200, "viplevel": 2, "deltaNext": 3600000})"));
  advance(1000000);
  reconnect();
  ASSERT_EQ(queries(), 3u);
  ASSERT_TRUE(answer(kStatus, R"({"status": 200, "viplevel": 3, "deltaNext": 3600000})"));
  // 1000000 + 2600000 = 3600000 ms is when the second answer's timer would have fired. The third
  // answer's timer still needs another 1000000 ms, which the next step supplies.
  advance(2600000);
  EXPECT_EQ(queries(), 3u) << "the earlier timer was cancelled";
  advance(1000000);
  EXPECT_EQ(queries(), 4u);
  // Status -1 sets 0 and arms nothing; an errcode changes nothing.
  ASSERT_TRUE(answer(kStatus, R"({"status": -1})"));
  EXPECT_EQ(heldLevel(), 0);
  advance(3600000 * 3.0);
  EXPECT_EQ(queries(), 4u);
  reconnect();
  ASSERT_TRUE(answer(kStatus, R"({"status": 200, "viplevel": 1, "deltaNext": 3600000})"));
  // This sixth query gets the errcode answer, so the timer from the fifth answer stays armed. It
  // fires once within the three delays, and its own query goes unanswered, which keeps the total
  // at 7.
  reconnect();
  ASSERT_TRUE(answer(kStatus, R"({"errcode": 203})"));
  EXPECT_EQ(heldLevel(), 1);
  EXPECT_EQ(queries(), 6u);
  advance(3600000 * 3.0);
  EXPECT_EQ(queries(), 7u) << "only the last 200 answer's timer runs";
}

TEST_F(VipListenerTest, PushesApplyWhileEnteredAndReconnectionsQueryAfterExit) {
  CEngine::enterModule("CModuleVipListener");
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": 200, "viplevel": 3})"));
  EXPECT_EQ(heldLevel(), 3);
  // The entry query is left unanswered, so a second query within this hour would have to come from
  // a timer set by the push.
  advance(3600000);
  EXPECT_EQ(queries(), 1u) << "a push arms nothing";
  // Status -1 wins over the viplevel in the same push, so the level becomes 0 and not 3.
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": -1, "viplevel": 3})"));
  EXPECT_EQ(heldLevel(), 0);
  CEngine::exitModule("CModuleVipListener");
  session->push("onUserBuyVipSuccess", rt::JSON::parse(R"({"status": 200, "viplevel": 2})"));
  EXPECT_EQ(heldLevel(), 0);
  reconnect();
  EXPECT_EQ(queries(), 2u);
  EXPECT_EQ(announced, (std::vector<std::string>{"3", "0"}));
}

TEST_F(VipListenerTest, AShortOrMissingDelayWaitsTheFloor) {
  CEngine::enterModule("CModuleVipListener");
  // The value 4000 is a valid number below the 5000 ms floor, and "absent" leaves the field out.
  // The query sent at the end of one pass is the one answered in the next.
  for (const char* delta : {"0", "null", "-5", "\"abc\"", "4000", "absent"}) {
    std::string reply = std::string(R"({"status": 200, "viplevel": 1)") +
                        (std::string(delta) == "absent" ? "}" : std::string(R"(, "deltaNext": )") + delta + "}");
    const size_t before = queries();
    ASSERT_TRUE(answer(kStatus, reply)) << delta;
    advance(CModuleVipListener::MIN_REQUERY_MS - 1);
    EXPECT_EQ(queries(), before) << delta;
    advance(1);
    EXPECT_EQ(queries(), before + 1) << delta;
    EXPECT_TRUE(mentions("raised to 5000 ms")) << delta;
    lines.clear();
  }
  EXPECT_EQ(CModuleVipListener::requeryDelay(6000), 6000);
}

}  // namespace
