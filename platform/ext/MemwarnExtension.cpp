#include "ext/MemwarnExtension.h"

#include <unistd.h>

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

// Set before the signal is shared, read by the shared handler only.
struct sigaction gLibrary {};            // the sharing library's action
volatile std::sig_atomic_t gShared = 0;  // the shared handler is in place
volatile std::sig_atomic_t gOwn = 0;     // the warning's handler was asked for

void onSharedSignal(int sig, siginfo_t* info, void* context) {
  // A thread of this process stopping another (pthread_kill) is the library's; a kill from anywhere is not.
  if (info && info->si_code == SI_TKILL && info->si_pid == ::getpid()) {
    if (gLibrary.sa_flags & SA_SIGINFO)
      gLibrary.sa_sigaction(sig, info, context);
    else if (gLibrary.sa_handler != SIG_DFL && gLibrary.sa_handler != SIG_IGN)
      gLibrary.sa_handler(sig);
    return;
  }
  if (gOwn) {
    onSignal(sig);
    return;
  }
  // As with nobody's handler: the signal, blocked while this runs, ends the process on return.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void installOwnHandler() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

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
  if (!gOwn) {
    if (!gShared) installOwnHandler();
    gOwn = 1;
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

void shareWarningSignal(const std::function<void()>& takeOver) {
  static bool done = false;
  if (done) return takeOver();
  done = true;
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGUSR1, &plain, nullptr);
  takeOver();
  struct sigaction library {};
  sigaction(SIGUSR1, nullptr, &library);
  bool taken = (library.sa_flags & SA_SIGINFO) ? library.sa_sigaction != nullptr
                                               : library.sa_handler != SIG_DFL && library.sa_handler != SIG_IGN;
  if (!taken) {
    if (gOwn) installOwnHandler();
    return;
  }
  gLibrary = library;
  struct sigaction shared {};
  shared.sa_sigaction = onSharedSignal;
  shared.sa_mask = library.sa_mask;  // the library's handler waits inside for the resuming signal
  sigaddset(&shared.sa_mask, SIGUSR1);
  shared.sa_flags = SA_SIGINFO | SA_RESTART;
  gShared = 1;
  sigaction(SIGUSR1, &shared, nullptr);
  rt::trace("INFO", "memwarn: SIGUSR1 shared with a library's own threads");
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
