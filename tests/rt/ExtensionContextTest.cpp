/*
 * Tests the bridge to native extensions and the push notifier, both of which answer through events
 * on a later turn of the loop. A probe extension registers a factory that fills in named functions
 * and a finalizer; the tests call it through a context, then use advance(0) to let queued events
 * out. The notifier tests choose the outcome through settings and point storage at a temporary
 * directory. Both fixtures divert trace output into a list, so log lines can be checked too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "rt/ExtensionContext.h"
#include "rt/File.h"
#include "rt/Json.h"
#include "rt/RemoteNotifier.h"
#include "support/ManualLoop.h"

namespace {

using Strings = std::vector<std::string>;

// A native side for the tests: "echo" answers its arguments, "ping" sends two status events, "fail"
// throws; the finalizer counts.
struct Probe {
  int finalized = 0;
  // Kept outside the context so that a test can send through it after the context has gone.
  rt::StatusSender sender;
};
// Global because the registered factories capture nothing and reach it by name. SetUp resets it,
// so counts do not carry over between tests.
Probe probe;

void registerProbe(const std::string& id) {
  rt::ExtensionContext::registerExtension(id, [](const rt::Value& type, const rt::StatusSender& sender,
                                                 rt::NativeContext& out) {
    // A factory can decline by answering false or by throwing. Both checks come before the probe
    // is touched, so a refused context leaves no sender or finalizer behind.
    if (type.isString() && type.asString() == "refuse") return false;
    if (type.isString() && type.asString() == "throw") throw rt::Error("no device");
    probe.sender = sender;
    out.functions["echo"] = [](const rt::ValueList& args) { return rt::Value::array(rt::ValueList(args)); };
    // Captures its own sender, because probe.sender is overwritten by the next context that is
    // created.
    out.functions["ping"] = [sender](const rt::ValueList& args) {
      sender("first", args.empty() ? "" : args[0].toString());
      sender("second", "");
      return rt::Value(nullptr);
    };
    out.functions["fail"] = [](const rt::ValueList&) -> rt::Value { throw rt::Error("broken"); };
    out.finalizer = [] { ++probe.finalized; };
    return true;
  });
}

class ExtensionContextTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    registerProbe("test.probe.a");
    registerProbe("test.probe.b");
    probe = Probe{};
    // The sink captures this fixture, so TearDown has to take it out before the fixture is
    // destroyed.
    rt::setTraceSink(
        [this](const std::string& level, const std::string& text) { traces.push_back(level + " " + text); });
  }
  void TearDown() override {
    rt::setTraceSink(nullptr);
    ManualLoopTest::TearDown();
  }
  // Records the status events of a context as "code:level".
  rt::EventListener recorder(Strings& into) {
    return rt::EventListener([&into](rt::Event& e) {
      auto& s = dynamic_cast<rt::StatusEvent&>(e);
      into.push_back(s.code + ":" + s.level);
    });
  }
  Strings traces;
};

TEST_F(ExtensionContextTest, AnIdWithoutANativeSideHasNoContext) {
  EXPECT_EQ(rt::ExtensionContext::createExtensionContext("test.nobody"), nullptr);
}

TEST_F(ExtensionContextTest, CallRunsTheNativeFunctionAtOnceAndAnswersItsValue) {
  auto context = rt::ExtensionContext::createExtensionContext("test.probe.a");
  ASSERT_NE(context, nullptr);
  rt::Value answer = context->call("echo", "x", 2, true);
  EXPECT_EQ(rt::JSON::stringify(answer), "[\"x\",2,true]");
}

TEST_F(ExtensionContextTest, AnUnknownFunctionIsAnArgumentError) {
  auto context = rt::ExtensionContext::createExtensionContext("test.probe.a");
  try {
    context->call("nothing");
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.name(), "ArgumentError");
    EXPECT_EQ(e.errorID(), 3500);
  }
}

TEST_F(ExtensionContextTest, AFailingNativeSideIsLoggedAndAnswersAsIfAbsent) {
  EXPECT_EQ(rt::ExtensionContext::createExtensionContext("test.probe.a", "refuse"), nullptr);
  EXPECT_EQ(rt::ExtensionContext::createExtensionContext("test.probe.a", "throw"), nullptr);
  auto context = rt::ExtensionContext::createExtensionContext("test.probe.a");
  // An error inside a native function is logged and the caller gets undefined, whereas an unknown
  // function name throws.
  EXPECT_TRUE(context->call("fail").isUndefined());
  // Three lines come from the creations above; the failing call writes the fourth.
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[3], "ERROR test.probe.a.fail failed: broken");
}

TEST_F(ExtensionContextTest, StatusEventsComeOnALaterTurnInOrderOnTheirOwnContextOnly) {
  auto a = rt::ExtensionContext::createExtensionContext("test.probe.a");
  auto b = rt::ExtensionContext::createExtensionContext("test.probe.b");
  Strings onA, onB;
  auto listenA = recorder(onA), listenB = recorder(onB);
  a->addEventListener(rt::StatusEvent::STATUS, listenA);
  b->addEventListener(rt::StatusEvent::STATUS, listenB);
  // The function sends both events while it runs, yet they must wait for the next turn and keep
  // their order.
  a->call("ping", "lvl");
  EXPECT_TRUE(onA.empty());  // never inside the call
  advance(0);
  EXPECT_EQ(onA, (Strings{"first:lvl", "second:"}));
  EXPECT_TRUE(onB.empty());
}

TEST_F(ExtensionContextTest, DisposeFinalisesOnceAndStopsPendingStatusEvents) {
  auto context = rt::ExtensionContext::createExtensionContext("test.probe.a");
  Strings seen;
  auto listen = recorder(seen);
  context->addEventListener(rt::StatusEvent::STATUS, listen);
  context->call("ping");
  // Both status events are still queued at this point, and disposing must drop them. The second
  // dispose has nothing left to finalise, nor does letting go of the pointer below.
  context->dispose();
  context->dispose();
  advance(0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(probe.finalized, 1);
  EXPECT_THROW(context->call("echo"), rt::Error);
  context.reset();
  EXPECT_EQ(probe.finalized, 1);
}

TEST_F(ExtensionContextTest, TheLastHolderFinalisesAContextNeverDisposed) {
  auto context = rt::ExtensionContext::createExtensionContext("test.probe.a");
  auto second = context;
  context.reset();
  // One holder remains, so the context is still alive.
  EXPECT_EQ(probe.finalized, 0);
  // The finalizer runs here although probe.sender still exists, which shows that a sender does not
  // keep its context alive.
  second.reset();
  EXPECT_EQ(probe.finalized, 1);
  probe.sender("late", "");  // the context has gone: nothing to reach
  advance(0);
  EXPECT_TRUE(uncaught.empty());
}

TEST(MaskIdTest, KeepsFourCharactersThenAnEllipsis) {
  // Characters are counted, not bytes: the Chinese id keeps four characters, which are 12 bytes of
  // UTF-8. The ellipsis is added even when nothing was cut.
  struct Case {
    std::string id, shown;
  } cases[] = {{"0123456789abcdef", "0123…"}, {"ab", "ab…"}, {"", "…"}, {"设备标识符号", "设备标识…"}};
  for (const auto& c : cases) EXPECT_EQ(rt::maskId(c.id), c.shown) << c.id;
}

class RemoteNotifierTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // The process id and the test name keep runs that go on side by side out of each other's
    // files.
    dir = std::filesystem::temp_directory_path() /
          ("kestrove_push_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    rt::Settings::o().set("storage", dir.string());
    rt::setTraceSink(
        [this](const std::string& level, const std::string& text) { traces.push_back(level + " " + text); });
  }
  void TearDown() override {
    rt::setTraceSink(nullptr);
    std::filesystem::remove_all(dir);
    ManualLoopTest::TearDown();
  }
  // Subscribes and answers what arrived: "token:<id>" or "status:<code>:<level>".
  Strings subscribe() {
    // The notifier lives only as long as this call, so the turn must pass before returning. A
    // second subscribe starts with a new notifier and no state in memory.
    auto notifier = std::make_shared<rt::RemoteNotifier>();
    Strings got;
    rt::EventListener onToken([&got](rt::Event& e) {
      got.push_back("token:" + dynamic_cast<rt::RemoteNotificationEvent&>(e).tokenId);
    });
    rt::EventListener onStatus([&got](rt::Event& e) {
      auto& s = dynamic_cast<rt::StatusEvent&>(e);
      got.push_back("status:" + s.code + ":" + s.level);
    });
    notifier->addEventListener(rt::RemoteNotificationEvent::TOKEN, onToken);
    notifier->addEventListener(rt::StatusEvent::STATUS, onStatus);
    notifier->subscribe({{"alert", "badge", "sound"}});
    // Nothing may arrive inside the subscribe call itself.
    EXPECT_TRUE(got.empty());
    advance(0);
    return got;
  }
  std::filesystem::path dir;
  Strings traces;
};

TEST_F(RemoteNotifierTest, StylesOnlyOnIosAndAndroid) {
  struct Case {
    const char* platform;
    size_t styles;
  } cases[] = {{"iOS", 3}, {"Android", 3}, {"Windows", 0}, {"Others", 0}};
  for (const auto& c : cases) {
    rt::Settings::o().set("platform", c.platform);
    EXPECT_EQ(rt::RemoteNotifier::supportedNotificationStyles().size(), c.styles) << c.platform;
  }
}

TEST_F(RemoteNotifierTest, ATokenSettingIsGrantedATurnLater) {
  rt::Settings::o().set("push.deviceToken", "feedface");
  EXPECT_EQ(subscribe(), (Strings{"token:feedface"}));
  // The log shows the masked form, while the event carries the whole token.
  EXPECT_EQ(traces, (Strings{"DEBUG RemoteNotifier: device token feed…"}));
}

TEST_F(RemoteNotifierTest, AFailureSettingGivesAStatusEvent) {
  rt::Settings::o().set("push.registrationFails", "no network");
  EXPECT_EQ(subscribe(), (Strings{"status:registrationFailure:no network"}));
}

TEST_F(RemoteNotifierTest, TheDeviceTokenIsMadeOnceAndKeptPrivately) {
  Strings first = subscribe();
  ASSERT_EQ(first.size(), 1u);
  // Drops the six characters of "token:".
  std::string token = first[0].substr(6);
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // A new notifier answers the same token, so it must have come from the stored file.
  EXPECT_EQ(subscribe(), first);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "push-token.txt").c_str(), &st), 0);
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& t : traces) EXPECT_EQ(t.find(token), std::string::npos) << t;
}

TEST_F(RemoteNotifierTest, ADamagedTokenFileIsReplacedWithANote) {
  std::filesystem::create_directories(dir);
  rt::File((dir / "push-token.txt").string()).write(std::string("not a token"));
  Strings got = subscribe();
  ASSERT_EQ(got.size(), 1u);
  // Six characters of "token:" plus a fresh 64-digit token; the damaged text is not handed out.
  EXPECT_EQ(got[0].size(), 6u + 64u);
  EXPECT_EQ(traces.front(),
            "ERROR RemoteNotifier: the stored device token in push-token.txt is damaged; a new one is made");
}

TEST_F(RemoteNotifierTest, ANotifierThatWentAnswersNothing) {
  auto notifier = std::make_shared<rt::RemoteNotifier>();
  notifier->subscribe();
  // Released before the turn comes. The missing file shows that the token is made on that turn and
  // not inside subscribe.
  notifier.reset();
  advance(0);
  EXPECT_FALSE(std::filesystem::exists(dir / "push-token.txt"));
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
