// The interface between the program and its window and sound module (libkestrove-sdl.so, SDL2 and
// SDL2_mixer): plain C, so that the module links nothing of the program and the program links nothing
// of SDL. The program loads the module only for a windowed run (Sdl.h), so a headless run loads none of
// SDL's libraries.
//
// Everything runs on the program's main thread.
#pragma once

#include <stddef.h>

extern "C" {

enum KestroveSdlEventType {
  KESTROVE_SDL_MOUSE_DOWN = 1,  // the left button, at x, y
  KESTROVE_SDL_MOUSE_UP,        // the left button, at x, y
  KESTROVE_SDL_MOUSE_MOVE,      // at x, y
  KESTROVE_SDL_KEY_ESCAPE,
  KESTROVE_SDL_KEY_DEVICE_BACK,  // the device's back key
  KESTROVE_SDL_FOCUS_LOST,
  KESTROVE_SDL_FOCUS_GAINED,
  KESTROVE_SDL_SIZE_CHANGED,  // the new size in x, y
  KESTROVE_SDL_CLOSE,         // the window closed
  KESTROVE_SDL_QUIT,
  KESTROVE_SDL_TEXT,  // typed text (UTF-8) in text; "\b" for the backspace key
  KESTROVE_SDL_EXPOSED,  // the window's content must be shown again (uncovered, restored, moved)
};

struct KestroveSdlEvent {
  int type;
  int x;
  int y;
  char text[32];  // KESTROVE_SDL_TEXT only: NUL-terminated
};

struct KestroveSdlApi {
  // A window of that size with a frame texture of that size; null (the reason in error) when there is
  // no video device.
  void* (*openWindow)(int width, int height, char* error, size_t errorSize);
  // Closes the window and the video side.
  void (*closeWindow)(void* window);
  // A new frame texture of that size; zero when it cannot be made.
  int (*resizeFrame)(void* window, int width, int height);
  // Takes the next event of a kind above (others are dropped); zero when none is pending.
  int (*nextEvent)(KestroveSdlEvent* event);
  // Shows a frame: pixels (ARGB, premultiplied, rows stride bytes apart) of the frame texture's size,
  // or null to show the last frame again.
  void (*present)(void* window, const void* pixels, int stride);
  void (*setScreenSaver)(int enabled);
  // The window's X11 window (0 elsewhere), and where it is on the screen.
  unsigned long (*x11Window)(void* window);
  void (*placement)(void* window, int* x, int* y, int* visible);

  // The audio device at rate Hz, 16-bit, that many channels, with 32 mixer channels; zero when there
  // is none.
  int (*openAudio)(int rate, int channels);
  void (*closeAudio)(void);
  // A chunk over samples that stay the caller's while it plays; null when it cannot be made.
  void* (*makeChunk)(const void* samples, unsigned bytes);
  void (*freeChunk)(void* chunk);
  // Plays a chunk on a free mixer channel, repeats more times (-1: for ever); the channel, or -1.
  int (*play)(void* chunk, int repeats);
  // Volume 0 to 1 of a mixer channel.
  void (*setVolume)(int channel, double volume);
  // Stops a mixer channel (-1: every one).
  void (*halt)(int channel);
  // Whether the mixer channel still plays that chunk.
  int (*playing)(int channel, void* chunk);

  // SDL's own state goes (the program's end).
  void (*quit)(void);

  // Puts UTF-8 text on the system clipboard; zero when it could not.
  int (*setClipboardText)(const char* text);

  // The descriptor that turns readable when the window has events to take (the X11 connection), or -1
  // when there is none to wait on.
  int (*eventFd)(void* window);
};

const KestroveSdlApi* kestrove_sdl_api(void);
}
