/*
 * Puts a web view's requests through an address check to a replaceable back end, and turns the
 * back end's reports into events on the view. The two sides meet in a bridge whose pointer to the
 * view is cleared on disposal, so late reports are dropped. The back end defined here plays
 * navigations from loop timers: it asks the bridge, reports a failure or a load, and may then
 * fetch a loopback page to take up its redirect as the next navigation.
 */
#include "fl/StageWebView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>

#include "fl/Stage.h"
#include "rt/Http.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace fl {

namespace {
struct WebViewBackends : rt::Runtime::Service {
  StageWebView::BackendFactory factory;
};
WebViewBackends& backends() {
  return rt::Runtime::current().service<WebViewBackends>(rt::Runtime::Rank::Base);
}
}  // namespace

// Compares the whole text before the first colon, so "HTTPS:" passes once lowered, while a
// relative address without a colon is refused.
bool webViewMayLoad(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (auto& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

// What the back end reports to; it forgets the view when the view is disposed.
struct StageWebView::Bridge : StageWebView::Backend::Host {
  StageWebView* view = nullptr;

  bool navigationRequested(const std::string& url) override {
    if (!view) return false;
    if (!webViewMayLoad(url)) {
      refused(url);
      return false;
    }
    LocationChangeEvent e(LocationChangeEvent::LOCATION_CHANGING, false, true, url);
    view->dispatchEvent(e);
    // A listener may have disposed the view during the dispatch, which clears view; the answer is
    // then no.
    return view && !e.isDefaultPrevented();
  }
  void locationChanged(const std::string& url) override {
    if (!view) return;
    // Set before the event goes out, so listeners already read the new address from the view.
    view->location_ = url;
    LocationChangeEvent e(LocationChangeEvent::LOCATION_CHANGE, false, false, url);
    view->dispatchEvent(e);
  }
  void loaded(const std::string& title) override {
    if (!view) return;
    view->title_ = title;
    rt::Event e(rt::Event::COMPLETE);
    view->dispatchEvent(e);
  }
  void failed(const std::string& url, const std::string& text) override {
    if (!view) return;
    std::cerr << "StageWebView: " << url << " failed: " << text << "\n";
    rt::ErrorEvent e(rt::ErrorEvent::ERROR, text);
    view->dispatchEvent(e);
  }
  void refused(const std::string& url) override {
    if (!view) return;
    std::cerr << "StageWebView: refused (only http and https addresses are loaded): " << url << "\n";
    rt::ErrorEvent e(rt::ErrorEvent::ERROR, "refused address: " + url);
    view->dispatchEvent(e);
  }
};

void StageWebView::setBackendFactory(BackendFactory factory) { backends().factory = std::move(factory); }

StageWebView::StageWebView(bool /*useNative*/) : bridge_(std::make_shared<Bridge>()) {
  // The bridge must know the view before the factory runs, since a back end may report while it is
  // being built.
  bridge_->view = this;
  auto& factory = backends().factory;
  if (factory) backend_ = factory(*bridge_);
  // Covers both an unset factory and one that returned null, so a new view has a back end until
  // dispose().
  if (!backend_) backend_ = std::make_unique<RecordingWebView>(*bridge_);
}

StageWebView::~StageWebView() { dispose(); }

void StageWebView::dispose() {
  if (!backend_) return;
  // Cleared first, so a report caused by hiding the port below is already dropped.
  bridge_->view = nullptr;
  backend_->setViewPort(std::nullopt);
  // The back end may be reporting to us right now (a listener disposing the view): it goes on a later
  // turn, before the bridge it reports to.
  struct Leftovers {
    std::shared_ptr<Bridge> bridge;
    // Shared because the declared destructor leaves this struct copied, not moved, into
    // make_shared; the temporary's end then gives up one reference and the back end lives on.
    std::shared_ptr<Backend> backend;
    ~Leftovers() { backend.reset(); }
  };
  // Emptying backend_ makes disposed() true and a second call a no-op. bridge_ is null from here
  // too, so methods test backend_ before using it.
  auto left = std::make_shared<Leftovers>(Leftovers{std::move(bridge_), std::move(backend_)});
  rt::setTimeout([left]() mutable { left.reset(); }, 0);
}

void StageWebView::setStage(std::shared_ptr<Stage> stage) {
  stage_ = std::move(stage);
  showWhereAsked();
}

void StageWebView::setViewPort(std::optional<Rectangle> rect) {
  viewPort_ = rect;
  showWhereAsked();
}

void StageWebView::showWhereAsked() {
  if (!backend_) return;
  // Without a stage the view stays hidden but keeps its rectangle, so stage and port may be set in
  // either order.
  backend_->setViewPort(stage_ ? viewPort_ : std::nullopt);
}

void StageWebView::loadURL(const std::string& url) {
  if (!backend_) return;
  if (!webViewMayLoad(url)) {
    bridge_->refused(url);
    return;
  }
  // The query and fragment may carry codes and states: they stay out of the log.
  std::cerr << "StageWebView: loading " << url.substr(0, url.find_first_of("?#"))
            << (url.find_first_of("?#") == std::string::npos ? "" : " (query left out)") << "\n";
  backend_->load(url);
}

RecordingWebView::~RecordingWebView() {
  // Timer and fetch callbacks hold a raw this, so they are called off before the object goes.
  for (auto id : timers_) rt::clearTimeout(id);
  for (auto& fetch : fetches_) fetch->close();
}

namespace {
bool onLoopback(const std::string& url) {
  std::string lower;
  for (char c : url) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"http://", "https://"}) {
    if (lower.rfind(prefix, 0) != 0) continue;
    std::string rest = lower.substr(std::strlen(prefix));
    std::string host = rest.substr(0, rest.find_first_of("/?#"));
    // Text before an @ is user information: "localhost:1@other" would otherwise be cut at the
    // colon and pass as localhost.
    if (host.find('@') != std::string::npos) return false;
    // Tested before the cut at the colon, as this host contains colons itself. After its 5
    // characters a port may follow, nothing else.
    if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
    host = host.substr(0, host.find(':'));
    return host == "127.0.0.1" || host == "localhost";
  }
  return false;
}
}  // namespace

void RecordingWebView::follow(const std::string& url, int hop) {
  if (rt::Settings::o().get("webView.follow") != "true" || !onLoopback(url)) return;
  auto fetch = std::make_shared<rt::URLLoader>();
  fetch->followRedirects = false;
  fetch->maxBytes = 1 << 20;
  // The fetch holds this listener, so a strong pointer in it would keep the fetch alive through
  // itself.
  std::weak_ptr<rt::URLLoader> weak = fetch;
  auto done = [this, weak, hop](rt::Event& e) {
    auto me = weak.lock();
    if (!me) return;
    std::string next = e.type() == rt::Event::COMPLETE && me->status() >= 300 && me->status() < 400
                           ? me->redirectLocation()
                           : std::string();
    if (e.type() != rt::Event::COMPLETE)
      std::cerr << "RecordingWebView: following stops, the page did not load\n";
    if (next.empty()) return;
    // The first load has hop 0, so hop 10 is still played and a redirect from it stops here.
    if (hop + 1 > kMaxFollowedRedirects) {
      std::cerr << "RecordingWebView: following stops after " << kMaxFollowedRedirects << " redirects\n";
      return;
    }
    play(next, hop + 1);
  };
  fetch->addEventListener(rt::Event::COMPLETE, rt::EventListener(done));
  fetch->addEventListener(rt::ErrorEvent::IO_ERROR, rt::EventListener(done));
  fetches_.push_back(fetch);
  fetch->load(rt::URLRequest(url));
}

void RecordingWebView::play(const std::string& url, int hop) {
  requested.push_back(url);
  // A refused, cancelled or failed address thus stays in requested without reaching loaded. A
  // listener may dispose the view during these reports; this object lasts until a later turn.
  timers_.push_back(rt::setTimeout(
      [this, url, hop] {
        if (!host_.navigationRequested(url)) return;
        auto failure = failures.find(url);
        if (failure != failures.end()) {
          host_.failed(url, failure->second);
          return;
        }
        loaded.push_back(url);
        host_.locationChanged(url);
        host_.loaded(url);
        follow(url, hop);
      },
      0));
}

}  // namespace fl
