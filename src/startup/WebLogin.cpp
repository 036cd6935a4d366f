/*
 * Runs two browser authorisations and posts a status to a proxy. Each login builds an address
 * carrying a fresh random state, stores that state and then loads the page. A location reported by
 * the web view comes back through loginFinish, where it must match the redirect address and return
 * the same state before its code is dispatched as an event. The same address parser also decides
 * whether a proxy may receive the access token. webviewLogin has to run first: until then the
 * stored state is empty, and an empty state is refused.
 */
#include "startup/WebLogin.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>

#include "common/CustomWebView.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"

namespace {

// Both limits are inclusive: 8192 bytes and 64 query fields still parse, one more of either makes
// the whole address fail.
constexpr size_t kMaxLocation = 8192;
constexpr size_t kMaxQueryFields = 64;

bool onAndroid() { return ManufacturerUtils::getManufacturerType() == ManufacturerUtils::TYPE_ANDROID; }

std::string lower(std::string s) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fails on a broken escape instead of passing it through. A plus sign stays a plus sign, not a
// space.
bool percentDecode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Two digits must follow the percent sign: "%4" has size 2, and 0 + 2 >= 2 fails; "%41" has
    // size 3 and goes on.
    if (i + 2 >= in.size()) return false;
    int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // For "%2F" this is 2 * 16 + 15 = 47, the slash.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Whether the location is the configured redirect address (scheme, host and path), with its query.
bool atRedirect(const std::string& location, const std::string& redirect, WebLoginAddress& where) {
  WebLoginAddress target;
  if (!parseWebLoginAddress(redirect, target) || !parseWebLoginAddress(location, where)) return false;
  return where.scheme == target.scheme && where.host == target.host && where.path == target.path;
}

// A missing or non-string query field becomes "", so callers need only test for empty.
std::string text(const rt::Value& v) { return v.isString() ? v.toString() : std::string(); }

}  // namespace

// Fills out step by step, so after a false return it may hold some parts of the rejected address;
// read it only on true.
bool parseWebLoginAddress(const std::string& url, WebLoginAddress& out) {
  if (url.size() > kMaxLocation) return false;
  size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  out.scheme = lower(url.substr(0, colon));
  if (out.scheme != "http" && out.scheme != "https") return false;
  std::string rest = url.substr(colon + 3);
  rest = rest.substr(0, rest.find('#'));
  size_t pathAt = rest.find_first_of("/?");
  std::string authority = rest.substr(0, pathAt);
  // With an "@" the text before it would be user information, not the host, so such addresses are
  // rejected rather than split.
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  out.host = lower(authority);
  std::string tail = pathAt == std::string::npos ? std::string() : rest.substr(pathAt);
  size_t q = tail.find('?');
  out.path = tail.substr(0, q);
  if (out.path.empty()) out.path = "/";
  out.query = rt::Value::object();
  if (q == std::string::npos) return true;
  std::string query = tail.substr(q + 1);
  size_t at = 0, fields = 0;
  // For "a=1&b=2" (size 7) the position goes 0, 4, 8 and the loop ends. Empty fields, as in
  // "a=1&&b=2", are skipped but still count towards the limit.
  while (at <= query.size()) {
    if (++fields > kMaxQueryFields) return false;
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string field = query.substr(at, end - at);
    at = end + 1;
    if (field.empty()) continue;
    // Splitting at the first "=" before decoding keeps an encoded "%3D" or "%26" inside its name
    // or value. "a=b=c" gives a the value "b=c", and a field without "=" gets "".
    size_t eq = field.find('=');
    std::string name, value;
    if (!percentDecode(field.substr(0, eq), name)) return false;
    if (eq != std::string::npos && !percentDecode(field.substr(eq + 1), value)) return false;
    out.query.set(name, value);
  }
  return true;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: bytes C3 A9 give
// "%C3%A9", and a space gives "%20".
std::string encodeUriComponent(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' ||
        c == '(' || c == ')') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string makeLoginState(const std::string& clientId) {
  unsigned char raw[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
  // continues from got until all 16 are filled. Any other failure throws, so no state is ever
  // built from unfilled bytes.
  while (got < sizeof raw) {
    ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw rt::Error("no random bytes for an authorisation state", 0, "IOError");
    got += static_cast<size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string state = clientId;
  for (unsigned char c : raw) {
    state += digits[c >> 4];
    state += digits[c & 15];
  }
  return state;
}

// ---- QQ ----

QQLoginView::QQLoginView(std::string consumerKey, std::string redirectUri)
    : _consumerKey(std::move(consumerKey)), _redirectUri(std::move(redirectUri)) {}

QQLoginView::~QQLoginView() { close(); }

void QQLoginView::webviewLogin(const std::shared_ptr<fl::Stage>& stage) {
  std::string endpoint = rt::Settings::o().get(AUTHORIZE_SETTING);
  if (endpoint.empty()) {
    CToolLog::o()->warn(std::string("QQLoginView: no ") + AUTHORIZE_SETTING + "; the authorisation page is not opened");
    return;
  }
  // Stored before the page loads, because loginFinish compares the returned state with it. Calling
  // again replaces it, and a redirect carrying the earlier state is then refused.
  _localConnectionChanel = makeLoginState(_consumerKey);
  _address = endpoint + "?response_type=code" + "&client_id=" + encodeUriComponent(_consumerKey) +
             "&redirect_uri=" + encodeUriComponent(_redirectUri) + "&state=" +
             encodeUriComponent(_localConnectionChanel);
  CToolLog::o()->info("QQLoginView: authorising (state " + rt::maskId(_localConnectionChanel) + ")");
  // On Android the state and address are still set, but no view exists and the load below is
  // skipped.
  if (!_webView && !onAndroid()) {
    _webView = std::make_shared<CustomWebView>(stage);
    _webView->addEventListener(CustomWebViewEvent::URL_FINISH_LOADED, _onFinish);
    _webView->addEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  }
  if (_webView) _webView->loadUrl(_address);
}

void QQLoginView::loginFinish(rt::Event& event) {
  auto* e = dynamic_cast<CustomWebViewEvent*>(&event);
  if (!e) return;
  const std::string& url = e->url;
  if (url.find("error") != std::string::npos) return;
  // A cheap filter for the pages passed on the way to the redirect. It matches substrings, so
  // "zipcode=" would satisfy "code="; the parsed query below has the final word.
  for (const char* part : {"code=", "openid=", "openkey=", "state="})
    if (url.find(part) == std::string::npos) return;
  WebLoginAddress where;
  // Leaves the web view open, so the login can still go on to the real redirect.
  if (!atRedirect(url, _redirectUri, where)) {
    CToolLog::o()->warn("QQLoginView: a location off the redirect address is ignored");
    return;
  }
  std::string code = text(where.query.get("code")), state = text(where.query.get("state"));
  bool complete = !code.empty() && !text(where.query.get("openid")).empty() &&
                  !text(where.query.get("openkey")).empty() && !state.empty();
  // The state must equal the one sent, which ties the code to this attempt. The non-empty test in
  // complete matters too: before webviewLogin the stored state is "", and a missing state would
  // equal it.
  if (complete && state == _localConnectionChanel) {
    CToolLog::o()->info("QQLoginView: authorised with code " + rt::maskId(code));
    QQLoginEvent success(QQLoginEvent::LOGIN_SUCCESSFUL, rt::Value::object({{"code", code}}));
    dispatchEvent(success);
  } else {
    CToolLog::o()->warn("QQLoginView: a redirect without a code or with another state (" + rt::maskId(state) +
                        ") is refused");
  }
  // The redirect ends the attempt whether it was accepted or refused.
  if (!onAndroid()) close();
}

void QQLoginView::webViewClose(rt::Event&) { close(); }

void QQLoginView::close() {
  if (!_webView) return;
  // Listeners come off before disposal, so a close event raised by dispose would not lead back
  // here through webViewClose.
  _webView->removeEventListener(CustomWebViewEvent::URL_FINISH_LOADED, _onFinish);
  _webView->removeEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  _webView->dispose();
}

// ---- microblog ----

MicroBlog::MicroBlog() = default;

MicroBlog::~MicroBlog() {
  close();
  if (_post) _post->close();
}

bool MicroBlog::proxyMayTakeToken(const std::string& url) {
  WebLoginAddress where;
  if (!parseWebLoginAddress(url, where)) return false;
  if (where.scheme == "https") return true;
  std::string host = where.host;
  // The IPv6 loopback is tested before the port is cut, since its own colons would break the
  // split. "[::1]" and "[::1]:8080" pass; anything else after the bracket fails.
  if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  return host == "127.0.0.1" || host == "localhost";
}

void MicroBlog::postFailed(const std::string& why) {
  CToolLog::o()->warn("MicroBlog: the post failed: " + why);
  // The zero timeout lets updateStatus return before listeners hear of the failure, as with a
  // network reply. The reason is captured by value because the caller's string is gone by then.
  rt::setTimeout(rt::Loop::Callback::guarded(weak_from_this(), [this, why] {
                   MicroBlogErrorEvent e(MicroBlogErrorEvent::UPDATE_STATUS_ERROR);
                   e.message = why;
                   dispatchEvent(e);
                 }),
                 0);
}

void MicroBlog::updateStatus(const std::string& status, const std::string& imgData, const std::string& imgName,
                             const std::string&) {
  // Checked before the body is built, so a refused proxy means no request carrying the token is
  // created. The message is put together from scheme, host and path, which leaves the proxy's
  // query out of the log.
  if (!proxyMayTakeToken(proxyURI)) {
    WebLoginAddress where;
    bool parsed = parseWebLoginAddress(proxyURI, where);
    postFailed("the proxy is neither https nor on this machine (" +
               (parsed ? where.scheme + "://" + where.host + where.path : std::string("not an address")) + ")");
    return;
  }
  // Takes 24 of the 32 random digits, which makes it very unlikely that the boundary occurs inside
  // the picture or the text.
  std::string boundary = "----kestrove" + makeLoginState("").substr(0, 24);
  auto part = [&boundary](const std::string& name, const std::string& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  };
  std::string body = part("status", status) + part("source", _consumerKey) + part("access_token", _accessToken);
  // The picture goes last, and the boundary followed by two more dashes closes the multipart body.
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"" + imgName +
          "\"\r\nContent-Type: image/jpeg\r\n\r\n" + imgData + "\r\n--" + boundary + "--\r\n";
  rt::URLRequest request(proxyURI);
  request.method = rt::URLRequestMethod::POST;
  request.contentType = "multipart/form-data; boundary=" + boundary;
  request.data = rt::Value(body);
  // The earlier loader is closed before it is replaced: ended reads _post, so a late reply to the
  // old post would be judged by the new loader's data.
  if (_post) _post->close();
  _post = std::make_shared<rt::URLLoader>();
  _post->maxBytes = 1 << 20;
  std::weak_ptr<rt::Object> me = weak_from_this();
  // Serves both completion and I/O error. The weak pointer is tested before any member is touched,
  // since the reply may arrive after this object is destroyed.
  auto ended = [this, me](rt::Event& e) {
    if (me.expired()) return;
    rt::Value reply;
    bool parsed = e.type() == rt::Event::COMPLETE && rt::JSON::tryParse(_post->data(), reply) && reply.isObject();
    // A 2xx status alone is not success: a reply {"error_code": 5} with status 200 still counts as
    // a failure, as does one that is not a JSON object.
    bool ok = parsed && _post->status() >= 200 && _post->status() < 300 && !reply.has("error_code") &&
              !reply.has("error");
    if (!ok) {
      CToolLog::o()->warn("MicroBlog: the post failed (status " + std::to_string(_post->status()) + ")");
      MicroBlogErrorEvent error(MicroBlogErrorEvent::UPDATE_STATUS_ERROR);
      // After an I/O error nothing was parsed, so reply is no object and the event carries "no
      // reply" with code 0.
      error.message = reply.isObject() ? reply.get("error").toString() : std::string("no reply");
      error.code = reply.isObject() ? reply.get("error_code").toInt() : 0;
      dispatchEvent(error);
      return;
    }
    CToolLog::o()->info("MicroBlog: the status is posted");
    MicroBlogEvent result(MicroBlogEvent::UPDATE_STATUS_RESULT, reply);
    dispatchEvent(result);
  };
  _post->addEventListener(rt::Event::COMPLETE, rt::EventListener(ended));
  _post->addEventListener(rt::ErrorEvent::IO_ERROR, rt::EventListener(ended));
  CToolLog::o()->info("MicroBlog: posting a status with a picture of " + std::to_string(imgData.size()) + " bytes");
  _post->load(request);
}

void MicroBlog::webviewLogin(const std::shared_ptr<fl::Stage>& stage) {
  std::string endpoint = rt::Settings::o().get(AUTHORIZE_SETTING);
  if (endpoint.empty()) {
    CToolLog::o()->warn(std::string("MicroBlog: no ") + AUTHORIZE_SETTING + "; the authorisation page is not opened");
    return;
  }
  // As in the QQ login, the state is stored before loading so that onLocationChange can compare
  // it.
  _localConnectionChanel = makeLoginState(_consumerKey);
  _address = endpoint + "?client_id=" + encodeUriComponent(_consumerKey) + "&state=" +
             encodeUriComponent(_localConnectionChanel) + "&display=mobile" + "&response_type=code" +
             "&redirect_uri=" + encodeUriComponent(redirect_uri);
  CToolLog::o()->info("MicroBlog: authorising (state " + rt::maskId(_localConnectionChanel) + ")");
  if (!_webView && !onAndroid()) {
    _webView = std::make_shared<CustomWebView>(stage);
    _webView->addEventListener(CustomWebViewEvent::URL_FINISH_LOADED, _onFinish);
    _webView->addEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  }
  if (_webView) _webView->loadUrl(_address);
}

void MicroBlog::loginFinish(rt::Event& event) {
  if (auto* e = dynamic_cast<CustomWebViewEvent*>(&event)) onLocationChange(e->url);
}

void MicroBlog::onLocationChange(const std::string& location) {
  // Tested first because a refusal carries no code and would otherwise be dropped by the next
  // check. The view is closed before listeners are told.
  if (location.find("error_code") != std::string::npos) {
    if (!onAndroid()) close();
    MicroBlogErrorEvent error(MicroBlogErrorEvent::LOGIN_ERROR);
    error.message = "user denied your request";
    dispatchEvent(error);
    return;
  }
  if (location.find("code=") == std::string::npos) return;
  WebLoginAddress where;
  // Pages other than the redirect address are passed over silently, with the view left open.
  if (!atRedirect(location, redirect_uri, where)) return;
  std::string code = text(where.query.get("code")), state = text(where.query.get("state"));
  // The empty test keeps a redirect without a state from matching the empty value held before
  // webviewLogin.
  if (!state.empty() && state == _localConnectionChanel) {
    CToolLog::o()->info("MicroBlog: authorised with code " + rt::maskId(code));
    loginResult(code);
  } else {
    CToolLog::o()->warn("MicroBlog: a redirect with another state (" + rt::maskId(state) + ") is refused");
  }
  if (!onAndroid()) close();
}

void MicroBlog::loginResult(const std::string& code) {
  MicroBlogEvent e(MicroBlogEvent::LOGIN_RESULT, rt::Value::object({{"code", code}}));
  dispatchEvent(e);
}

void MicroBlog::webViewClose(rt::Event&) { close(); }

void MicroBlog::close() {
  if (!_webView) return;
  // Same order as in QQLoginView: detach the listeners, then dispose.
  _webView->removeEventListener(CustomWebViewEvent::URL_FINISH_LOADED, _onFinish);
  _webView->removeEventListener(CustomWebViewEvent::WEB_VIEW_CLOSE, _onClose);
  _webView->dispose();
}
