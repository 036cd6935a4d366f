// The window and sound module: SDL2 and SDL2_mixer behind the plain interface of SdlModule.h.
#include "SdlModule.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

namespace {

// An X error ends the process through Xlib's default handler, so a window destroyed from outside (its
// next request answered BadWindow) would take the run down with "X Error ...". The errors are logged
// instead, and a BadWindow (the module has one window) ends the run as closing the window does.
bool windowGone = false;
bool windowGoneSaid = false;
int xErrors = 0;

#if defined(SDL_VIDEO_DRIVER_X11)
int onXError(Display*, XErrorEvent* e) {
  if (++xErrors <= 5)
    std::fprintf(stderr, "X error %d (request %d.%d) on resource 0x%lx: %s\n", e->error_code, e->request_code,
                 e->minor_code, static_cast<unsigned long>(e->resourceid),
                 e->error_code == BadWindow ? "the window is gone, the run ends" : "ignored");
  if (e->error_code == BadWindow) windowGone = true;
  return 0;
}
#endif

// Through Xlib as SDL loaded it (the module links no X library of its own).
void catchXErrors(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) set(onXError);
  dlclose(x11);
#else
  (void)window;
#endif
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
};

void closeWindow(void* handle) {
  auto* w = static_cast<Window*>(handle);
  if (!w) return;
  // A window destroyed from outside: SDL's teardown would still send requests for it, and their errors
  // can reach Xlib's default handler (which ends the process with "X Error ..."). The run is ending, so
  // what the window held is left to the X server, which freed it with the window.
  if (windowGone) {
    delete w;
    return;
  }
  if (w->texture) SDL_DestroyTexture(w->texture);
  if (w->renderer) SDL_DestroyRenderer(w->renderer);
  if (w->window) SDL_DestroyWindow(w->window);
  delete w;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int resizeFrame(void* handle, int width, int height) {
  auto* w = static_cast<Window*>(handle);
  if (w->texture) SDL_DestroyTexture(w->texture);
  w->texture =
      SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  return w->texture ? 1 : 0;
}

void* openWindow(int width, int height, char* error, size_t errorSize) {
  auto fail = [&](Window* w) -> void* {
    if (error && errorSize) std::snprintf(error, errorSize, "%s", SDL_GetError());
    closeWindow(w);
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error && errorSize) std::snprintf(error, errorSize, "%s", SDL_GetError());
    return nullptr;
  }
  auto* w = new Window();
  w->window = SDL_CreateWindow("kestrove", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_RESIZABLE);
  if (!w->window) return fail(w);
  w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) return fail(w);
  resizeFrame(w, width, height);
  catchXErrors(w->window);
  SDL_StartTextInput();  // typed text arrives as SDL_TEXTINPUT
  return w;
}

int nextEvent(KestroveSdlEvent* out) {
  if (windowGone && !windowGoneSaid) {
    windowGoneSaid = true;
    *out = {KESTROVE_SDL_CLOSE, 0, 0, {0}};
    return 1;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    *out = {0, 0, 0, {0}};
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        *out = {e.type == SDL_MOUSEBUTTONDOWN ? KESTROVE_SDL_MOUSE_DOWN : KESTROVE_SDL_MOUSE_UP, e.button.x,
                e.button.y, {0}};
        return 1;
      case SDL_MOUSEMOTION:
        *out = {KESTROVE_SDL_MOUSE_MOVE, e.motion.x, e.motion.y, {0}};
        return 1;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) out->type = KESTROVE_SDL_KEY_ESCAPE;
        if (e.key.keysym.sym == SDLK_AC_BACK) out->type = KESTROVE_SDL_KEY_DEVICE_BACK;
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
          out->type = KESTROVE_SDL_TEXT;
          out->text[0] = '\b';
        }
        if (out->type) return 1;
        break;
      case SDL_TEXTINPUT:
        out->type = KESTROVE_SDL_TEXT;
        std::snprintf(out->text, sizeof out->text, "%s", e.text.text);
        return 1;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out->type = KESTROVE_SDL_FOCUS_LOST;
            return 1;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->type = KESTROVE_SDL_FOCUS_GAINED;
            return 1;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            *out = {KESTROVE_SDL_SIZE_CHANGED, e.window.data1, e.window.data2, {0}};
            return 1;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            out->type = KESTROVE_SDL_EXPOSED;
            return 1;
          case SDL_WINDOWEVENT_CLOSE:
            out->type = KESTROVE_SDL_CLOSE;
            return 1;
          default:
            break;
        }
        break;
      case SDL_QUIT:
        out->type = KESTROVE_SDL_QUIT;
        return 1;
      default:
        break;
    }
  }
  return 0;
}

void present(void* handle, const void* pixels, int stride) {
  auto* w = static_cast<Window*>(handle);
  if (pixels && w->texture) SDL_UpdateTexture(w->texture, nullptr, pixels, stride);
  SDL_RenderClear(w->renderer);
  if (w->texture) SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
  SDL_RenderPresent(w->renderer);
}

void setScreenSaver(int enabled) {
  if (enabled) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

unsigned long x11Window(void* handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(static_cast<Window*>(handle)->window, &info) && info.subsystem == SDL_SYSWM_X11)
    return static_cast<unsigned long>(info.info.x11.window);
  return 0;
}

void placement(void* handle, int* x, int* y, int* visible) {
  SDL_Window* window = static_cast<Window*>(handle)->window;
  Uint32 flags = SDL_GetWindowFlags(window);
  *visible = (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_MINIMIZED);
  SDL_GetWindowPosition(window, x, y);
}

int openAudio(int rate, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  if (Mix_OpenAudio(rate, AUDIO_S16SYS, channels, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  Mix_AllocateChannels(32);
  return 1;
}

void closeAudio() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* makeChunk(const void* samples, unsigned bytes) {
  return Mix_QuickLoad_RAW(static_cast<Uint8*>(const_cast<void*>(samples)), bytes);
}

void freeChunk(void* chunk) { Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk)); }

int play(void* chunk, int repeats) { return Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), repeats); }

void setVolume(int channel, double volume) {
  Mix_Volume(channel, int(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

void halt(int channel) { Mix_HaltChannel(channel); }

int playing(int channel, void* chunk) {
  return Mix_Playing(channel) && Mix_GetChunk(channel) == static_cast<Mix_Chunk*>(chunk);
}

// After the window was destroyed from outside, SDL_Quit would tear the video subsystem down over it
// (see closeWindow): the process ends without it.
void quit() {
  if (!windowGone) SDL_Quit();
}

int setClipboardText(const char* text) { return SDL_SetClipboardText(text) == 0; }

int eventFd(void* handle) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(static_cast<Window*>(handle)->window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
  return -1;
}

const KestroveSdlApi api = {openWindow, closeWindow, resizeFrame, nextEvent,  present,   setScreenSaver,
                            x11Window,  placement,   openAudio,   closeAudio, makeChunk, freeChunk,
                            play,       setVolume,   halt,        playing,    quit,      setClipboardText,
                            eventFd};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KestroveSdlApi* kestrove_sdl_api(void) { return &api; }
