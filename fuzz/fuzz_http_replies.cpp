// The client's readers of HTTP replies under libFuzzer, answered by a stand-in server inside the
// program: the runtime's URL loading connects to the stand-in's local socket (rt/Http.h's stand-in) in
// place of a host, and reads the replies as it reads a host's (status line, headers, body); the
// stand-in answers from the frame loop's poller, with no thread and no real time in the loop. The four ways: the version check of the
// loading screen (and the update check it goes on to), the login's token route (the mobile login
// tapped), the gate and, when the gate names a host, the session's entry, the store's receipt post
// ("/iap/buyIAP", a stand-in store purchase), and the microblog proxy's reply to a status post: one of
// the four an input, picked by its length. One headless engine for the whole run, as ReplyFuzz.h makes it.
//
// An input is the body of every HTTP reply; when it is a JSON array, its elements stand in the order the
// four ask them (version check, update manifest, token, gate, the session's entry, receipt post, proxy):
// each HTTP request gets the JSON text of the next element from its way's first one (the last element
// answers every later request), and the session's requests the elements from the entry's on. The
// reply's status is 200 unless the body starts with three digits and a newline ("503\n..."), which
// are the status. Only the host the settings name (kHost:kPort) is answered: a request for any other,
// and an https one, is closed unanswered (the transfer fails, as where nothing listens). Set KESTROVE_SOURCE_DIR and KESTROVE_BUNDLE_DIR as for the reply
// targets; with KESTROVE_FUZZ_ROUTES set each HTTP path asked is written to it as "http:PATH" (the
// session's routes as they are):
//   KESTROVE_SOURCE_DIR=$PWD KESTROVE_BUNDLE_DIR=build/test/bundle build/fuzz/fuzz/fuzz_http_replies \
//     -entropic=0 -rss_limit_mb=2048 -timeout=30 -max_total_time=300 CORPUS
// (-entropic=0: libFuzzer's bookkeeping of this target's some 27,000 features an input took 48 % of a run).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HttpStandIn.h"
#include "ReplyFuzz.h"
#include "bridges/CModuleShareWeibo.h"
#include "extensions/ProductStore.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "shop/CModuleIAP.h"
#include "rt/Http.h"
#include "rt/Loop.h"
#include "session/CDataAuth.h"
#include "startup/WebLogin.h"

namespace {

using replyfuzz::kHost;
using replyfuzz::kPort;
replyfuzz::StandInServer& server() { return replyfuzz::httpStandIn(); }

const replyfuzz::Feature& feature() {
  static const replyfuzz::Feature f = [] {
    replyfuzz::Feature f{.residents = {"CModuleIAP"}};
    for (const char* key : {"server.authHost", "server.gateHost", "server.updateHost"}) f.settings.emplace_back(key, kHost);
    for (const char* key : {"server.authPort", "server.gatePort", "server.updatePort"}) f.settings.emplace_back(key, kPort);
    f.settings.emplace_back("server.resourceBase", std::string("http://") + kHost + ":" + kPort + "/res/");
    return f;
  }();
  return f;
}

// The purchase module keeps each transaction its receipt post left without a final verdict and posts
// them all again after every connection, and the platform store keeps them on file: an input leaves
// both as it found them (its transactions finished in the store, the module made again), or every later
// input would post the receipts of all the inputs before it.
void forgetPurchases(replyfuzz::World& world) {
  auto modules = CEngine::sharedEngine()->moduleManager();
  auto iap = std::dynamic_pointer_cast<CModuleIAP>(modules->getModule("CModuleIAP"));
  if (!iap) return;
  auto ids = iap->keptIdentifiers();
  if (ids.empty()) return;
  {
    ProductStore store;
    for (const auto& id : ids) store.finishTransaction(id);
    world.advance(10);
  }
  CEngine::exitModule("CModuleIAP");
  modules->unregister(rt::Value("CModuleIAP"));
  modules->register_<CModuleIAP>();
  CEngine::enterModule("CModuleIAP");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  replyfuzz::World& world = replyfuzz::World::of(feature());
  static const bool installed = (server().install(), true);
  (void)installed;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> bodies;
  std::vector<rt::Value> replies;
  rt::Value input;
  if (rt::JSON::tryParse(text, input) && input.isArray() && input.size() > 0) {
    for (const auto& r : input.items()) {
      bodies.push_back(rt::JSON::stringify(r));
      replies.push_back(r);
    }
  } else {
    bodies.push_back(text);
    replies.push_back(input);
  }
  // One of the four ways the client asks over HTTP an input, picked by its length (as the reply targets
  // pick their first action): each one enters its screens and builds them, and all four an input took
  // four times as long. An array's elements stand in the order of all four (version check, update
  // manifest, token, gate, the session's entry, receipt post, proxy): each way starts at its own.
  enum Way { kLoading, kLogin, kPurchase, kMicroblog, kWays };
  const Way way = Way(size % kWays);
  static constexpr size_t kFirstReply[kWays] = {0, 2, 5, 6};
  server().answerWith(bodies, kFirstReply[way]);
  size_t next = way == kLogin ? 4 : 0;
  // Runs the frames until no transfer is out and the session's requests are answered from the input
  // (a bound keeps a reader that asks again forever finite).
  auto settle = [&](int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      for (int spin = 0; spin < 2000 && rt::URLLoader::activeTransfers() > 0; ++spin) {
        rt::Loop::main().pump();  // the transfers and the stand-in's answers, the loop's time standing
        world.advance(5);
      }
      world.advance(50);
      world.session().handshakeNew();
      for (int i = 0; i < 16 && world.session().answerOldest(replies[std::min(next, replies.size() - 1)]); ++i) ++next;
    }
  };
  auto advance = [&](double ms) { world.advance(ms); };
  switch (way) {
    case kLoading:
      // The loading screen's version check, then the update check it goes on to.
      CEngine::enterModule("CModuleLoadingAndUpdate");
      settle(12);
      CEngine::exitModule("CModuleLoadingAndUpdate");
      settle(2);
      break;
    case kLogin:
      // The mobile login: the token route, then the gate and the session's entry.
      AuthManager::setUidAndToken(nullptr, nullptr);
      CEngine::enterModule("CModuleLogin");
      settle(6);
      if (replyfuzz::tap("loginInByMobileButton", advance)) settle(12);
      CEngine::exitModule("CModuleLogin");
      CEngine::exitModule("CModuleConnectServer");
      settle(2);
      break;
    case kPurchase:
      // A store purchase: its receipt posted to the gate.
      AuthManager::setUidAndToken("1001", "fuzz-token");
      CEventBus::sharedBus()->dispatchEventWith("KEvent_IAP_RequestProduct_Complete", false,
                                                rt::Value::object({{"iapproductid", "com.kestrove.diamond60"}}));
      settle(6);
      break;
    case kMicroblog: {
      // A status posted through the microblog proxy.
      auto blog = std::make_shared<MicroBlog>();
      blog->proxyURI = std::string("http://") + kHost + ":" + kPort + "/" + shareWeiboView::PROXY_PATH;
      blog->access_token("fuzz-token");
      blog->consumerKey("fuzz");
      blog->updateStatus("fuzz", std::string(64, 'j'));
      settle(2);
      break;
    }
    case kWays:
      break;
  }
  world.advance(1000);
  settle(1);
  for (const char* m : {"CModuleNetworkLoading", "CModuleConnectServer", "CModuleLogin", "CModuleLoadingAndUpdate"})
    CEngine::exitModule(m);
  world.advance(1000);
  replyfuzz::clearBoxes([&](double ms) { world.advance(ms); });
  forgetPurchases(world);
  return 0;
}
