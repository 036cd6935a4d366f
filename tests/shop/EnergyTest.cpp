// The energy count between account updates: ticks on a manual clock, the full-energy time the local
// notices read, one pending tick at most, and the module's entry and exit.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bridges/CModuleLocalNotification.h"
#include "extensions/NotificationManager.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "ext/LocalNotificationExtension.h"
#include "shop/CModuleEnergy.h"
#include "support/BridgesFixture.h"

namespace {

// Enters the account data module and logs its two change events as "name:energy", so a test can
// tell a local change from a server update and count the ticks.
class EnergyTest : public BridgesTest {
 protected:
  void SetUp() override {
    BridgesTest::SetUp();
    CEngine::enterDataModule("CDataUserInfo");
    for (const char* name : {CDataEventConsts::KDataUserInfo, CDataEventConsts::KDataUserInfo_RemoteData}) {
      watchers.emplace_back([this, name](gpu::Event& e) {
        events.push_back(std::string(name) + ":" + rt::JSON::stringify(e.data().get("energy")));
      });
      CEventBus::sharedBus()->addEventListener(name, watchers.back());
    }
  }
  // Fetches the module from the manager and not from a saved pointer. It also works after
  // exitModule, where tests ask whether a tick is still pending.
  static std::shared_ptr<CModuleEnergy> energy() {
    return std::dynamic_pointer_cast<CModuleEnergy>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleEnergy"));
  }
  // An account update as the account module announces it: the record replaced, then the event.
  static void update(const std::string& json) {
    rt::Value record = rt::JSON::parse(json);
    // The record has to be replaced before the event goes out, because the module needs a held
    // record and not only the event's data.
    CEngine::setData("CDataUserInfo", record);
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                              CEngine::getData("CDataUserInfo"));
  }
  static double held() { return CEngine::getData("CDataUserInfo").get("energy").toNumber(); }
  // Reads the full-energy time by property name. A missing property falls back to an empty value.
  double dest() const {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleEnergy")->getProperty("DestEnergyTime")
        .value_or(rt::Value())
        .toNumber();
  }

  std::vector<gpu::EventListener> watchers;
  std::vector<std::string> events;
};

TEST_F(EnergyTest, TicksCountUpToTheCapFromTheServersNextPoint) {
  CEngine::enterModule("CModuleEnergy");
  // NaN is unequal to itself, so this needs isnan() and not a comparison.
  EXPECT_TRUE(std::isnan(dest()));  // nothing computed yet
  // Points come 600000 ms apart up to a cap of 50. With 47 and the next point in 200000 ms, the
  // ticks fall at 200000, 800000 and 1400000, and the last is the full time. In general that is
  // next + (50 - energy - 1) * 600000. For 60 it gives 300000 - 11 * 600000, which lies in the
  // past, and no tick is armed.
  struct Case {
    const char* record;
    std::vector<double> ticksAt;  // ms after the update at which the energy rises
    double energyAfter;
    double destFromNow;
  } cases[] = {
      {R"({"energy": 47, "nextEnergyTime": 200000})", {200000, 800000, 1400000}, 50, 1400000},
      {R"({"energy": 49, "nextEnergyTime": 1000})", {1000}, 50, 1000},
      {R"({"energy": 60, "nextEnergyTime": 300000})", {}, 60, 300000 - 11 * 600000.0},
  };
  for (const auto& c : cases) {
    events.clear();
    update(c.record);
    // Drops the entry made by the update itself, so that only ticks are counted below.
    events.clear();
    // The clock is manual and has not moved since the update, so this is the very time from which
    // the module counted.
    double start = rt::wallTimeMs();
    EXPECT_EQ(dest(), start + c.destFromNow) << c.record;
    double from = 0;
    double e = held();
    for (double at : c.ticksAt) {
      // Stops 1 ms short of the tick and then takes the last step, which pins the rise to the
      // exact millisecond.
      advance(at - from - 1);
      EXPECT_EQ(held(), e) << c.record << " before " << at;
      advance(1);
      EXPECT_EQ(held(), ++e) << c.record << " at " << at;
      from = at;
    }
    // Another 2200000 ms is more than three intervals, enough for a count that ran past the cap to
    // show.
    advance(3 * 600000.0 + 400000);
    EXPECT_EQ(held(), c.energyAfter) << c.record;
    EXPECT_FALSE(energy()->tickPending()) << c.record;
    EXPECT_EQ(dest(), start + c.destFromNow) << c.record;  // ticks leave the full-energy time alone
    // Each tick announces the record as a local change only.
    EXPECT_EQ(events.size(), c.ticksAt.size()) << c.record;
    // The colon belongs to the prefix: without it, a longer event name with the same beginning
    // would match too.
    for (const auto& ev : events) EXPECT_EQ(ev.rfind("KDataUserInfo:", 0), 0u) << ev;
  }
}

TEST_F(EnergyTest, UpdatesWithoutANextPointStopTheCountAndKeepTheFullTime) {
  CEngine::enterModule("CModuleEnergy");
  update(R"({"energy": 40, "nextEnergyTime": 50000})");
  double kept = dest();
  for (const char* record : {R"({"energy": 40, "nextEnergyTime": 0})", R"({"energy": 40})"}) {
    // Each round first arms a real tick, so the record under test has something to stop.
    update(R"({"energy": 40, "nextEnergyTime": 50000})");
    kept = dest();
    // The clock moves between the two updates, so a full time computed afresh from the current
    // time would differ from the kept one.
    advance(1000);
    update(record);
    EXPECT_FALSE(energy()->tickPending()) << record;
    EXPECT_EQ(dest(), kept) << record;
    advance(5 * 600000.0);
    EXPECT_EQ(held(), 40) << record;
  }
  // A null update, or no account record held: nothing armed.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false, rt::Value());
  EXPECT_FALSE(energy()->tickPending());
  // The event below carries a usable record, but with the data module exited there is no held one
  // for a tick to raise.
  CEngine::exitDataModule("CDataUserInfo");
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::JSON::parse(R"({"energy": 3, "nextEnergyTime": 10})"));
  EXPECT_FALSE(energy()->tickPending());
  // Passes the 10 ms point at which a tick armed by that event would have run.
  advance(100);
}

TEST_F(EnergyTest, OneTickPendingAndNoneAfterExit) {
  CEngine::enterModule("CModuleEnergy");
  update(R"({"energy": 10, "nextEnergyTime": 100000})");
  // The first chain was due at 100000 and the second is due at 150000. Advancing 99999 more passes
  // the first due time and stops 1 ms before the second, so a surviving first chain would already
  // show 11.
  advance(50000);
  update(R"({"energy": 10, "nextEnergyTime": 100000})");  // replaces the first chain
  advance(99999);
  EXPECT_EQ(held(), 10);
  advance(1);
  EXPECT_EQ(held(), 11);

  // The tick to 11 has armed the next one, so the exit has a pending tick to cancel.
  CEngine::exitModule("CModuleEnergy");
  EXPECT_FALSE(energy()->tickPending());
  update(R"({"energy": 10, "nextEnergyTime": 1000})");  // not heard while exited
  advance(2 * 600000.0);
  EXPECT_EQ(held(), 10);

  CEngine::enterModule("CModuleEnergy");
  advance(2 * 600000.0);
  EXPECT_EQ(held(), 10);  // re-entry waits for the next update
  update(R"({"energy": 10, "nextEnergyTime": 1000})");
  advance(1000);
  EXPECT_EQ(held(), 11);
}

TEST_F(EnergyTest, EntryCancelsTheEnergyNoticeAndClearsTheBadge) {
  auto notices = std::make_shared<NotificationManager>();
  for (const char* code : {"NOTIFICATION_CODE_ENERGY", "NOTIFICATION_CODE_DIG"}) {
    auto n = std::make_shared<Notification>();
    // One hour ahead, so neither notice can fire by itself during the test.
    n->fireDate = rt::wallTimeMs() + 3600000;
    notices->notifyUser(code, n);
  }
  notices->applicationBadgeNumber(4);
  advance(10);
  CEngine::enterModule("CModuleEnergy");
  advance(10);
  std::vector<std::string> codes;
  for (const auto& n : ext::pendingLocalNotifications()) codes.push_back(n.notificationCode);
  // Only the energy notice is cancelled on entry; the other code has to survive.
  EXPECT_EQ(codes, std::vector<std::string>{"NOTIFICATION_CODE_DIG"});
  EXPECT_EQ(ext::applicationBadgeNumber(), 0);
}

// The local notices schedule the energy notice only for a full time still ahead.
TEST_F(EnergyTest, TheEnergyNoticeIsScheduledOnlyForAFutureFullTime) {
  CEngine::enterModule("CModuleEnergy");
  CEngine::enterModule("CModuleLocalNotification");
  std::dynamic_pointer_cast<CModuleLocalNotification>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleLocalNotification"))
      ->addEventListener();
  for (const char* record : {R"({"energy": 47, "nextEnergyTime": 200000})",
                             R"({"energy": 60, "nextEnergyTime": 300000})"}) {
    update(record);
    // The notices are scheduled when the app is deactivated, so the record must be updated before
    // this event.
    CEventBus::sharedBus()->dispatchEventWith("KDeactivate");
    advance(10);
    bool scheduled = false;
    for (const auto& n : ext::pendingLocalNotifications())
      if (n.notificationCode == "NOTIFICATION_CODE_ENERGY") scheduled = true;
    // The first record is full 1400000 ms from now and gets a notice. The second was full 6300000
    // ms ago and gets none.
    EXPECT_EQ(scheduled, dest() > rt::wallTimeMs()) << record;
    CEventBus::sharedBus()->dispatchEventWith("KActivate");
    advance(10);
  }
}

}  // namespace
