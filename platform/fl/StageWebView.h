// The runtime's web view: a browser shown over the stage in a rectangle of device pixels (viewPort).
//
// Only http and https addresses are ever loaded, whether the owner asks (loadURL) or a shown page does
// (a link, a script, a redirect): any other address (file:, javascript:, data:, ...) is refused with a
// line on standard error and an "error" event, and nothing is loaded.
//
// Events, all on the loop's turn that the browser reports them in:
//   "locationChanging" (LocationChangeEvent, cancelable): before the browser goes to a new address of
//     the main frame (also those of loadURL); preventDefault keeps it where it is, nothing is loaded;
//   "locationChange" (LocationChangeEvent): the browser has gone to the address (location is set);
//   "complete": the page has loaded (title is set);
//   "error" (ErrorEvent): an address refused or a load that failed.
//
// What shows the pages is a Backend, made by the runtime's factory when the view is built: the
// windowed program installs a real browser; otherwise (headless runs, tests) it is a RecordingWebView,
// which shows nothing and plays each navigation on a later turn. After dispose() the view does nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Geom.h"
#include "rt/Event.h"

namespace rt {
class URLLoader;
}

namespace fl {

class Stage;

class LocationChangeEvent : public rt::Event {
 public:
  static constexpr const char* LOCATION_CHANGE = "locationChange";
  static constexpr const char* LOCATION_CHANGING = "locationChanging";
  LocationChangeEvent(std::string type, bool bubbles = false, bool cancelable = false,
                      std::string location = "")
      : Event(std::move(type), bubbles, cancelable), location(std::move(location)) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<LocationChangeEvent>(*this); }
  std::string location;
};

// Whether the browser may go to the address: its scheme is http or https (in any case).
bool webViewMayLoad(const std::string& url);

class StageWebView : public rt::EventDispatcher {
 public:
  // The side that shows pages. It reports each navigation of the main frame to its Host before it
  // goes there, and goes only when answered true; then it reports the commit, the load's end or its
  // failure.
  class Backend {
   public:
    struct Host {
      virtual ~Host() = default;
      virtual bool navigationRequested(const std::string& url) = 0;
      virtual void locationChanged(const std::string& url) = 0;
      virtual void loaded(const std::string& title) = 0;
      virtual void failed(const std::string& url, const std::string& text) = 0;
      // A navigation the back end refused by its address (logged, "error").
      virtual void refused(const std::string& url) = 0;
    };
    virtual ~Backend() = default;
    // Where to show the pages (device pixels of the stage); nothing: hidden.
    virtual void setViewPort(const std::optional<Rectangle>& rect) = 0;
    // Starts a navigation to an address webViewMayLoad allows.
    virtual void load(const std::string& url) = 0;
  };
  using BackendFactory = std::function<std::unique_ptr<Backend>(Backend::Host& host)>;
  // The factory of the views made from now on in the current runtime (null: the recording stand-in).
  static void setBackendFactory(BackendFactory factory);

  explicit StageWebView(bool useNative = false);
  ~StageWebView() override;

  const std::shared_ptr<Stage>& stage() const { return stage_; }
  void setStage(std::shared_ptr<Stage> stage);
  const std::optional<Rectangle>& viewPort() const { return viewPort_; }
  void setViewPort(std::optional<Rectangle> rect);
  const std::string& location() const { return location_; }
  const std::string& title() const { return title_; }

  void loadURL(const std::string& url);
  void dispose();
  bool disposed() const { return !backend_; }
  // The back end (null once disposed): tests reach the recording stand-in through it.
  Backend* backend() const { return backend_.get(); }

 private:
  struct Bridge;
  void showWhereAsked();
  // The back end reports through the bridge; both go on a later turn after dispose(), so a listener
  // may dispose the view while the back end is reporting.
  std::shared_ptr<Bridge> bridge_;
  std::unique_ptr<Backend> backend_;
  std::shared_ptr<Stage> stage_;
  std::optional<Rectangle> viewPort_;
  std::string location_, title_;
};

// The stand-in back end: shows nothing, records what it was asked and plays each navigation on a
// later turn: asked (and refused or cancelled: nothing more), committed, then loaded with its address
// as title, or failed when `failures` names the address.
//
// Following mode (setting "webView.follow" at "true"; scripted runs and end-to-end tests): a loaded
// http(s) address on the loopback host (127.0.0.1, localhost, [::1]) is also fetched with the
// runtime's HTTP client, redirects not followed: a 3xx response's target becomes the next navigation
// (at most kMaxFollowedRedirects in a row), any other response ends it. Other hosts are only recorded.
class RecordingWebView : public StageWebView::Backend {
 public:
  explicit RecordingWebView(StageWebView::Backend::Host& host) : host_(host) {}
  ~RecordingWebView() override;
  void setViewPort(const std::optional<Rectangle>& rect) override { viewPort = rect; }
  void load(const std::string& url) override { play(url); }
  // A navigation the shown page starts (a link, a script, a redirect), played like a load.
  void pageNavigates(const std::string& url) { play(url); }

  static constexpr int kMaxFollowedRedirects = 10;

  std::optional<Rectangle> viewPort;
  std::map<std::string, std::string> failures;  // address -> error text of its load
  std::vector<std::string> requested;           // every navigation asked for, in order
  std::vector<std::string> loaded;              // the addresses actually gone to, in order

 private:
  void play(const std::string& url, int hop = 0);
  void follow(const std::string& url, int hop);
  StageWebView::Backend::Host& host_;
  std::vector<uint32_t> timers_;
  std::vector<std::shared_ptr<rt::URLLoader>> fetches_;
};

}  // namespace fl
