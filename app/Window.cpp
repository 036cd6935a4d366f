/*
 * Joins the window module's C functions to the main stage and the native application. open()
 * builds a Window only once module and window exist, then resize() gives the Cairo surface, the
 * frame texture and the stage one size. pump() drains events into stage and application calls,
 * while present() renders into the surface and hands its pixels to the module. They meet in
 * showDue_, which a resize or expose sets and the next show clears.
 */
#include "Window.h"

#include "Sdl.h"
#include "fl/Stage.h"
#include "rt/NativeApplication.h"
#include "rt/System.h"

namespace app {

std::unique_ptr<Window> Window::open(int width, int height, std::string* error) {
  std::string why;
  const KestroveSdlApi* api = sdl(&why);
  if (!api) {
    if (error) *error = why;
    return nullptr;
  }
  char reason[512] = {};
  void* handle = api->openWindow(width, height, reason, sizeof reason);
  if (!handle) {
    if (error) *error = reason;
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->api_ = api;
  w->window_ = handle;
  // Needed although the window already has this size: it creates the surface that present() draws
  // into.
  w->resize(width, height);
  return w;
}

Window::~Window() {
  if (surface_) cairo_surface_destroy(surface_);
  // Restored before closeWindow(), which also closes the module's video side.
  if (screenSaverOff_) api_->setScreenSaver(1);
  api_->closeWindow(window_);
}

void Window::resize(int width, int height) {
  // A size of 0 by 600 becomes 1 by 600, so surface and texture always have an area.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  width_ = width;
  height_ = height;
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  frame_ = api_->resizeFrame(window_, width, height) != 0;
  showDue_ = true;
  const auto& stage = fl::Stage::main();
  stage->setFullScreenSize(width, height);
  if (stage->stageWidth() != width || stage->stageHeight() != height) stage->setSize(width, height);
}

void Window::close() {
  if (closed_) return;  // the window's close and the quit that follows it are one close
  closed_ = true;
  if (onClose) onClose();
}

unsigned long Window::x11Window() const { return api_->x11Window(window_); }

int Window::eventFd() const { return api_->eventFd(window_); }

bool Window::placement(int* x, int* y) const {
  int visible = 0;
  api_->placement(window_, x, y, &visible);
  return visible != 0;
}

void Window::pump() {
  auto& application = rt::NativeApplication::nativeApplication();
  const auto& stage = fl::Stage::main();
  KestroveSdlEvent e;
  while (api_->nextEvent(&e)) {
    switch (e.type) {
      case KESTROVE_SDL_MOUSE_DOWN:
        stage->mouseDown(e.x, e.y);
        break;
      case KESTROVE_SDL_MOUSE_UP:
        stage->mouseUp(e.x, e.y);
        break;
      case KESTROVE_SDL_MOUSE_MOVE:
        stage->mouseMove(e.x, e.y);
        break;
      case KESTROVE_SDL_KEY_ESCAPE:
      case KESTROVE_SDL_KEY_DEVICE_BACK: {
        // Escape counts as the back key on every platform, the device's key only on Android.
        bool back = e.type == KESTROVE_SDL_KEY_ESCAPE || rt::Capabilities::platform() == "Android";
        // The back key's default action leaves the application.
        if (back && application.keyDown(rt::Keyboard::BACK)) application.exit(0);
        break;
      }
      case KESTROVE_SDL_FOCUS_LOST:
        if (application.active()) application.deactivate();
        break;
      case KESTROVE_SDL_FOCUS_GAINED:
        if (!application.active()) application.activate();
        break;
      case KESTROVE_SDL_SIZE_CHANGED:
        if (e.x != width_ || e.y != height_) resize(e.x, e.y);
        break;
      case KESTROVE_SDL_TEXT:
        // Ends the text within its 32 bytes whatever the module wrote, as it is read as a C string
        // next.
        e.text[sizeof e.text - 1] = 0;
        if (onText) {
          onText(e.text);
        } else {
          stage->typeText(e.text);
        }
        break;
      case KESTROVE_SDL_EXPOSED:
        showDue_ = true;
        break;
      case KESTROVE_SDL_CLOSE:
      case KESTROVE_SDL_QUIT:
        close();
        break;
      default:
        break;
    }
  }
}

bool Window::present(const Render& render) {
  auto& application = rt::NativeApplication::nativeApplication();
  bool keepAwake = application.systemIdleMode() == rt::SystemIdleMode::KEEP_AWAKE;
  // The module is called only when the mode changes; the destructor relies on the remembered
  // state.
  if (keepAwake != screenSaverOff_) {
    api_->setScreenSaver(keepAwake ? 0 : 1);
    screenSaverOff_ = keepAwake;
  }
  const void* pixels = nullptr;
  int stride = 0;
  bool changed = false;
  if (application.active() && render && surface_ && frame_) {
    cairo_t* cr = cairo_create(surface_);
    changed = render(cr);
    cairo_destroy(cr);
    if (changed) {
      // Cairo requires a flush before the pixels are read directly.
      cairo_surface_flush(surface_);
      pixels = cairo_image_surface_get_data(surface_);
      stride = cairo_image_surface_get_stride(surface_);
    }
  }
  // The frame texture holds the last frame uploaded: an unchanged frame needs neither an upload nor a
  // present, unless the window lost what it showed.
  if (!changed && !showDue_) return false;
  // After an expose with an unchanged frame, pixels is still null, so the module shows its last
  // frame again; the next unchanged turn returns false above.
  showDue_ = false;
  api_->present(window_, pixels, stride);
  return true;
}

}  // namespace app
