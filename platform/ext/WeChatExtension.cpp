/*
 * Backs the sharing functions with state held per runtime, so the function lambdas capture nothing
 * and reach it through wechatManager(). A share call builds a message, and record() stores it and
 * queues an answer address, which goes out as an invoke event. That address only becomes a status
 * event if it is passed back through handleURL(). registerApp has to come before sharing, because
 * the app id forms the scheme that record() writes and handleURL() checks.
 */
#include "ext/WeChatExtension.h"

#include "ext/NativeSupport.h"
#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/NativeApplication.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace ext {

namespace {

// The native singleton: the context it serves, the registered app, what was sent, the pending returns.
struct WeChatManagerState : rt::Runtime::Service {
  rt::StatusSender sender;
  std::string appId;
  std::vector<std::string> registered;
  std::vector<WeChatMessage> sent;
  // One handle is added per answered message, and none is removed before tearDown.
  std::vector<rt::TimerHandle> returns;
  void tearDown() override { returns.clear(); }
};

WeChatManagerState& wechatManager() {
  return rt::Runtime::current().service<WeChatManagerState>(rt::Runtime::Rank::Base);
}

std::string schemeOf(const std::string& appId) { return appId + "://"; }

bool installed() { return rt::Settings::o().get("wechat.installed") != "false"; }

std::shared_ptr<fl::BitmapData> bitmapOf(const rt::ValueList& args, size_t i) {
  if (i >= args.size()) return nullptr;
  return std::dynamic_pointer_cast<fl::BitmapData>(args[i].asHandle());
}

// A missing or non-text argument becomes the empty text, so callers need no count or type checks.
std::string textOf(const rt::ValueList& args, size_t i) {
  return i < args.size() && args[i].isString() ? args[i].toString() : std::string();
}

void record(WeChatMessage message) {
  WeChatManagerState& m = wechatManager();
  // Taken before the message is appended, so numbering starts at 1: with two messages kept, the
  // next is 3 and goes to "wechat-sent/3.json".
  size_t n = m.sent.size() + 1;
  std::string base = "wechat-sent/" + std::to_string(n);
  try {
    writeStorageFile(base + ".json",
                     rt::JSON::stringify(rt::Value::object({{"kind", message.kind},
                                                            {"scene", message.scene},
                                                            {"title", message.title},
                                                            {"description", message.description},
                                                            {"url", message.url},
                                                            {"appId", m.appId}})));
    if (!message.thumbnail.empty()) writeStorageFile(base + "-thumb.jpg", message.thumbnail);
    if (!message.picture.empty()) writeStorageFile(base + "-picture.jpg", message.picture);
  } catch (const rt::Error& e) {
    // A failed write skips the remaining files of this message, but it is still kept in memory and
    // answered.
    rt::trace("ERROR", "wechat: " + e.message());
  }
  rt::trace("INFO", "wechat: sent " + message.kind + " message " + std::to_string(n));
  m.sent.push_back(std::move(message));
  // The messenger returns to the game on a later turn, its answer in the address.
  std::string response = rt::Settings::o().get("wechat.response");
  if (response.empty()) response = "ok";
  if (response == "none") return;
  std::string address = schemeOf(m.appId) + "platformId=wechat&resp=" + (response == "ok" ? "ok" : "error") +
                        "&n=" + std::to_string(n);
  // The address is captured by value because the callback runs after this function has returned.
  m.returns.push_back(rt::TimerHandle::timeout(rt::Loop::Callback([address] {
    rt::NativeApplication::nativeApplication().invoke({rt::Value(address), rt::Value(kWeChatSourceApp),
                                                       rt::Value("")});
  }), 0));
}

void handleURL(const std::string& url) {
  WeChatManagerState& m = wechatManager();
  if (url.size() > kMaxWeChatUrl) {
    rt::trace("ERROR", "wechat: an address of " + std::to_string(url.size()) + " characters is refused");
    return;
  }
  std::string scheme = schemeOf(m.appId);
  if (m.appId.empty() || url.compare(0, scheme.size(), scheme) != 0) {
    rt::trace("WARN", "wechat: an address not of the registered app is ignored");
    return;
  }
  std::string query = url.substr(scheme.size());
  std::string response;
  size_t at = 0;
  // At most 8 fields are read, and the last "resp=" wins. In "platformId=wechat&resp=ok&n=2" the
  // first field ends at 17, so the second starts at 18 and yields "ok". After the last field, at
  // is one past the size, which ends the loop.
  for (int fields = 0; at <= query.size() && fields < 8; ++fields) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string field = query.substr(at, end - at);
    if (field.rfind("resp=", 0) == 0) response = field.substr(5);
    at = end + 1;
  }
  if (response == "ok") {
    // An "error" answer sends no event and leaves no trace.
    if (m.sender.alive()) m.sender(kWeChatSentOkCode, "");
  } else if (response != "error") {
    rt::trace("WARN", "wechat: an address without a known answer is ignored");
  }
}

}  // namespace

void wechatExtInitializer() {
  rt::trace("DEBUG", "wechatExtInitializer");
  rt::ExtensionContext::registerExtension(kWeChatId, wechatContextInitializer);
}

bool wechatContextInitializer(const rt::Value&, const rt::StatusSender& sender, rt::NativeContext& out) {
  rt::trace("DEBUG", "wechatContextInitializer");
  // A newer context replaces the sender, so later status events go to that one.
  wechatManager().sender = sender;
  out.functions["isWXAppInstalled"] = [](const rt::ValueList&) { return rt::Value(installed()); };
  out.functions["shareImage"] = [](const rt::ValueList& args) {
    WeChatMessage message{"image", kWeChatTimelineScene, "", "", "", "", ""};
    // Without a bitmap the field stays empty, and record() then writes no file for it.
    if (auto thumb = bitmapOf(args, 0)) message.thumbnail = fl::encodeJpegPicture(*thumb, 80);
    if (auto picture = bitmapOf(args, 1)) message.picture = fl::encodeJpegPicture(*picture, 80);
    record(std::move(message));
    return rt::Value(nullptr);
  };
  out.functions["shareLink"] = [](const rt::ValueList& args) {
    WeChatMessage message{"link", kWeChatTimelineScene, textOf(args, 0), textOf(args, 1), textOf(args, 2), "", ""};
    std::string path = textOf(args, 3);
    if (!path.empty()) {
      try {
        // A path without a leading slash is resolved against the application directory. A file
        // that is absent or fails to read leaves the link to be sent without a thumbnail.
        rt::File file = path[0] == '/' ? rt::File(path) : rt::File::applicationDirectory().resolvePath(path);
        if (file.valid() && file.exists()) message.thumbnail = file.readAll(1 << 20).toString();
      } catch (const rt::Error& e) {
        rt::trace("ERROR", "wechat: thumbnail not read: " + e.message());
      }
    }
    record(std::move(message));
    return rt::Value(nullptr);
  };
  out.functions["handleURL"] = [](const rt::ValueList& args) {
    handleURL(textOf(args, 0));
    return rt::Value(nullptr);
  };
  out.functions["registerApp"] = [](const rt::ValueList& args) {
    WeChatManagerState& m = wechatManager();
    m.appId = textOf(args, 0);
    // Repeated ids are kept too, and the file is rewritten from the whole list. Addresses already
    // queued keep the scheme of the id they were built with.
    m.registered.push_back(m.appId);
    std::string all;
    for (const auto& id : m.registered) all += id + "\n";
    try {
      writeStorageFile("wechat-sent/registered.txt", all);
    } catch (const rt::Error& e) {
      rt::trace("ERROR", "wechat: " + e.message());
    }
    return rt::Value(nullptr);
  };
  out.finalizer = wechatContextFinalizer;
  return true;
}

// The registered ids, sent messages and queued returns are left in place here.
void wechatContextFinalizer() { rt::trace("DEBUG", "wechatContextFinalizer"); }
void wechatExtFinalizer() { rt::trace("DEBUG", "wechatExtFinalizer"); }

std::vector<WeChatMessage> wechatSentMessages() { return wechatManager().sent; }
std::vector<std::string> wechatRegisteredApps() { return wechatManager().registered; }

}  // namespace ext
