#include "Window.h"

#include <SDL.h>

#include "fl/Stage.h"
#include "rt/NativeApplication.h"
#include "rt/System.h"

namespace app {

std::unique_ptr<Window> Window::open(int width, int height, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow("kestrove", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_RESIZABLE);
  if (w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (!w->renderer_ && w->window_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    if (error) *error = SDL_GetError();
    return nullptr;  // the destructor closes what was opened
  }
  w->resize(width, height);
  return w;
}

Window::~Window() {
  if (surface_) cairo_surface_destroy(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (screenSaverOff_) SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::resize(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  width_ = width;
  height_ = height;
  if (surface_) cairo_surface_destroy(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  const auto& stage = fl::Stage::main();
  stage->setFullScreenSize(width, height);
  if (stage->stageWidth() != width || stage->stageHeight() != height) stage->setSize(width, height);
}

void Window::close() {
  if (closed_) return;  // the window's close and the quit that follows it are one close
  closed_ = true;
  if (onClose) onClose();
}

void Window::pump() {
  auto& application = rt::NativeApplication::nativeApplication();
  const auto& stage = fl::Stage::main();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) stage->mouseDown(e.button.x, e.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) stage->mouseUp(e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        stage->mouseMove(e.motion.x, e.motion.y);
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode k = e.key.keysym.sym;
        bool back = k == SDLK_ESCAPE || (k == SDLK_AC_BACK && rt::Capabilities::platform() == "Android");
        // The back key's default action leaves the application.
        if (back && application.keyDown(rt::Keyboard::BACK)) application.exit(0);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (application.active()) application.deactivate();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!application.active()) application.activate();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.window.data1 != width_ || e.window.data2 != height_) resize(e.window.data1, e.window.data2);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            close();
            break;
          default:
            break;
        }
        break;
      case SDL_QUIT:
        close();
        break;
      default:
        break;
    }
  }
}

void Window::present(const Render& render) {
  auto& application = rt::NativeApplication::nativeApplication();
  bool keepAwake = application.systemIdleMode() == rt::SystemIdleMode::KEEP_AWAKE;
  if (keepAwake != screenSaverOff_) {
    if (keepAwake) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
    screenSaverOff_ = keepAwake;
  }
  if (application.active() && render && surface_ && texture_) {
    cairo_t* cr = cairo_create(surface_);
    render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface_),
                      cairo_image_surface_get_stride(surface_));
  }
  SDL_RenderClear(renderer_);
  if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace app
