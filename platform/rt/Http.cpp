#include "rt/Http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/File.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"
#include "rt/Wait.h"

namespace rt {

// ---- URLVariables ----------------------------------------------------------------------------------------

std::string URLVariables::escape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string URLVariables::unescape(std::string_view text) {
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void URLVariables::decode(std::string_view source) {
  size_t pos = 0;
  while (pos <= source.size()) {
    size_t amp = source.find('&', pos);
    if (amp == std::string_view::npos) amp = source.size();
    std::string_view part = source.substr(pos, amp - pos);
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) {
        set(unescape(part), "");
      } else {
        set(unescape(part.substr(0, eq)), unescape(part.substr(eq + 1)));
      }
    }
    pos = amp + 1;
  }
}

void URLVariables::set(std::string_view name, std::string value) {
  for (auto& [k, v] : entries_) {
    if (k == name) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(name), std::move(value));
}

bool URLVariables::has(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.first == name) return true;
  return false;
}

std::string URLVariables::get(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.first == name) return e.second;
  return {};
}

std::string URLVariables::toString() const {
  std::string out;
  for (const auto& [k, v] : entries_) {
    if (!out.empty()) out += '&';
    out += escape(k);
    out += '=';
    out += escape(v);
  }
  return out;
}

// ---- URLRequest ------------------------------------------------------------------------------------------

namespace {
bool isPost(const std::string& method) { return method == URLRequestMethod::POST; }

std::string dataText(const Value& data) {
  if (auto vars = data.as<URLVariables>()) return vars->toString();
  if (data.isString()) return data.asString();
  return {};
}
}  // namespace

std::string URLRequest::effectiveUrl() const {
  if (isPost(method)) return url;
  std::string query = dataText(data);
  if (query.empty()) return url;
  std::string base = url;
  std::string fragment;
  size_t hash = base.find('#');
  if (hash != std::string::npos) {
    fragment = base.substr(hash);
    base.resize(hash);
  }
  if (base.find('?') == std::string::npos) {
    base += '?';
  } else if (base.back() != '?' && base.back() != '&') {
    base += '&';
  }
  return base + query + fragment;
}

std::string URLRequest::body() const { return isPost(method) ? dataText(data) : std::string(); }

// ---- the transfer engine ---------------------------------------------------------------------------------

namespace {
// How soon a wait looks again at transfers that have no descriptor to wait on yet.
constexpr double kIdleLookMs = 5;

// The largest reply body a transfer keeps: setting "http.maxReplyBytes", 64 MiB when unset or unreadable.
size_t maxReplyBytes() {
  constexpr size_t kDefault = size_t{64} * 1024 * 1024;
  std::string text = Settings::o().get("http.maxReplyBytes");
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return kDefault;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || n == 0 || n > SIZE_MAX) return kDefault;
  return static_cast<size_t>(n);
}

// The body limit of one loader: its own, within the runtime's.
size_t limitFor(const URLLoader& loader) {
  size_t limit = maxReplyBytes();
  return loader.maxBytes > 0 && loader.maxBytes < limit ? loader.maxBytes : limit;
}
}  // namespace

// The current runtime's transfers (Runtime.h, Rank::Base: loaders that go with the game or the stage
// still find it). Its loop poller holds it weakly.
class HttpEngine : public std::enable_shared_from_this<HttpEngine> {
 public:
  struct Slot : Runtime::Service {
    std::shared_ptr<HttpEngine> engine = std::make_shared<HttpEngine>();
  };
  static HttpEngine& o() { return *Runtime::current().service<Slot>(Runtime::Rank::Base).engine; }
  // The engine if the current runtime has one (looked up without making one).
  static HttpEngine* ifAny() {
    auto* slot = Runtime::current().find<Slot>();
    return slot ? slot->engine.get() : nullptr;
  }

  uint64_t start(URLLoader* loader, const URLRequest& request);
  void setStandIn(const std::string& socketName) { standIn_ = socketName; }
  void abort(uint64_t id);
  void abortAll();
  size_t active() const { return transfers_.size(); }

 private:
  struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    bool added = false;
    CURLcode failure = CURLE_OK;  // a failure found before the transfer could start
    URLLoader* loader = nullptr;
    std::shared_ptr<Object> keep;  // keeps a shared loader alive while it loads
    std::string url;
    std::string postData;
    std::string received;
    size_t maxReply = 0;
    bool tooLarge = false;  // the body went past maxReply; the transfer was stopped
    double stallMs = 0;     // 0: no stall limit
    double lastByteAt = 0;  // loop time of the start or of the last byte received
    bool stalled = false;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
  };

 public:
  HttpEngine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
  }
  ~HttpEngine() {
    auto transfers = std::move(transfers_);
    transfers_.clear();
    for (auto& [id, t] : transfers) {
      t->loader->transfer_ = 0;
      release(*t);
    }
    transfers.clear();
    if (poller_) Loop::main().removePoller(poller_);
    if (waitSource_) removeWaitSource(waitSource_);
    if (multi_) curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

 private:
  static size_t onData(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * nmemb;
    if (n > t->maxReply - t->received.size()) {
      // Anything but n stops the transfer: it ends as a failed one.
      t->tooLarge = true;
      std::string().swap(t->received);
      return 0;
    }
    t->received.append(ptr, n);
    t->lastByteAt = Loop::main().now();
    return n;
  }
  static size_t onHeader(char*, size_t size, size_t nmemb, void* user) {
    static_cast<Transfer*>(user)->lastByteAt = Loop::main().now();
    return size * nmemb;
  }

  void release(Transfer& t) {
    if (t.easy) {
      if (t.added) curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  void ensurePoller() {
    // The loop drops its pollers when it is reset, so the poller is registered anew with each transfer.
    if (poller_) Loop::main().removePoller(poller_);
    poller_ = Loop::main().addPoller(Loop::Callback::guarded(weak_from_this(), [this] { poll(); }));
    if (waitSource_) removeWaitSource(waitSource_);
    waitSource_ = addWaitSource(
        WaitSource::guarded(weak_from_this(), [this](WaitSet& set) { waitFor(set); }));
  }
  void dropPollerIfIdle() {
    if (transfers_.empty() && poller_) {
      Loop::main().removePoller(poller_);
      poller_ = 0;
    }
    if (transfers_.empty() && waitSource_) {
      removeWaitSource(waitSource_);
      waitSource_ = 0;
    }
  }

  void poll();
  void waitFor(WaitSet& set);
  void finish(uint64_t id, CURLcode result);

  CURLM* multi_ = nullptr;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  uint64_t nextId_ = 1;
  uint64_t poller_ = 0;
  uint64_t waitSource_ = 0;
  std::string standIn_;  // the stand-in's socket name; "" for the network
};

uint64_t HttpEngine::start(URLLoader* loader, const URLRequest& request) {
  auto t = std::make_unique<Transfer>();
  t->id = nextId_++;
  t->loader = loader;
  t->keep = loader->weak_from_this().lock();
  t->url = request.effectiveUrl();
  t->maxReply = limitFor(*loader);
  t->stallMs = loader->stallTimeoutMs > 0 ? loader->stallTimeoutMs : 0;
  t->lastByteAt = Loop::main().now();

  std::string lower;
  for (char c : t->url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  t->easy = web ? curl_easy_init() : nullptr;
  if (!web) {
    t->failure = CURLE_UNSUPPORTED_PROTOCOL;
  } else if (!t->easy || !multi_) {
    t->failure = CURLE_FAILED_INIT;
  } else {
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(t->id)));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, loader->followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Kestrove");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpEngine::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpEngine::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // A length announced past the limit ends the transfer before the body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxReply));
    std::string ca = Settings::o().get("http.caFile");
    if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
    if (!standIn_.empty()) {
      curl_easy_setopt(e, CURLOPT_ABSTRACT_UNIX_SOCKET, standIn_.c_str());
      curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
    if (request.method == URLRequestMethod::POST) {
      t->postData = request.body();
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      // libcurl sends a request again, unasked, when a reused connection dies before the reply begins;
      // a POST goes over a connection of its own instead, so it is sent once and a drop is a failure
      // its caller sees (the server may have acted on it).
      curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postData.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postData.c_str());
      t->headers = curl_slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
      t->headers = curl_slist_append(t->headers, "Expect:");
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(multi_, e) == CURLM_OK) {
      t->added = true;
    } else {
      t->failure = CURLE_FAILED_INIT;
    }
  }
  uint64_t id = t->id;
  transfers_[id] = std::move(t);
  ensurePoller();
  return id;
}

void HttpEngine::abort(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  auto t = std::move(it->second);
  transfers_.erase(it);
  t->loader->transfer_ = 0;
  release(*t);
  dropPollerIfIdle();
  // t (and with it the loader's keep-alive) goes last: the loader may be in its own destructor's close().
}

void HttpEngine::abortAll() {
  while (!transfers_.empty()) abort(transfers_.begin()->first);
}

void HttpEngine::poll() {
  std::vector<std::pair<uint64_t, CURLcode>> done;
  for (const auto& [id, t] : transfers_)
    if (!t->added) done.emplace_back(id, t->failure);
  if (multi_) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &priv);
      done.emplace_back(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv)), m->data.result);
    }
  }
  // Transfers that received nothing for their stall limit (wall-clock time, whatever the loop's clock
  // rate) end as failed ones.
  const Loop& loop = Loop::main();
  double now = loop.now();
  for (const auto& [id, t] : transfers_) {
    if (!t->added || t->stallMs <= 0 || now - t->lastByteAt < loop.fromWall(t->stallMs)) continue;
    bool listed = false;
    for (const auto& d : done) listed = listed || d.first == id;
    if (listed) continue;
    t->stalled = true;
    done.emplace_back(id, CURLE_OPERATION_TIMEDOUT);
  }
  for (const auto& [id, result] : done) finish(id, result);
  dropPollerIfIdle();
}

void HttpEngine::waitFor(WaitSet& set) {
  for (const auto& [id, t] : transfers_) {
    if (!t->added) set.within(0);  // a failure found at the start is reported on the next turn
    if (t->added && t->stallMs > 0)
      set.within(t->stallMs - Loop::main().toWall(Loop::main().now() - t->lastByteAt));
  }
  if (!multi_) return;
  long timeout = -1;
  if (curl_multi_timeout(multi_, &timeout) == CURLM_OK && timeout >= 0) set.within(double(timeout));
  fd_set read, write, error;
  FD_ZERO(&read);
  FD_ZERO(&write);
  FD_ZERO(&error);
  int maxFd = -1;
  if (curl_multi_fdset(multi_, &read, &write, &error, &maxFd) != CURLM_OK || maxFd < 0) {
    // Nothing to wait on yet (a name being resolved, say): look again soon.
    if (!transfers_.empty()) set.within(kIdleLookMs);
    return;
  }
  for (int fd = 0; fd <= maxFd; ++fd) {
    bool r = FD_ISSET(fd, &read) || FD_ISSET(fd, &error), w = FD_ISSET(fd, &write);
    if (r || w) set.add(fd, r, w);
  }
}

void HttpEngine::finish(uint64_t id, CURLcode result) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;  // closed by an earlier listener of this turn
  auto t = std::move(it->second);
  transfers_.erase(it);
  long status = 0;
  std::string redirect;
  if (t->easy) {
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    char* target = nullptr;
    if (!t->loader->followRedirects && curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK &&
        target)
      redirect = target;
  }
  release(*t);
  URLLoader* loader = t->loader;
  auto keep = t->keep;
  loader->transfer_ = 0;
  if (result == CURLE_OK) {
    loader->data_ = std::move(t->received);
    loader->status_ = static_cast<int>(status);
    loader->redirect_ = std::move(redirect);
    Event e(Event::COMPLETE);
    guarded("URLLoader complete", [&] { loader->dispatchEvent(e); });
  } else {
    loader->status_ = static_cast<int>(status);
    ErrorEvent e(ErrorEvent::IO_ERROR, "Error #2032: Stream Error. URL: " + t->url, 2032);
    if (t->stalled) {
      e.data = "no byte received for " + std::to_string(static_cast<long long>(t->stallMs)) + " ms";
    } else if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      e.data = std::string("the reply is larger than ") +
               (t->maxReply == maxReplyBytes() ? "http.maxReplyBytes" : "the loader's limit") + " (" +
               std::to_string(t->maxReply) + " bytes)";
    } else {
      e.data = std::string(t->error[0] ? t->error : curl_easy_strerror(result));
    }
    guarded("URLLoader ioError", [&] { loader->dispatchEvent(e); });
  }
}

// ---- URLLoader -------------------------------------------------------------------------------------------

URLLoader::~URLLoader() { close(); }

void URLLoader::load(const URLRequest& request) {
  close();
  data_.clear();
  redirect_.clear();
  status_ = 0;
  if (request.url.starts_with(File::kAppScheme) || request.url.starts_with(File::kStorageScheme)) {
    readLocal(request.url);
    return;
  }
  transfer_ = HttpEngine::o().start(this, request);
}

void URLLoader::readLocal(const std::string& url) {
  // The loader is kept alive until the read has answered, as a network transfer keeps it.
  std::shared_ptr<Object> keep = weak_from_this().lock();
  localRead_ = setTimeout(
      [this, keep, url] {
        localRead_ = 0;
        File file(url);
        std::string failure;
        try {
          if (!file.valid()) {
            failure = "invalid path";
          } else {
            size_t limit = limitFor(*this);
            data_ = file.readAll(limit).toString();
            status_ = 200;
          }
        } catch (const Error& err) {
          failure = err.message();
        }
        if (failure.empty()) {
          Event e(Event::COMPLETE);
          guarded("URLLoader complete", [&] { dispatchEvent(e); });
        } else {
          data_.clear();
          ErrorEvent e(ErrorEvent::IO_ERROR, "Error #2032: Stream Error. URL: " + url, 2032);
          e.data = failure;
          guarded("URLLoader ioError", [&] { dispatchEvent(e); });
        }
      },
      0);
}

void URLLoader::close() {
  if (transfer_)
    if (auto* engine = HttpEngine::ifAny()) engine->abort(transfer_);
  transfer_ = 0;
  if (localRead_) clearTimeout(localRead_);
  localRead_ = 0;
}

size_t URLLoader::activeTransfers() { return HttpEngine::o().active(); }

void URLLoader::closeAll() {
  if (auto* engine = HttpEngine::ifAny()) engine->abortAll();
}

void setHttpStandIn(const std::string& socketName) { HttpEngine::o().setStandIn(socketName); }

// ---- navigateToURL ---------------------------------------------------------------------------------------

namespace {
// The latest addresses only: a long session that leaves the game again and again keeps no more.
constexpr size_t kKeptNavigations = 64;
struct Navigations : Runtime::Service {
  std::vector<std::string> urls;
};
Navigations& navigations() { return Runtime::current().service<Navigations>(Runtime::Rank::Base); }
}  // namespace

namespace {
// Hands the address to the system's opener, as one argument (no shell), without waiting for it: the
// opener runs in a grandchild, so nothing is left to reap. An opener that cannot be started (not
// installed) is a warning: the grandchild reports a failed exec through a pipe that a successful exec
// closes.
void openWithSystem(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    trace("WARN", "navigateToURL: " + program + " cannot be started (no pipe); " + url + " is not opened");
    return;
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    if (::fork() == 0) {
      ::setsid();
      ::execvp(argv[0], argv);
      int error = errno;
      ssize_t n = ::write(report[1], &error, sizeof error);
      (void)n;
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    trace("WARN", "navigateToURL: " + program + " cannot be started; " + url + " is not opened");
    return;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error))
    trace("WARN", "navigateToURL: " + program + " cannot be started (" + std::strerror(error) + "); " + url +
                      " is not opened");
}
}  // namespace

void navigateToURL(const URLRequest& request, const std::string& /*window*/) {
  std::string url = request.effectiveUrl();
  auto& urls = navigations().urls;
  if (urls.size() >= kKeptNavigations) urls.erase(urls.begin(), urls.end() - (kKeptNavigations - 1));
  urls.push_back(url);
  std::string scheme = url.substr(0, url.find(':'));
  for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (url.find(':') == std::string::npos || (scheme != "http" && scheme != "https")) {
    std::cerr << "navigateToURL: refused (only http and https addresses are opened): " << url << "\n";
    return;
  }
  if (Settings::o().get("url.open") == "system") {
    std::cerr << "navigateToURL: opening " << url << "\n";
    openWithSystem(url);
    return;
  }
  std::cerr << "navigateToURL: " << url << "\n";
}

const std::vector<std::string>& navigatedURLs() { return navigations().urls; }

}  // namespace rt
