// The client's readers of HTTP replies under libFuzzer, answered by a loopback HTTP server inside the
// program (the way the tests' server answers them, over a real socket and the runtime's URL loading):
// the version check of the loading screen (and the update check it goes on to), the login's token
// route (the mobile login tapped), the gate and, when the gate names a host, the session's entry, the
// store's receipt post ("/iap/buyIAP", a stand-in store purchase), and the microblog proxy's reply to a
// status post: one of the four an input, picked by its length. One headless engine for the whole run,
// as ReplyFuzz.h makes it.
//
// An input is the body of every HTTP reply; when it is a JSON array, its elements stand in the order the
// four ask them (version check, update manifest, token, gate, the session's entry, receipt post, proxy):
// each HTTP request gets the JSON text of the next element from its way's first one (the last element
// answers every later request), and the session's requests the elements from the entry's on. The
// reply's status is 200 unless the body starts with three digits and a newline ("503\n..."), which
// are the status. Set KESTROVE_SOURCE_DIR and KESTROVE_BUNDLE_DIR as for the reply targets; with
// KESTROVE_FUZZ_ROUTES set each HTTP path asked is written to it as "http:PATH" (the session's routes
// as they are):
//   KESTROVE_SOURCE_DIR=$PWD KESTROVE_BUNDLE_DIR=build/test/bundle build/fuzz/fuzz/fuzz_http_replies \
//     -entropic=0 -rss_limit_mb=2048 -timeout=30 -max_total_time=300 CORPUS
// (-entropic=0: libFuzzer's bookkeeping of this target's some 27,000 features an input took 48 % of a run).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ReplyFuzz.h"
#include "bridges/CModuleShareWeibo.h"
#include "extensions/ProductStore.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "shop/CModuleIAP.h"
#include "rt/Http.h"
#include "session/CDataAuth.h"
#include "startup/WebLogin.h"

namespace {

// Answers each HTTP request on its own connection with the next of the input's bodies.
class LoopbackServer {
 public:
  LoopbackServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 16);
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    std::thread([this] { serve(); }).detach();  // the whole run's, as the engine is
  }
  int port() const { return port_; }
  // The next request gets bodies[first] (the last one when there are fewer), the one after it the next.
  void answerWith(std::vector<std::string> bodies, size_t first) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_ = std::move(bodies);
    next_ = first;
  }
  int asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(next_);
  }

 private:
  void serve() {
    for (;;) {
      int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request = readRequest(c);
      std::string body;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!bodies_.empty()) body = bodies_[std::min(next_, bodies_.size() - 1)];
        ++next_;
      }
      notePath(request);
      int status = 200;
      if (body.size() >= 4 && std::isdigit(uint8_t(body[0])) && std::isdigit(uint8_t(body[1])) &&
          std::isdigit(uint8_t(body[2])) && body[3] == '\n') {
        status = std::stoi(body.substr(0, 3));
        body = body.substr(4);
      }
      std::string head = "HTTP/1.1 " + std::to_string(status) + " Fuzz\r\nContent-Type: application/json\r\n" +
                         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      sendAll(c, head + body);
      ::shutdown(c, SHUT_WR);
      char drain[256];
      while (::recv(c, drain, sizeof drain, 0) > 0) {
      }
      ::close(c);
    }
  }
  // The request's head and as much body as its Content-Length says.
  static std::string readRequest(int c) {
    std::string in;
    char buf[4096];
    size_t headEnd = std::string::npos;
    size_t want = 0;
    for (;;) {
      if (headEnd != std::string::npos && in.size() >= headEnd + 4 + want) break;
      ssize_t got = ::recv(c, buf, sizeof buf, 0);
      if (got <= 0) break;
      in.append(buf, size_t(got));
      if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
        std::string lower;
        for (size_t i = 0; i < headEnd; ++i) lower += char(std::tolower(uint8_t(in[i])));
        auto at = lower.find("content-length:");
        if (at != std::string::npos) want = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
      }
    }
    return in;
  }
  static void sendAll(int c, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(c, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += size_t(n);
    }
  }
  void notePath(const std::string& request) {
    static const char* file = std::getenv("KESTROVE_FUZZ_ROUTES");
    if (!file || !*file) return;
    auto start = request.find(' ');
    auto end = start == std::string::npos ? start : request.find_first_of(" ?", start + 1);
    if (end == std::string::npos) return;
    std::string path = request.substr(start + 1, end - start - 1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (noted_.insert(path).second) std::ofstream(file, std::ios::app) << "http:" << path << "\n";
  }

  int listen_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> bodies_;
  size_t next_ = 0;
  std::set<std::string> noted_;
};

LoopbackServer& server() {
  static LoopbackServer* s = new LoopbackServer();  // never destroyed: its thread serves the whole run
  return *s;
}

const replyfuzz::Feature& feature() {
  static const replyfuzz::Feature f = [] {
    std::string port = std::to_string(server().port());
    replyfuzz::Feature f{.residents = {"CModuleIAP"}};
    for (const char* key : {"server.authHost", "server.gateHost", "server.updateHost"})
      f.settings.emplace_back(key, "127.0.0.1");
    for (const char* key : {"server.authPort", "server.gatePort", "server.updatePort"}) f.settings.emplace_back(key, port);
    f.settings.emplace_back("server.resourceBase", "http://127.0.0.1:" + port + "/res/");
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
        world.advance(5);
        ::usleep(20);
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
      blog->proxyURI = "http://127.0.0.1:" + std::to_string(server().port()) + "/" + shareWeiboView::PROXY_PATH;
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
