// The windowed presenter: a window of the window module (Sdl.h, SDL2) showing the composed frame of
// both trees, and the window's events turned into the runtime's.
//
// Events (pump): the mouse becomes the main stage's mouseDown, mouseMove and mouseUp (window pixels are
// stage points); Escape (and the device's back key when the runtime reports "Android") becomes the
// application's "keyDown" 16777238, whose default action, when no listener prevents it, leaves with
// code 0; focus lost and gained become "deactivate" and "activate"; a new window size becomes the
// stage's size (full-screen size too) and so "resize"; closing the window calls onClose.
//
// present() composes a new frame only while the application is active: a deactivated application keeps
// its last frame on show. A frame is uploaded and shown only when the composed frame changed (render
// answers whether it did), the window was resized or exposed, or nothing has been shown yet: an
// unchanged window costs no upload and no present. While the application's idle mode is "keepAwake"
// the screen saver is off.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

struct KestroveSdlApi;

namespace app {

class Window {
 public:
  // Composes the frame into cr; false when the surface already held it and was left as it was.
  using Render = std::function<bool(cairo_t* cr)>;

  // Opens a window of that size (loading the window module first); null (with the reason in error)
  // when the module cannot be loaded or there is no video device.
  static std::unique_ptr<Window> open(int width, int height, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the window's pending events. onClose runs once, when the window is closed.
  void pump();
  std::function<void()> onClose;
  // Typed text (UTF-8; "\b" for the backspace key) goes here, or, without it, to the display list's
  // focused field.
  std::function<void(const std::string&)> onText;

  // Shows a frame: composed by render when the application is active, else the last one again. Answers
  // whether the window was shown anything (false: the frame on show was left as it was).
  bool present(const Render& render);

  int width() const { return width_; }
  int height() const { return height_; }
  // The window's X11 window (0 elsewhere) and where it is on the screen (the web views are kept over
  // it): false when it is hidden or minimised.
  unsigned long x11Window() const;
  bool placement(int* x, int* y) const;
  // The descriptor that turns readable when the window has events (-1: none; look every few ms).
  int eventFd() const;

 private:
  Window() = default;
  void resize(int width, int height);
  void close();

  const KestroveSdlApi* api_ = nullptr;
  void* window_ = nullptr;
  bool frame_ = false;  // the module has a frame texture of the window's size
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  bool screenSaverOff_ = false;
  // The window must be shown its frame again (resized, exposed, or never shown one).
  bool showDue_ = true;
  bool closed_ = false;
};

}  // namespace app
