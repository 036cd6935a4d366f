// The callback-list rule (snapshot, skip what was removed, leave what was added for the next run),
// one table of cases run against every list that follows it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "fl/Frames.h"
#include "rt/CallbackList.h"
#include "rt/Event.h"
#include "rt/Loop.h"
#include "support/ManualLoop.h"
#include "ui/CSystemEvent.h"

namespace {

// What a case can do to a list: add a named callback, remove it, remove them all, run the list.
struct Users {
  // Lets one set of cases drive lists with quite different interfaces. Each adapter translates
  // names into whatever its list needs for removal: the name itself, an id, a pointer or the very
  // object that was added.
  virtual ~Users() = default;
  virtual void add(const std::string& name, std::function<void()> f) = 0;
  virtual void remove(const std::string& name) = 0;
  // Has to work from inside a callback, and it also detaches whatever a case leaves behind at its
  // end.
  virtual void removeAll() = 0;
  virtual void run() = 0;
  // Whether a run may start from inside a run.
  virtual bool reentrant() const { return true; }
};

// The primitive itself.
struct BareList : Users {
  struct Entry {
    std::string name;
    std::function<void()> f;
    bool removed = false;
  };
  rt::CallbackList<Entry> list;
  void add(const std::string& name, std::function<void()> f) override { list.add(Entry{name, std::move(f)}); }
  void remove(const std::string& name) override {
    // Matches by name, so the callbacks that a case has registered at one time need different
    // names.
    list.removeFirst([&](const Entry& e) { return e.name == name; });
  }
  void removeAll() override { list.clear(); }
  void run() override {
    list.run([](const Entry& e) { e.f(); });
  }
};

// An event dispatcher's listener table.
struct Listeners : Users {
  // Each adapter object has its own dispatcher. The listeners are kept by name because removal is
  // given the same listener object that was added.
  std::shared_ptr<rt::EventDispatcher> d = std::make_shared<rt::EventDispatcher>();
  std::map<std::string, rt::EventListener> byName;
  void add(const std::string& name, std::function<void()> f) override {
    byName[name] = rt::EventListener([f](rt::Event&) { f(); });
    d->addEventListener("ping", byName[name]);
  }
  void remove(const std::string& name) override { d->removeEventListener("ping", byName[name]); }
  void removeAll() override {
    // Goes through the names ever added, including those already removed, so removing a listener a
    // second time must do no harm. The other adapters that keep a map rely on the same.
    for (const auto& [name, l] : byName) d->removeEventListener("ping", l);
  }
  void run() override {
    rt::Event e("ping");
    d->dispatchEvent(e);
  }
};

// The loop's frame handlers (a frame cannot start inside a frame).
struct FrameHandlers : Users {
  std::map<std::string, uint64_t> ids;
  void add(const std::string& name, std::function<void()> f) override {
    ids[name] = rt::Loop::main().addFrameHandler(std::move(f));
  }
  void remove(const std::string& name) override { rt::Loop::main().removeFrameHandler(ids[name]); }
  void removeAll() override {
    for (const auto& [name, id] : ids) rt::Loop::main().removeFrameHandler(id);
  }
  // Advances by the length of one frame, so each run gives the handlers exactly one call. At 30
  // frames a second that is 33.3 ms.
  void run() override { rt::Loop::main().advance(1000.0 / rt::Loop::main().frameRate()); }
  bool reentrant() const override { return false; }
};

// The loop's pollers (a turn of the loop may run the loop).
struct Pollers : Users {
  std::map<std::string, uint64_t> ids;
  void add(const std::string& name, std::function<void()> f) override {
    ids[name] = rt::Loop::main().addPoller(std::move(f));
  }
  void remove(const std::string& name) override { rt::Loop::main().removePoller(ids[name]); }
  void removeAll() override {
    for (const auto& [name, id] : ids) rt::Loop::main().removePoller(id);
  }
  // Takes a turn of the loop without moving the time forward, which is enough to call the pollers.
  void run() override { rt::Loop::main().runDue(); }
};

// The display list's frame register.
struct FrameRegister : Users {
  // The register calls objects rather than functions, so each callback is wrapped in a small
  // stepper.
  struct Step : fl::frames::Stepper {
    std::function<void()> f;
    void stepFrame() override { f(); }
  };
  std::map<std::string, std::unique_ptr<Step>> steps;
  // The register is handed raw pointers to the steppers, so they are taken out of it before the
  // map destroys them.
  ~FrameRegister() override { removeAll(); }
  void add(const std::string& name, std::function<void()> f) override {
    auto& s = steps[name];
    // A name that is added again reuses its stepper and only gets a new function.
    if (!s) s = std::make_unique<Step>();
    s->f = std::move(f);
    fl::frames::addStepper(s.get());
  }
  // Only unregisters and leaves the stepper in the map. A callback may remove itself, and erasing
  // the entry would destroy the function while it is still running.
  void remove(const std::string& name) override { fl::frames::removeStepper(steps[name].get()); }
  void removeAll() override {
    for (const auto& [name, s] : steps) fl::frames::removeStepper(s.get());
  }
  void run() override { fl::frames::broadcast(); }
};

// The stage event hub's frame functions.
struct StageHub : Users {
  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  std::shared_ptr<fl::Sprite> root = std::make_shared<fl::Sprite>();
  std::map<std::string, CSystemEvent::FrameFunction> byName;
  // The root is put on the stage before the hub is started with it.
  StageHub() {
    stage->addChild(root);
    CSystemEvent::init(root);
  }
  // The hub is static, so it is reset here for the next adapter to start it again with a root of
  // its own.
  ~StageHub() override { CSystemEvent::reset(); }
  void add(const std::string& name, std::function<void()> f) override {
    byName[name] = CSystemEvent::FrameFunction(std::move(f));
    CSystemEvent::addEnterFrame(byName[name]);
  }
  void remove(const std::string& name) override { CSystemEvent::removeEnterFrame(byName[name]); }
  void removeAll() override {
    for (const auto& [name, f] : byName) CSystemEvent::removeEnterFrame(f);
  }
  void run() override {
    rt::Event e(rt::Event::ENTER_FRAME);
    // Dispatches to this root alone, which is enough to run the hub's functions without a frame of
    // the whole display list.
    root->dispatchEvent(e);
  }
};

// One scenario of the rule. It is played the given number of times, and a bar is logged after each
// outer run, so the expected list also shows in which run a callback was called.
struct Case {
  const char* name;
  // Registers the case's callbacks; they write their names to log.
  std::function<void(Users&, std::vector<std::string>& log)> setup;
  int runs;
  std::vector<std::string> expected;  // "|" ends a run
  // Set for a scenario that starts a run inside a run. Lists that cannot do this leave it out.
  bool reentrant = false;
};

std::vector<Case> cases() {
  // Makes a callback that only logs its name. It keeps a reference to the log, which therefore has
  // to outlive the registration.
  auto logs = [](std::vector<std::string>& log, std::string name) {
    return [&log, name] { log.push_back(name); };
  };
  return {
      {"a callback removes itself",
       [=](Users& u, std::vector<std::string>& log) {
         // B must still be called in the first run: taking A out while A is running must not make
         // the run step over its neighbour.
         u.add("A", [&u, &log] {
           log.push_back("A");
           u.remove("A");
         });
         u.add("B", logs(log, "B"));
       },
       2,
       {"A", "B", "|", "B", "|"}},
      {"a callback removes a later neighbour",
       [=](Users& u, std::vector<std::string>& log) {
         u.add("A", [&u, &log] {
           log.push_back("A");
           // B is still ahead in the run under way and must be skipped there, not just from the
           // next run on. C shows that the run goes on past it.
           u.remove("B");
         });
         u.add("B", logs(log, "B"));
         u.add("C", logs(log, "C"));
       },
       2,
       {"A", "C", "|", "A", "C", "|"}},
      {"a callback removes an earlier neighbour",
       [=](Users& u, std::vector<std::string>& log) {
         u.add("A", logs(log, "A"));
         u.add("B", [&u, &log] {
           log.push_back("B");
           // A has already had its turn, so its removal shows only in the second run.
           u.remove("A");
         });
       },
       2,
       {"A", "B", "|", "B", "|"}},
      {"a callback added during a run waits for the next",
       [=](Users& u, std::vector<std::string>& log) {
         // Shared because the callback outlives this setup function. It makes A add D once only,
         // otherwise each run would register it again. D then comes last in the second run, in
         // order of registration.
         auto added = std::make_shared<bool>(false);
         u.add("A", [&u, &log, added, logs] {
           log.push_back("A");
           if (!*added) u.add("D", logs(log, "D"));
           *added = true;
         });
         u.add("B", logs(log, "B"));
       },
       2,
       {"A", "B", "|", "A", "B", "D", "|"}},
      {"a callback removes them all",
       [=](Users& u, std::vector<std::string>& log) {
         // B is dropped from the run under way, and the second run, over an empty list, logs
         // nothing but its bar.
         u.add("A", [&u, &log] {
           log.push_back("A");
           u.removeAll();
         });
         u.add("B", logs(log, "B"));
       },
       2,
       {"A", "|", "|"}},
      {"a callback runs the list again",
       [=](Users& u, std::vector<std::string>& log) {
         auto depth = std::make_shared<int>(0);
         u.add("A", [&u, &log, depth] {
           log.push_back("A");
           // Ends the recursion at the second level. The outer A starts an inner run, which logs A
           // and B, and then the outer run goes on to its own B: A, A, B, B.
           if (*depth > 0) return;
           ++*depth;
           u.run();
           --*depth;
         });
         u.add("B", logs(log, "B"));
       },
       1,
       {"A", "A", "B", "B", "|"},
       true},
  };
}

}  // namespace

// The base fixture supplies the loop that the frame handlers and the pollers are registered with.
template <class U>
class CallbackListUsersTest : public ManualLoopTest {};

using AllUsers = ::testing::Types<BareList, Listeners, FrameHandlers, Pollers, FrameRegister, StageHub>;
TYPED_TEST_SUITE(CallbackListUsersTest, AllUsers);

TYPED_TEST(CallbackListUsersTest, RunOverASnapshotSkippingWhatWasRemovedAndLeavingWhatWasAdded) {
  for (const Case& c : cases()) {
    // A new adapter for each scenario, so the names and registrations of one do not reach the
    // next.
    TypeParam users;
    if (c.reentrant && !users.reentrant()) continue;
    std::vector<std::string> log;
    c.setup(users, log);
    for (int i = 0; i < c.runs; ++i) {
      users.run();
      log.push_back("|");
    }
    EXPECT_EQ(log, c.expected) << c.name;
    // Some of these lists belong to the whole process and outlive the adapter. What is still
    // registered refers to the log and the adapter, so it has to be detached before both go out of
    // scope.
    users.removeAll();
  }
  // An exception caught by the loop would not reach the test by itself, so the collected ones are
  // checked as well.
  EXPECT_TRUE(this->uncaught.empty());
}
