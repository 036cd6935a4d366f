#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bridges/CModuleLocalNotification.h"
#include "ext/LocalNotificationExtension.h"
#include "extensions/NotificationManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "support/BridgesFixture.h"

namespace {

using Strings = std::vector<std::string>;

// Stands in for the energy module: only its full-energy time.
class TestEnergy : public CModuleBase {
 public:
  TestEnergy() : CModuleBase("CModuleEnergy") {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    // The property reads dest from the instance on each access, so a test can change the time
    // after the class info was built once.
    static const rt::ClassInfo c =
        rt::ClassInfo::make<TestEnergy>("test.TestEnergy", &CModuleBase::cls())
            .raw("DestEnergyTime", rt::Property{[](const rt::Object& o) {
                                                  return rt::Value(static_cast<const TestEnergy&>(o).dest);
                                                },
                                                nullptr});
    return c;
  }
  // Milliseconds since the epoch, the same unit as the wall clock it is compared with; the notice
  // itself carries whole seconds.
  double dest = 0;
};

class LocalNotificationTest : public BridgesTest {
 protected:
  void SetUp() override {
    BridgesTest::SetUp();
    enter();
  }
  // Kept apart from SetUp because the platform test leaves the module, changes the platform
  // setting and then enters again.
  void enter() {
    CEngine::enterModule("CModuleLocalNotification");
    module()->addEventListener();
  }
  std::shared_ptr<CModuleLocalNotification> module() {
    return std::dynamic_pointer_cast<CModuleLocalNotification>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleLocalNotification"));
  }
  static void bus(const char* type, rt::Value data = rt::Value()) {
    CEventBus::sharedBus()->dispatchEventWith(type, false, data);
  }
  // Picks pending notices by the end of their code and keeps their order. The suffix "h" catches
  // both "_12h" and "_18h" but neither "_event" nor "ENERGY". The size test comes first because a
  // code shorter than the suffix would make the subtraction wrap around.
  static std::vector<ext::LocalNotification> withSuffix(const std::string& suffix) {
    std::vector<ext::LocalNotification> out;
    for (const auto& n : ext::pendingLocalNotifications())
      if (n.notificationCode.size() >= suffix.size() &&
          n.notificationCode.compare(n.notificationCode.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(n);
    return out;
  }
  // Multiplying by a double turns seconds into milliseconds without overflowing the 32-bit value.
  static rt::LocalDate local(uint32_t seconds) { return rt::localDate(seconds * 1000.0); }
  // The old module is taken out first, since the cases of one test each install their own under
  // the same name.
  std::shared_ptr<TestEnergy> installEnergy(double dest) {
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister("CModuleEnergy");
    auto energy = std::make_shared<TestEnergy>();
    energy->dest = dest;
    manager->register_(rt::Value(energy));
    return energy;
  }
};

TEST_F(LocalNotificationTest, GoingToTheBackgroundSchedulesTheRemindersStillAhead) {
  // There are two reminders a day for 15 days, at 12:00 and 18:00, less those already past. At
  // 11:00 all 30 are ahead, at 13:00 today's noon one is gone (29), and at 19:00 both of today's
  // are (28), so the first code moves on to day 1. The teasers start tomorrow in the 11:00 and
  // 13:00 rows, but one day later in the rows from 17:00 on.
  struct Case {
    int hour, minute;
    size_t reminders;
    std::string firstCode;
    std::vector<int> teaserDays;
  } cases[] = {
      {11, 0, 30, "NOTIFICATION_CODE_0_12h", {1, 2, 3, 6}},
      {13, 0, 29, "NOTIFICATION_CODE_0_18h", {1, 2, 3, 6}},
      {17, 0, 29, "NOTIFICATION_CODE_0_18h", {2, 3, 4, 7}},
      {17, 30, 29, "NOTIFICATION_CODE_0_18h", {2, 3, 4, 7}},
      {19, 0, 28, "NOTIFICATION_CODE_1_12h", {2, 3, 4, 7}},
  };
  for (const auto& c : cases) {
    // Activation cancels what the previous case scheduled; otherwise the counts would mix two
    // cases.
    bus("KActivate");
    setLocalTime(2026, 4, 11, c.hour, c.minute, 0);
    bus("KDeactivate");
    auto reminders = withSuffix("h");
    ASSERT_EQ(reminders.size(), c.reminders) << c.hour;
    EXPECT_EQ(reminders.front().notificationCode, c.firstCode) << c.hour;
    for (const auto& n : reminders) {
      rt::LocalDate d = local(n.fireDate);
      // The prefix "NOTIFICATION_CODE_" is 18 characters long, and stoi stops at the next
      // underscore, so "NOTIFICATION_CODE_14_18h" gives day 14.
      int day = std::stoi(n.notificationCode.substr(18));
      // The last day is 11 + 14 = 25, so no date here crosses the end of the month.
      EXPECT_EQ(d.date, 11 + day) << n.notificationCode;
      EXPECT_EQ(d.hours, n.notificationCode.ends_with("_12h") ? 12 : 18) << n.notificationCode;
      EXPECT_EQ(d.minutes * 60 + d.seconds, 0) << n.notificationCode;
      // Both reminders of one day carry the same badge number: 1 for today, 15 for the last day.
      EXPECT_EQ(n.numberAnnotation, day + 1) << n.notificationCode;
      EXPECT_EQ(n.body, "星卡守望的伙伴们都在等你，快回来看看吧！");
    }
    auto teasers = withSuffix("_event");
    ASSERT_EQ(teasers.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      rt::LocalDate d = local(teasers[i].fireDate);
      EXPECT_EQ(d.date, 11 + c.teaserDays[i]) << c.hour << " teaser " << i;
      // The test pins the hour to a window from 17:00 up to but not including 20:00, not to an
      // exact time.
      EXPECT_GE(d.hours, 17);
      EXPECT_LT(d.hours, 20);
      EXPECT_EQ(teasers[i].numberAnnotation, static_cast<int>(i) + 1);
      EXPECT_EQ(teasers[i].body, "约书亚遇到麻烦了，快去看看吧~");
    }
    EXPECT_TRUE(withSuffix("ENERGY").empty());
  }
}

TEST_F(LocalNotificationTest, TeasersPastTheMonthEndRollIntoTheNextMonth) {
  // Months count from zero, so 4 is May with its 31 days. At 18:30 the teasers are 2, 3, 4 and 7
  // days away: 30 + 2 = 32 becomes the 1st of month 5, and 30 + 7 = 37 becomes the 6th.
  setLocalTime(2026, 4, 30, 18, 30, 0);
  bus("KDeactivate");
  auto teasers = withSuffix("_event");
  ASSERT_EQ(teasers.size(), 4u);
  std::vector<std::pair<int, int>> days;
  for (const auto& n : teasers) days.emplace_back(local(n.fireDate).month, local(n.fireDate).date);
  EXPECT_EQ(days, (std::vector<std::pair<int, int>>{{5, 1}, {5, 2}, {5, 3}, {5, 6}}));
  auto reminders = withSuffix("h");
  EXPECT_EQ(local(reminders.back().fireDate).month, 5);
  // The last reminder is 14 days ahead: 30 + 14 = 44, less 31 days, is the 13th.
  EXPECT_EQ(local(reminders.back().fireDate).date, 13);
}

TEST_F(LocalNotificationTest, TheEnergyNoticeOnlyForAFullTimeAhead) {
  // The rows put the full-energy time ten minutes ahead, exactly at the present and one
  // millisecond past. A time equal to now already counts as reached and gives no notice.
  double now = rt::wallTimeMs();
  struct Case {
    double dest;
    size_t notices;
  } cases[] = {{now + 600000, 1}, {now, 0}, {now - 1, 0}};
  for (const auto& c : cases) {
    installEnergy(c.dest);
    bus("KActivate");
    bus("KDeactivate");
    auto energy = withSuffix("ENERGY");
    ASSERT_EQ(energy.size(), c.notices) << c.dest - now;
    if (c.notices) {
      // The cast drops the milliseconds, so the notice may fire up to a second before the energy
      // is full, not after.
      EXPECT_EQ(energy[0].fireDate, static_cast<uint32_t>(c.dest / 1000));
      EXPECT_EQ(energy[0].numberAnnotation, 1);
      EXPECT_EQ(energy[0].body, "星卡守望：体力已经回满啦，快去冒险吧！");
    }
  }
}

TEST_F(LocalNotificationTest, ComingBackCancelsExactlyTheFiftyCodesAndClearsTheIcon) {
  auto manager = module()->notificationManager();
  auto notice = [] { return std::make_shared<Notification>(); };
  // One notice under every code the module owns, the dig code and a stranger's code.
  Strings all;
  // Fifteen numbers with three endings give 45 codes; the energy code and the four teaser codes
  // bring them to 50. The bare codes without an hour are cancelled too, although the scheduling
  // tests above see none of them.
  for (int i = 0; i < 15; ++i)
    for (const char* s : {"", "_12h", "_18h"}) all.push_back("NOTIFICATION_CODE_" + std::to_string(i) + s);
  all.push_back("NOTIFICATION_CODE_ENERGY");
  for (int i = 0; i < 4; ++i) all.push_back("NOTIFICATION_CODE_" + std::to_string(i) + "_event");
  ASSERT_EQ(all.size(), 50u);
  for (const auto& code : all) {
    auto n = notice();
    n->fireDate = rt::wallTimeMs() + 3600000;
    manager->notifyUser(code, n);
  }
  for (const char* other : {"NOTIFICATION_CODE_DIG", "NOTIFICATION_CODE_LEAGUE"}) {
    auto n = notice();
    n->fireDate = rt::wallTimeMs() + 3600000;
    manager->notifyUser(other, n);
  }
  // A non-zero badge first, so that the zero read at the end proves that activation cleared it.
  manager->applicationBadgeNumber(7);
  bus("KActivate");
  Strings left;
  for (const auto& n : ext::pendingLocalNotifications()) left.push_back(n.notificationCode);
  EXPECT_EQ(left, (Strings{"NOTIFICATION_CODE_DIG", "NOTIFICATION_CODE_LEAGUE"}));
  EXPECT_EQ(manager->applicationBadgeNumber(), 0);
}

TEST_F(LocalNotificationTest, TwoDeactivationsWithoutAnActivationScheduleEachReminderOnce) {
  bus("KDeactivate");
  size_t once = ext::pendingLocalNotifications().size();
  bus("KDeactivate");
  EXPECT_EQ(ext::pendingLocalNotifications().size(), once);
  // The full 30 reminders mean that the fixture's starting time lies before noon, as in the 11:00
  // row of the first test.
  EXPECT_EQ(once, 30u + 4u);
}

TEST_F(LocalNotificationTest, NothingIsScheduledWhileTheSwitchIsOn) {
  // The switch is static, so it is put back right after the event rather than left on for later
  // tests.
  CModuleLocalNotification::SWITCH_ACITIVITY = true;
  bus("KDeactivate");
  CModuleLocalNotification::SWITCH_ACITIVITY = false;
  EXPECT_TRUE(ext::pendingLocalNotifications().empty());
}

TEST_F(LocalNotificationTest, TheDigNoticeFollowsTheDigRecord) {
  // remaintime is in milliseconds counted from now: 90000 puts the notice 90 seconds ahead.
  bus("KDataDigInfo", rt::Value::object({{"status", 1}, {"remaintime", 90000}}));
  auto dig = withSuffix("DIG");
  ASSERT_EQ(dig.size(), 1u);
  EXPECT_EQ(dig[0].fireDate, static_cast<uint32_t>((rt::wallTimeMs() + 90000) / 1000));
  EXPECT_EQ(dig[0].body, "哇塞！挖出宝贝了，英雄快来看看吧！");
  // The dig code is not among those that activation cancels, so this notice outlives a return to
  // the foreground.
  bus("KActivate");
  EXPECT_EQ(withSuffix("DIG").size(), 1u);
  // A record whose status is 0 withdraws the pending notice even though time remains on it.
  bus("KDataDigInfo", rt::Value::object({{"status", 0}, {"remaintime", 90000}}));
  EXPECT_TRUE(withSuffix("DIG").empty());
  // A null record and a running dig with no time left must both leave nothing pending.
  for (rt::Value record : {rt::Value(nullptr), rt::Value::object({{"status", 1}, {"remaintime", 0}})}) {
    bus("KDataDigInfo", record);
    EXPECT_TRUE(withSuffix("DIG").empty());
  }
}

TEST_F(LocalNotificationTest, ADueNoticeArrivesAsANotificationActionWithItsCodeAndData) {
  auto manager = std::make_shared<NotificationManager>();
  Strings seen;
  rt::EventListener onAction([&seen](rt::Event& e) {
    auto& n = dynamic_cast<NotificationEvent&>(e);
    seen.push_back(n.notificationCode.toString() + " " + rt::JSON::stringify(n.actionData));
  });
  manager->addEventListener(NotificationEvent::NOTIFICATION_ACTION, onAction);
  auto n = std::make_shared<Notification>();
  n->fireDate = rt::wallTimeMs() + 2000;
  n->actionData = rt::Value::object({{"goto", "dig"}, {"chapter", 3}});
  manager->notifyUser("NOTIFICATION_CODE_TEST", n);
  // notifyUser replaces the caller's actionData with its bytes, so the same Notification no longer
  // holds the readable object afterwards. The event below gets it back decoded.
  EXPECT_TRUE(n->actionData.as<rt::ByteArrayObject>() != nullptr);  // serialised in place
  // The fire date was cut to whole seconds, so it is due no later than 2000 ms from the
  // scheduling.
  advance(2000);
  EXPECT_EQ(seen, (Strings{R"(NOTIFICATION_CODE_TEST {"goto":"dig","chapter":3})"}));
  manager->dispose();
}

TEST_F(LocalNotificationTest, OffIosAndAndroidTheModuleDoesNothing) {
  // SetUp has already entered the module under the fixture's platform; it has to be left and
  // entered again for the new setting to count.
  CEngine::exitModule("CModuleLocalNotification");
  rt::Settings::o().set("platform", "Windows");
  enter();
  bus("KDeactivate");
  EXPECT_TRUE(ext::pendingLocalNotifications().empty());
  EXPECT_EQ(module()->notificationManager(), nullptr);
}

class NotificationManagerTest : public BridgesTest {};

TEST_F(NotificationManagerTest, ManagersShareOneContextUntilTheLastDisposal) {
  auto first = std::make_shared<NotificationManager>();
  auto second = std::make_shared<NotificationManager>();
  auto context = NotificationManager::_extensionContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(NotificationManager::_refCount(), 2);
  first->dispose();
  // The second disposal of the same manager must not lower the count again, or the context would
  // vanish while the second manager still uses it.
  first->dispose();
  EXPECT_EQ(NotificationManager::_extensionContext(), context);
  // A disposed manager still answers, with a badge of zero, although the shared context is alive.
  EXPECT_EQ(first->applicationBadgeNumber(), 0);
  second->dispose();
  EXPECT_EQ(NotificationManager::_extensionContext(), nullptr);
  EXPECT_TRUE(context->disposed());
  auto third = std::make_shared<NotificationManager>();
  ASSERT_NE(NotificationManager::_extensionContext(), nullptr);
  // The local variable keeps the old context in memory, so the new one cannot reuse its address
  // and the comparison means something.
  EXPECT_NE(NotificationManager::_extensionContext(), context);
  // The fresh context made its manager again: a due notice reaches it.
  Strings seen;
  rt::EventListener onAction([&seen](rt::Event& e) {
    seen.push_back(dynamic_cast<NotificationEvent&>(e).notificationCode.toString());
  });
  third->addEventListener(NotificationEvent::NOTIFICATION_ACTION, onAction);
  // A Notification with no fire date set is due at once, so a turn of the loop without moving the
  // clock delivers it.
  third->notifyUser("AGAIN", std::make_shared<Notification>());
  advance(0);
  EXPECT_EQ(seen, (Strings{"AGAIN"}));
}

TEST_F(NotificationManagerTest, FireTimesAreWholeSecondsAndCancelRemovesEveryNoticeOfACode) {
  auto manager = std::make_shared<NotificationManager>();
  for (int i = 0; i < 3; ++i) {
    auto n = std::make_shared<Notification>();
    // The 750 ms are cut off, not rounded up: the notice is due at 12:00:00 sharp.
    n->fireDate = rt::localTimeMs(2026, 4, 11, 12, 0, 0, 750);
    // Two notices share one code and both stay pending; a repeated code does not replace the
    // earlier notice, and cancel removes the two together.
    manager->notifyUser(i < 2 ? "TWICE" : "ONCE", n);
  }
  auto pending = ext::pendingLocalNotifications();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].fireDate * 1000.0, rt::localTimeMs(2026, 4, 11, 12, 0, 0));
  manager->cancel("TWICE");
  pending = ext::pendingLocalNotifications();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].notificationCode, "ONCE");
  manager->dispose();
}

TEST_F(NotificationManagerTest, DamagedDataGivesANullActionData) {
  auto manager = std::make_shared<NotificationManager>();
  Strings seen;
  rt::EventListener onAction([&seen](rt::Event& e) {
    auto& n = dynamic_cast<NotificationEvent&>(e);
    seen.push_back(n.notificationCode.toString() + " " + (n.actionData.isNull() ? "null" : "data"));
  });
  manager->addEventListener(NotificationEvent::NOTIFICATION_ACTION, onAction);
  // Bytes that are no serialised object (an object header promising more than there is), scheduled
  // straight through the context as a notice from elsewhere could carry them.
  rt::ByteArray junk;
  for (int b : {0x0A, 0x7F, 0x7F, 0x7F}) junk.writeByte(b);
  rt::Value data(std::make_shared<rt::ByteArrayObject>(junk));
  // notifyUser would serialise the data itself, so the damaged bytes have to go past it.
  NotificationManager::_extensionContext()->call("notify", "BROKEN",
                                                 rt::Value::object({{"actionData", data}}));
  advance(0);
  // The event still arrives with its code; the unreadable data costs the listener the payload, not
  // the notice.
  EXPECT_EQ(seen, (Strings{"BROKEN null"}));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("NotificationManager: the selected notice's data cannot be read") != std::string::npos;
  }));
  manager->dispose();
}

TEST_F(NotificationManagerTest, EachAddEventListenerRepeatsTheLaunchCheck) {
  rt::Settings::o().set("notification.launchCode", "NOTIFICATION_CODE_DIG");
  auto manager = std::make_shared<NotificationManager>();
  int actions = 0;
  rt::EventListener onAction([&actions](rt::Event&) { ++actions; });
  manager->addEventListener(NotificationEvent::NOTIFICATION_ACTION, onAction);
  advance(0);
  EXPECT_EQ(actions, 1);
  // Adding a listener for an unrelated type runs the check too, so the launch notice is raised a
  // second time and the first listener, still attached, counts 2.
  manager->addEventListener("other", onAction);
  advance(0);
  EXPECT_EQ(actions, 2);
  manager->dispose();
}

TEST_F(NotificationManagerTest, EventsCloneAndDescribeThemselves) {
  NotificationEvent e(NotificationEvent::NOTIFICATION_ACTION, true, false, "CODE", rt::Value::object());
  auto copy = e.clone();
  auto& c = dynamic_cast<NotificationEvent&>(*copy);
  EXPECT_EQ(c.notificationCode.toString(), "CODE");
  // The clone shares the data object with the original, so a change made through one shows in the
  // other.
  EXPECT_TRUE(c.actionData.sameReference(e.actionData));
  EXPECT_TRUE(c.bubbles());
  EXPECT_EQ(e.toString(),
            "[NotificationEvent type=\"notificationAction\" bubbles=true cancelable=false eventPhase=0 "
            "notificationCode=\"CODE\" actionData=[object Object]]");
  // The class holds constants and refuses to be constructed.
  EXPECT_THROW(NotificationTimeInterval(), rt::Error);
}

}  // namespace
