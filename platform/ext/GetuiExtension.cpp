/*
 * Runs a local push client and connects it to the runtime's extension interface. The context
 * initializer keeps the status sender and fills the context's function table; getuiInit goes
 * through start, which checks the credentials, creates the client and then sends the client id on
 * the kept sender. The functions share one Manager per runtime, so the id goes to the context that
 * was initialised last before the start.
 */
#include "ext/GetuiExtension.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

#include "ext/MACAddressExtension.h"
#include "rt/Error.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace ext {

namespace {

struct Client {
  std::string appId, appVersion, token;
};

// getuiManager: the one shared manager of this run.
struct Manager : rt::Runtime::Service {
  std::unique_ptr<Client> client;
  rt::StatusSender context;
};

Manager& manager() { return rt::Runtime::current().service<Manager>(rt::Runtime::Rank::Base); }

bool credential(const std::string& s) {
  if (s.size() != 22) return false;
  // isalnum is undefined for negative char values, hence the cast.
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A missing, null or undefined argument gives the empty string, which credential then refuses for
// the app id, key and secret.
std::string text(const rt::ValueList& args, size_t i) {
  return i < args.size() && !args[i].isNullish() ? args[i].toString() : std::string();
}

void start(const rt::ValueList& args) {
  Manager& m = manager();
  // While a client runs, a second start does nothing and does not even check its arguments;
  // getuiStop has to come first to start with another app id.
  if (m.client) return;
  std::string appId = text(args, 0), appKey = text(args, 1), appSecret = text(args, 2);
  if (!credential(appId) || !credential(appKey) || !credential(appSecret)) {
    rt::trace("ERROR",
              "getui: the push client could not start: the app id, app key and app secret must each "
              "be 22 letters and digits");
    return;
  }
  m.client = std::make_unique<Client>();
  m.client->appId = appId;
  m.client->appVersion = text(args, 3);
  rt::trace("INFO", "getui: push client started for app " + rt::maskId(appId));
  std::string clientId = getuiClientId(appId);
  rt::trace("DEBUG", "getui: registered, client id " + rt::maskId(clientId));
  m.context(kClientIdCode, clientId);
}

}  // namespace

std::string getuiClientId(const std::string& appId) {
  std::string set = rt::Settings::o().get("push.clientId");
  if (!set.empty()) return set;
  // The id is the first 16 bytes of a SHA-256 digest in hexadecimal, high half of each byte first
  // (0x3F gives "3f"), so the same app id and device identifier give the same id in each run.
  std::string seed = appId + "\n" + deviceIdentifier();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(seed.data(), seed.size(), digest, &n, EVP_sha256(), nullptr);
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 15];
  }
  return out;
}

// Asking this creates the Manager service if it is not there yet, but never a client.
bool getuiClientRunning() { return manager().client != nullptr; }
std::string getuiClientToken() { return manager().client ? manager().client->token : std::string(); }

void getuiExtInitializer() { rt::ExtensionContext::registerExtension(kGetuiId, getuiContextInitializer); }

bool getuiContextInitializer(const rt::Value&, const rt::StatusSender& sender, rt::NativeContext& out) {
  manager().context = sender;
  out.functions["getuiInit"] = [](const rt::ValueList& args) {
    start(args);
    return rt::Value(nullptr);
  };
  out.functions["getuiStop"] = [](const rt::ValueList&) {
    if (manager().client) rt::trace("INFO", "getui: push client stopped");
    manager().client.reset();
    return rt::Value(nullptr);
  };
  out.functions["getuiRegToken"] = [](const rt::ValueList& args) {
    Manager& m = manager();
    if (!m.client || args.empty() || args[0].isNullish()) return rt::Value(nullptr);
    m.client->token = args[0].toString();
    rt::trace("DEBUG", "getui: device token " + rt::maskId(m.client->token));
    return rt::Value(nullptr);
  };
  out.finalizer = getuiContextFinalizer;
  return true;
}

void getuiContextFinalizer() {}
void getuiExtFinalizer() {}

}  // namespace ext
