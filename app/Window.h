// The windowed presenter: an SDL2 window showing the composed frame of both trees, and the window's
// events turned into the runtime's.
//
// Events (pump): the mouse becomes the main stage's mouseDown, mouseMove and mouseUp (window pixels are
// stage points); Escape (and the device's back key when the runtime reports "Android") becomes the
// application's "keyDown" 16777238, whose default action, when no listener prevents it, leaves with
// code 0; focus lost and gained become "deactivate" and "activate"; a new window size becomes the
// stage's size (full-screen size too) and so "resize"; closing the window calls onClose.
//
// present() composes a new frame only while the application is active: a deactivated application keeps
// its last frame on show. While the application's idle mode is "keepAwake" the screen saver is off.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace app {

class Window {
 public:
  using Render = std::function<void(cairo_t* cr)>;

  // Opens a window of that size; null (with the reason in error) when there is no video device.
  static std::unique_ptr<Window> open(int width, int height, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the window's pending events. onClose runs once, when the window is closed.
  void pump();
  std::function<void()> onClose;

  // Shows a frame: composed by render when the application is active, else the last one again.
  void present(const Render& render);

  int width() const { return width_; }
  // The SDL window (the web views are kept over it).
  SDL_Window* sdlWindow() const { return window_; }
  int height() const { return height_; }

 private:
  Window() = default;
  void resize(int width, int height);
  void close();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  bool screenSaverOff_ = false;
  bool closed_ = false;
};

}  // namespace app
