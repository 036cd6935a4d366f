#include "ext/MemwarnExtension.h"

#include <csignal>
#include <cstdlib>
#include <vector>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace ext {

namespace {

volatile std::sig_atomic_t gSignals = 0;

void onSignal(int) { gSignals = gSignals + 1; }

// The one shared observer of this run: the contexts it reports to, and the warning sources it watches.
struct Observer : rt::Runtime::Service {
  std::vector<rt::StatusSender> contexts;
  uint64_t poller = 0;
  std::sig_atomic_t seen = 0;
  rt::TimerHandle timed;
  void tearDown() override {
    if (poller) rt::Loop::main().removePoller(poller);
    poller = 0;
    timed.cancel();
  }
};

Observer& observer() { return rt::Runtime::current().service<Observer>(rt::Runtime::Rank::Base); }

void addObserver(const rt::StatusSender& sender) {
  Observer& o = observer();
  o.contexts.push_back(sender);
  rt::trace("DEBUG", "memwarn: observer added");
  if (o.poller) return;
  static bool installed = false;
  if (!installed) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
    installed = true;
  }
  o.seen = gSignals;
  o.poller = rt::Loop::main().addPoller(rt::Loop::Callback([] {
    Observer& me = observer();
    while (me.seen != gSignals) {
      me.seen = me.seen + 1;
      raiseMemoryWarning();
    }
  }));
  std::string at = rt::Settings::o().get("memoryWarning.atMs");
  if (!at.empty()) {
    char* end = nullptr;
    double ms = std::strtod(at.c_str(), &end);
    if (end == at.c_str() || *end != '\0' || !(ms >= 0)) {
      rt::trace("ERROR", "memwarn: memoryWarning.atMs is not a number of milliseconds: " + at);
    } else {
      o.timed = rt::TimerHandle::timeout(rt::Loop::Callback([] { raiseMemoryWarning(); }), ms);
    }
  }
}

}  // namespace

void raiseMemoryWarning() {
  Observer& o = observer();
  rt::trace("INFO", "memwarn: memory warning");
  std::vector<rt::StatusSender> live;
  for (const auto& sender : o.contexts)
    if (sender.alive()) {
      sender(kMemoryWarningCode, "");
      live.push_back(sender);
    }
  o.contexts = std::move(live);
}

void memwarnExtInitializer() {
  rt::trace("DEBUG", "memwarnExtInitializer");
  rt::ExtensionContext::registerExtension(kMemwarnId, memwarnContextInitializer);
}

bool memwarnContextInitializer(const rt::Value&, const rt::StatusSender& sender, rt::NativeContext& out) {
  rt::trace("DEBUG", "memwarnContextInitializer");
  out.functions["addObserver"] = [sender](const rt::ValueList&) {
    addObserver(sender);
    return rt::Value(nullptr);
  };
  out.finalizer = memwarnContextFinalizer;
  return true;
}

void memwarnContextFinalizer() { rt::trace("DEBUG", "memwarnContextFinalizer"); }
void memwarnExtFinalizer() { rt::trace("DEBUG", "memwarnExtFinalizer"); }

}  // namespace ext
