// The QQ and microblog authorisations in the in-app web view (CustomWebView): each opens the platform's
// authorisation page and watches the locations the web view reports until the page redirects to the
// game's redirect address with a code, which it announces when the returned state is the one it sent.
// One object serves one attempt: callers make a new one each time. On "Android" no web view is made.
//
// The authorisation endpoints are settings ("login.qqAuthorizeUrl", "login.weiboAuthorizeUrl": the
// whole address of the page); unset, the login logs it and opens nothing. The state is the client id
// and 32 hexadecimal digits of the system's random source. A redirect counts only when its scheme, host
// and path are those of the configured redirect address; its query is parsed and percent-decoded, its
// fragment dropped. Codes and states appear in logs as four characters and "…".
#pragma once

#include <memory>
#include <string>

#include "fl/Stage.h"
#include "rt/Event.h"
#include "rt/Value.h"

class CustomWebView;
namespace rt {
class URLLoader;
}

class QQLoginEvent : public rt::Event {
 public:
  static constexpr const char* LOGIN_SUCCESSFUL = "LOGIN_SUCCESSFUL";
  QQLoginEvent(std::string type, rt::Value result = nullptr, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), result(std::move(result)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<QQLoginEvent>(*this); }
  // {code}
  rt::Value result;
};

class MicroBlogEvent : public rt::Event {
 public:
  static constexpr const char* LOGIN_RESULT = "loginResult";
  static constexpr const char* UPDATE_STATUS_RESULT = "updateStatusResult";
  MicroBlogEvent(std::string type, rt::Value result = nullptr, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable), result(std::move(result)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<MicroBlogEvent>(*this); }
  // {code}
  rt::Value result;
};

class MicroBlogErrorEvent : public rt::Event {
 public:
  static constexpr const char* LOGIN_ERROR = "loginError";
  static constexpr const char* UPDATE_STATUS_ERROR = "updateStatusError";
  explicit MicroBlogErrorEvent(std::string type, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<MicroBlogErrorEvent>(*this); }
  std::string message;
  int code = 0;
};

// The parts of an address a redirect is judged by.
struct WebLoginAddress {
  std::string scheme, host, path;  // scheme and host in lower case; path "/" when empty
  rt::Value query;                 // name -> percent-decoded value (the last of a repeated name)
};
// Parses an http(s) address; false for anything else or anything malformed.
bool parseWebLoginAddress(const std::string& url, WebLoginAddress& out);
// encodeURIComponent.
std::string encodeUriComponent(const std::string& text);
// The client id followed by 32 hexadecimal digits of the system's random source.
std::string makeLoginState(const std::string& clientId);

class QQLoginView : public rt::EventDispatcher {
 public:
  static constexpr const char* AUTHORIZE_SETTING = "login.qqAuthorizeUrl";
  QQLoginView(std::string consumerKey, std::string redirectUri);
  ~QQLoginView() override;

  void webviewLogin(const std::shared_ptr<fl::Stage>& stage);
  // "url_finish_load": judges the location.
  void loginFinish(rt::Event& event);
  // "web_view_close", and after a redirect: both listeners off, the web view disposed.
  void webViewClose(rt::Event& event);

  const std::shared_ptr<CustomWebView>& webView() const { return _webView; }
  const std::string& state() const { return _localConnectionChanel; }
  // The address last opened ("" before webviewLogin or without an endpoint).
  const std::string& address() const { return _address; }

 private:
  void close();

  std::shared_ptr<CustomWebView> _webView;
  std::string _consumerKey, _redirectUri, _localConnectionChanel, _address;
  rt::EventListener _onFinish = rt::EventListener::bind(this, &QQLoginView::loginFinish);
  rt::EventListener _onClose = rt::EventListener::bind(this, &QQLoginView::webViewClose);
};

// The microblog client. Besides the authorisation it posts a status with a picture through the game's
// proxy (proxyURI): a multipart POST of status, source, access_token and the picture, answered by
// "updateStatusResult" (a MicroBlogEvent, result the proxy's reply) or "updateStatusError" (a
// MicroBlogErrorEvent), always on a later turn. The token stays in memory, is never logged, and goes
// only to an https proxy or one on the loopback host: any other proxy fails the post at once.
class MicroBlog : public rt::EventDispatcher {
 public:
  static constexpr const char* AUTHORIZE_SETTING = "login.weiboAuthorizeUrl";
  MicroBlog();
  ~MicroBlog() override;

  // The app key (also the source of the client's requests).
  void consumerKey(const std::string& key) { _consumerKey = key; }
  const std::string& source() const { return _consumerKey; }
  std::string redirect_uri;

  void webviewLogin(const std::shared_ptr<fl::Stage>& stage);
  void loginFinish(rt::Event& event);
  void onLocationChange(const std::string& location);
  void webViewClose(rt::Event& event);
  // Announces the code: "loginResult" {code}.
  void loginResult(const std::string& code);

  std::string proxyURI;
  void access_token(const std::string& token) { _accessToken = token; }
  bool hasAccessToken() const { return !_accessToken.empty(); }
  void updateStatus(const std::string& status, const std::string& imgData, const std::string& imgName = "snapshot.png",
                    const std::string& imgUrl = "");
  // Whether a token may go to this proxy address (https, or http on the loopback host).
  static bool proxyMayTakeToken(const std::string& url);

  const std::shared_ptr<CustomWebView>& webView() const { return _webView; }
  const std::string& state() const { return _localConnectionChanel; }
  const std::string& address() const { return _address; }

 private:
  void close();

  void postFailed(const std::string& why);

  std::shared_ptr<CustomWebView> _webView;
  std::string _consumerKey, _localConnectionChanel, _address, _accessToken;
  std::shared_ptr<rt::URLLoader> _post;
  rt::EventListener _onFinish = rt::EventListener::bind(this, &MicroBlog::loginFinish);
  rt::EventListener _onClose = rt::EventListener::bind(this, &MicroBlog::webViewClose);
};
