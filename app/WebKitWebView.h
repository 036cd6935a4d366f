// The windowed program's web views: the browser module (WebKitModule.h) behind the runtime's web
// view, its window kept over the game window at the view's viewport (window pixels are stage device
// pixels). The loop pumps GTK's main context and re-places the views on each of its turns; no thread
// of ours is involved.
#pragma once

#include <string>

struct SDL_Window;

namespace app {

// Loads the browser module next to the program and makes the runtime's web views browser views over
// the window. False (the reason in why; the recording stand-in stays) when the module is missing or
// GTK cannot open the display.
bool installWebKitWebViews(SDL_Window* window, std::string* why = nullptr);

}  // namespace app
