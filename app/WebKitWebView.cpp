#include "WebKitWebView.h"

#include <dlfcn.h>

#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>

#include "WebKitModule.h"
#include "Window.h"
#include "ext/MemwarnExtension.h"
#include "fl/StageWebView.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace app {

namespace {

class BrowserView;

// The module, the game window and the live views of the current runtime.
struct Browsers : rt::Runtime::Service {
  const KestroveWebApi* api = nullptr;
  const Window* window = nullptr;
  std::set<BrowserView*> views;
  uint64_t poller = 0;
  bool failed = false;  // the module could not be loaded: the views stand in
  void tearDown() override {
    if (poller) rt::Loop::main().removePoller(poller);
    poller = 0;
  }
};
Browsers& browsers() { return rt::Runtime::current().service<Browsers>(rt::Runtime::Rank::Base); }

class BrowserView : public fl::StageWebView::Backend {
 public:
  explicit BrowserView(Host& host) : host_(host) {
    auto& b = browsers();
    api_ = b.api;
    window_ = b.window;
    KestroveWebHost h{this,
                      &BrowserView::requested,
                      &BrowserView::changed,
                      &BrowserView::loaded,
                      &BrowserView::failed,
                      &BrowserView::refused};
    // The first view brings in the JavaScript engine, which takes SIGUSR1 to stop its threads (the
    // memory warning's signal): shared, so that neither loses it and no other signal changes meaning.
    ext::shareWarningSignal([&] { view_ = api_->create(&h, window_->x11Window()); });
    b.views.insert(this);
  }
  ~BrowserView() override {
    if (auto* b = rt::Runtime::current().find<Browsers>()) b->views.erase(this);
    api_->destroy(view_);
  }
  void setViewPort(const std::optional<fl::Rectangle>& rect) override {
    viewPort_ = rect;
    place();
  }
  void load(const std::string& url) override { api_->load(view_, url.c_str()); }

  // Over the game window at the viewport; hidden while the game window is hidden or minimised.
  void place() {
    // Hiding asks nothing of the game window, which may be gone by then (the program's end).
    if (!viewPort_ || viewPort_->isEmpty()) {
      api_->place(view_, 0, 0, 0, 0, 0);
      return;
    }
    int wx = 0, wy = 0;
    bool visible = window_->placement(&wx, &wy);
    const fl::Rectangle& r = *viewPort_;
    api_->place(view_, visible, wx + int(std::lround(r.x)), wy + int(std::lround(r.y)),
                int(std::lround(r.width)), int(std::lround(r.height)));
  }

 private:
  static BrowserView& me(void* self) { return *static_cast<BrowserView*>(self); }
  static int requested(void* self, const char* url) {
    return me(self).host_.navigationRequested(url) ? 1 : 0;
  }
  static void changed(void* self, const char* url) { me(self).host_.locationChanged(url); }
  static void loaded(void* self, const char* title) { me(self).host_.loaded(title); }
  static void failed(void* self, const char* url, const char* text) { me(self).host_.failed(url, text); }
  static void refused(void* self, const char* url) { me(self).host_.refused(url); }

  Host& host_;
  const KestroveWebApi* api_;
  const Window* window_;
  void* view_ = nullptr;
  std::optional<fl::Rectangle> viewPort_;
};

std::string moduleBesideProgram() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / "libkestrove-webkit.so";
}

// Loads the module and opens GTK, once; false (the reason in why) when it cannot.
bool loadBrowser(std::string* why) {
  auto& b = browsers();
  if (b.api) return true;
  std::string path = moduleBesideProgram();
  // Kept loaded to the end of the process: GTK cannot be unloaded once it has opened the display.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    *why = dlerror();
    return false;
  }
  using Entry = const KestroveWebApi* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(module, "kestrove_webkit_api"));
  const KestroveWebApi* api = entry ? entry() : nullptr;
  if (!api || !api->init()) {
    *why = api ? "GTK cannot open the display" : "the browser module has no entry";
    return false;
  }
  b.api = api;
  b.poller = rt::Loop::main().addPoller([] {
    auto& b = browsers();
    b.api->pump();
    auto views = b.views;
    for (auto* v : views)
      if (b.views.count(v)) v->place();
  });
  std::cerr << "web views: WebKitGTK (" << path << ")\n";
  return true;
}
}  // namespace

void installWebKitWebViews(const Window* window) {
  browsers().window = window;
  fl::StageWebView::setBackendFactory(
      [](fl::StageWebView::Backend::Host& host) -> std::unique_ptr<fl::StageWebView::Backend> {
        auto& b = browsers();
        if (b.failed) return nullptr;
        std::string why;
        if (!loadBrowser(&why)) {
          b.failed = true;
          std::cerr << "web views stand in: " << why << "\n";
          return nullptr;
        }
        return std::make_unique<BrowserView>(host);
      });
}

}  // namespace app
