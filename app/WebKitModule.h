// The interface between the program and its browser module (libkestrove-webkit.so, WebKitGTK): plain C,
// so that the module links nothing of the program and the program links nothing of GTK. The program
// loads the module only for a windowed run, so runs without a display never load GTK.
//
// Everything runs on the program's main thread: the module's callbacks come only from inside pump().
#pragma once

extern "C" {

struct KestroveWebHost {
  void* self;
  // Before a navigation of the view to an allowed address: nonzero lets it go.
  int (*navigationRequested)(void* self, const char* url);
  void (*locationChanged)(void* self, const char* url);
  void (*loaded)(void* self, const char* title);
  void (*failed)(void* self, const char* url, const char* text);
  void (*refused)(void* self, const char* url);
};

struct KestroveWebApi {
  // Opens GTK on the X11 display; zero when it cannot.
  int (*init)(void);
  // A hidden view in its own borderless window, kept above the X11 window parent (0: none).
  void* (*create)(const KestroveWebHost* host, unsigned long parent);
  void (*destroy)(void* view);
  // Shows the view's window at that rectangle of the screen, or hides it.
  void (*place)(void* view, int visible, int x, int y, int width, int height);
  void (*load)(void* view, const char* url);
  // Runs what is pending in GTK's main context (bounded), without waiting.
  void (*pump)(void);
};

const KestroveWebApi* kestrove_webkit_api(void);
}
