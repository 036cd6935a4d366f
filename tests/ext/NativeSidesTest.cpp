/*
 * Tests the native extensions through their contexts: a test makes one by its id, calls functions
 * by name, and then judges the status events, the traces and the files left in storage. The
 * fixture gives each test its own storage directory and a wall clock tied to the manual loop, so
 * advance() moves timers and dates together. Settings play the device's part, such as its platform
 * or its identifiers, and are set before the call that depends on them. Two tests start the
 * runtime again midway, with the directory kept or emptied, to see what is read back from a file.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ext/GetuiExtension.h"
#include "ext/LocalNotificationExtension.h"
#include "ext/MACAddressExtension.h"
#include "ext/MemwarnExtension.h"
#include "ext/NativeSupport.h"
#include "ext/UmengameExtension.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ManualLoop.h"

namespace {

using Strings = std::vector<std::string>;

class NativeSidesTest : public ManualLoopTest {
 protected:
  void SetUp() override { start(true); }
  // freshStorage is false for a second run within one test, which has to find what the first one
  // left on disk.
  void start(bool freshStorage) {
    ManualLoopTest::SetUp();
    ext::registerNativeExtensions();
    dir = std::filesystem::temp_directory_path() /
          ("kestrove_ext_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (freshStorage) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt::Settings::o().set("storage", dir.string());
    // Wall time is wallBase plus the loop's time, so raising wallBase between two runs lets time
    // pass while nothing runs.
    rt::setWallClock([this] { return wallBase + rt::Loop::main().now(); });
    rt::setTraceSink(
        [this](const std::string& level, const std::string& text) { traces.push_back(level + " " + text); });
  }
  void TearDown() override {
    rt::setTraceSink(nullptr);
    ManualLoopTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is in the file when write
  // returns.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // st starts zeroed, so a missing file gives 0, and the mask leaves only the permission bits.
  unsigned mode(const std::string& name) {
    struct stat st {};
    ::stat((dir / name).c_str(), &st);
    return st.st_mode & 0777;
  }
  std::shared_ptr<rt::ExtensionContext> context(const char* id, const rt::Value& type = nullptr) {
    return rt::ExtensionContext::createExtensionContext(id, type);
  }

  std::filesystem::path dir;
  double wallBase = 1778468400000;  // 2026-05-11 03:00 UTC
  Strings traces;
};

TEST_F(NativeSidesTest, AnalyticsCallsAreRecordedOneLineEachInAPrivateFile) {
  auto umeng = context(ext::kUmengameId);
  // The array is read in pairs with the values turned into text: "a" and 1 give "a":"1", and the
  // last entry, "odd", has no partner and is dropped.
  umeng->call("eventWithAttributes", "EVENT_X", rt::Value::array({"a", 1, "b", "x", "odd"}));
  umeng->call("checkUpdate", "T", "OK", "Cancel");
  std::istringstream lines(read(ext::kAnalyticsFile));
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  rt::Value a = rt::JSON::parse(first), b = rt::JSON::parse(second);
  EXPECT_EQ(a["time"].asNumber(), wallBase);
  EXPECT_EQ(rt::JSON::stringify(a["arguments"]), R"(["EVENT_X",{"a":"1","b":"x"}])");
  // The arguments come as title, other button, cancel button, so "OK" has to land under
  // otherButtonTitle.
  EXPECT_EQ(rt::JSON::stringify(b["dialog"]),
            R"({"title":"T","cancelButtonTitle":"Cancel","otherButtonTitle":"OK"})");
  EXPECT_EQ(mode(ext::kAnalyticsFile), 0600u);
  EXPECT_EQ(traces, (Strings{R"(DEBUG umengame eventWithAttributes ["EVENT_X",{"a":"1","b":"x"}])",
                             R"(DEBUG umengame checkUpdate ["T","OK","Cancel"])"}));
}

TEST_F(NativeSidesTest, TheThreeAndroidFunctionsExistOnlyOnAndroid) {
  for (const char* platform : {"iOS", "Android"}) {
    rt::Settings::o().set("platform", platform);
    auto umeng = context(ext::kUmengameId);
    bool android = std::string(platform) == "Android";
    for (const char* name : {"onResume", "onPause", "openActivityDurationTrack"}) {
      if (android) {
        EXPECT_NO_THROW(umeng->call(name, true)) << name;
      } else {
        EXPECT_THROW(umeng->call(name), rt::Error) << name;
      }
    }
  }
}

// Both contexts hold the same listener, so a notice that reached the silent one as well would put
// a second entry into seen.
TEST_F(NativeSidesTest, ADueNoticeIsSelectedOnTheContextsThatMadeTheirManager) {
  auto watching = context(ext::kLocalNotificationId, "LocalNotificationsContext");
  auto silent = context(ext::kLocalNotificationId, "LocalNotificationsContext");
  watching->call("createManager");
  Strings seen;
  rt::EventListener onStatus(
      [&seen](rt::Event& e) { seen.push_back(dynamic_cast<rt::StatusEvent&>(e).code); });
  watching->addEventListener(rt::StatusEvent::STATUS, onStatus);
  silent->addEventListener(rt::StatusEvent::STATUS, onStatus);
  // fireDate is wall time in milliseconds. The notice is due 5000 ms from now: nothing may come at
  // 4999, and the event comes with the next millisecond.
  rt::Value notice = rt::Value::object({{"fireDate", wallBase + 5000}, {"body", "hello"}});
  watching->call("notify", "CODE_A", notice);
  EXPECT_EQ(ext::pendingLocalNotifications().size(), 1u);
  advance(4999);
  EXPECT_TRUE(seen.empty());
  EXPECT_NE(read(ext::kNotificationsFile).find("CODE_A"), std::string::npos);  // written at the turn's end
  EXPECT_EQ(mode(ext::kNotificationsFile), 0600u);
  advance(1);
  EXPECT_EQ(seen, (Strings{"notificationSelected"}));
  EXPECT_EQ(watching->call("getSelectedNotificationCode").toString(), "CODE_A");
  EXPECT_TRUE(watching->call("getSelectedNotificationData").isNull());
  EXPECT_TRUE(silent->call("getSelectedNotificationCode").isNull());
  EXPECT_TRUE(ext::pendingLocalNotifications().empty());
}

// LAUNCH is due after 60 s and LATER after 3600 s, and 120 s pass between the two runs: by then
// LAUNCH has come due, while LATER still has 3480 s to go.
TEST_F(NativeSidesTest, PendingNoticesOutliveTheRunAndTheLaunchNoticeKeepsItsData) {
  auto first = context(ext::kLocalNotificationId, "LocalNotificationsContext");
  first->call("createManager");
  auto bytes = std::make_shared<rt::ByteArrayObject>();
  bytes->bytes.writeObject(rt::Value::object({{"x", 1}}));
  first->call("notify", "LAUNCH",
              rt::Value::object({{"fireDate", wallBase + 60000}, {"actionData", rt::Value(bytes)}}));
  first->call("notify", "LATER", rt::Value::object({{"fireDate", wallBase + 3600000}}));
  first.reset();
  runtime.reset();  // the run ends before the mirror's turn: it is written at the end
  wallBase += 120000;
  start(false);
  // Names the notice this run was started from. Its data has to come from what the first run
  // stored, though the notice is no longer pending.
  rt::Settings::o().set("notification.launchCode", "LAUNCH");
  auto pending = ext::pendingLocalNotifications();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].notificationCode, "LATER");
  auto next = context(ext::kLocalNotificationId, "LocalNotificationsContext");
  next->call("createManager");
  next->call("checkForNotificationAction");
  EXPECT_EQ(next->call("getSelectedNotificationCode").toString(), "LAUNCH");
  auto data = next->call("getSelectedNotificationData").as<rt::ByteArrayObject>();
  ASSERT_NE(data, nullptr);
  // readObject starts at the current position, so that is put back to the start first.
  data->bytes.setPosition(0);
  EXPECT_EQ(rt::JSON::stringify(data->bytes.readObject()), R"({"x":1})");
}

// In the file fireDate counts seconds, where notify takes milliseconds: 1778468460 is wallBase /
// 1000 + 60, a minute ahead. In the second case only A stays: a code of 5 is not text and counts
// as damaged, and B's date is long past.
TEST_F(NativeSidesTest, TheNoticesFileIsReadWithinBounds) {
  struct Case {
    std::string text;
    size_t pending;
    std::string note;
  } cases[] = {
      {"{not json", 0, "is damaged"},
      {R"({"badge": 2, "notices": [{"code": "A", "fireDate": 1778468460}, {"code": 5}, {"code": "B", "fireDate": 1}]})",
       1, "a damaged notice"},
      {std::string(ext::kMaxNotificationsFileBytes + 1, ' '), 0, "larger than the limit"},
  };
  std::string many = R"({"notices": [)";
  for (int i = 0; i < 70; ++i) many += std::string(i ? "," : "") + R"({"code": "N", "fireDate": 1778468460})";
  many += "]}";
  for (const auto& c : cases) {
    // Ends the run and begins another with an emptied directory; the file is written only after
    // that, before the first question about it. traces is not emptied in between, so each case
    // needs a note with wording of its own.
    runtime.reset();
    SetUp();
    write(ext::kNotificationsFile, c.text);
    EXPECT_EQ(ext::pendingLocalNotifications().size(), c.pending) << c.note;
    bool noted = false;
    for (const auto& t : traces) noted = noted || t.find(c.note) != std::string::npos;
    EXPECT_TRUE(noted) << c.note;
  }
  runtime.reset();
  SetUp();
  write(ext::kNotificationsFile, many);
  EXPECT_EQ(ext::pendingLocalNotifications().size(), ext::kMaxNotices);
}

TEST_F(NativeSidesTest, IdentifiersComeFromSettingsElseStayTheSame) {
  rt::Settings::o().set("deviceId", "SET-ID");
  auto mac = context(ext::kMACAddressId);
  EXPECT_EQ(mac->call("macaddress").toString(), "SET-ID");
  rt::Settings::o().unset("deviceId");
  std::string made = mac->call("macaddress").toString();
  EXPECT_EQ(made.size(), 36u);
  EXPECT_EQ(mac->call("macaddress").toString(), made);
  // The hyphens go and the letters become lower case: 36 characters less 4 hyphens leave 32, the
  // length expected of getIFA below.
  EXPECT_EQ(ext::ifaText("6D92078A-8246-4BA4-AE5B-76104861E7DC"), "6d92078a82464ba4ae5b76104861e7dc");
  struct Case {
    const char* os;
    // iOS has an advertising identifier from version 6 on, so 5.1 gives null and 6.0 already gives
    // one.
    bool null;
  } cases[] = {{"iPhone OS 5.1 iPhone4,1", true},
               {"iPhone OS 6.0 iPhone5,1", false},
               {"iPhone OS 8.1 iPhone7,2", false}};
  for (const auto& c : cases) {
    rt::Settings::o().set("os", c.os);
    rt::Value ifa = mac->call("getIFA");
    EXPECT_EQ(ifa.isNull(), c.null) << c.os;
    if (!c.null) {
      EXPECT_EQ(ifa.toString().size(), 32u) << c.os;
    }
  }
}

TEST_F(NativeSidesTest, ThePushClientStartsOnceAndOnlyWithWellFormedCredentials) {
  auto getui = context(ext::kGetuiId);
  Strings seen;
  rt::EventListener onStatus([&seen](rt::Event& e) {
    auto& s = dynamic_cast<rt::StatusEvent&>(e);
    seen.push_back(s.code + ":" + s.level);
  });
  getui->addEventListener(rt::StatusEvent::STATUS, onStatus);
  getui->call("getuiInit", "short", "kestroveAppKey00000000", "placeholderSecret00000", "1.0");
  advance(0);
  EXPECT_FALSE(ext::getuiClientRunning());
  EXPECT_TRUE(seen.empty());
  rt::Settings::o().set("push.clientId", "clientid-from-setting");
  getui->call("getuiInit", "kestroveAppId000000000", "kestroveAppKey00000000", "placeholderSecret00000",
              "1.0");
  // A second start, even with another app id, must not report a client id again: seen holds one
  // entry below.
  getui->call("getuiInit", "kestroveAppId000000001", "kestroveAppKey00000000", "placeholderSecret00000",
              "1.0");
  advance(0);
  EXPECT_EQ(seen, (Strings{"KOnClientIdReceived:clientid-from-setting"}));
  getui->call("getuiRegToken", nullptr);
  EXPECT_EQ(ext::getuiClientToken(), "");
  getui->call("getuiRegToken", "abcdef0123");
  EXPECT_EQ(ext::getuiClientToken(), "abcdef0123");
  // The secret, the client id and the token are credentials, so no trace may hold any part looked
  // for here.
  for (const auto& t : traces) {
    EXPECT_EQ(t.find("placeholderSecret"), std::string::npos) << t;
    EXPECT_EQ(t.find("clientid-from"), std::string::npos) << t;
    EXPECT_EQ(t.find("abcdef0123"), std::string::npos) << t;
  }
  rt::Settings::o().unset("push.clientId");
  // Without the setting the id is derived from the app id: 32 lower-case hex digits, which differ
  // for two app ids that differ only in their last digit.
  std::string derived = ext::getuiClientId("kestroveAppId000000000");
  EXPECT_EQ(derived.size(), 32u);
  EXPECT_EQ(derived.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(derived, ext::getuiClientId("kestroveAppId000000001"));
}

// The second context has a listener too but does not call addObserver, so its count must stay 0
// through both the timed warning at 250 ms and the raised one.
TEST_F(NativeSidesTest, MemoryWarningsReachObservingContextsOnly) {
  rt::Settings::o().set("memoryWarning.atMs", "250");
  auto observing = context(ext::kMemwarnId), other = context(ext::kMemwarnId);
  int a = 0, b = 0;
  rt::EventListener countA([&a](rt::Event&) { ++a; }), countB([&b](rt::Event&) { ++b; });
  observing->addEventListener(rt::StatusEvent::STATUS, countA);
  other->addEventListener(rt::StatusEvent::STATUS, countB);
  observing->call("addObserver");
  advance(249);
  EXPECT_EQ(a, 0);
  advance(1);
  EXPECT_EQ(a, 1);
  ext::raiseMemoryWarning();
  advance(0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
}

// A library that takes SIGUSR1 for its own threads (the web engine suspends them with it) finds no handler
// there when it takes it; afterwards what a thread of the process sends another is the library's, a kill
// from outside still the memory warning's.
volatile std::sig_atomic_t gLibraryCalls = 0;

TEST_F(NativeSidesTest, TheWarningSignalSharedWithALibraryKeepsEachSidesSignals) {
  auto observing = context(ext::kMemwarnId);
  int warnings = 0;
  rt::EventListener count([&warnings](rt::Event&) { ++warnings; });
  observing->addEventListener(rt::StatusEvent::STATUS, count);
  observing->call("addObserver");
  struct sigaction found {};
  ext::shareWarningSignal([&found] {
    ::sigaction(SIGUSR1, nullptr, &found);
    struct sigaction library {};
    // A lambda without captures converts to the plain function pointer that sigaction needs. It
    // touches nothing but a volatile sig_atomic_t, as a signal handler may.
    library.sa_sigaction = [](int, siginfo_t*, void*) { gLibraryCalls = gLibraryCalls + 1; };
    library.sa_flags = SA_SIGINFO;
    sigemptyset(&library.sa_mask);
    ::sigaction(SIGUSR1, &library, nullptr);
  });
  // sa_handler has a meaning only without SA_SIGINFO, so the flag is tested first.
  EXPECT_TRUE(!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_DFL);
  ASSERT_EQ(::pthread_kill(::pthread_self(), SIGUSR1), 0);  // delivered before it returns
  EXPECT_EQ(gLibraryCalls, 1);
  // Gives a warning raised by mistake 50 ms to show up before the count is judged.
  advance(50);
  EXPECT_EQ(warnings, 0);
  ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
  // A signal sent to the process may arrive on any of its threads and a moment later, so the loop
  // turns up to 100 times and stops at the first warning.
  for (int i = 0; i < 100 && warnings == 0; ++i) advance(10);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(gLibraryCalls, 1);
}

}  // namespace
