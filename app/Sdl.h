// The program's side of the window and sound module (SdlModule.h): loaded on first use, once, and
// kept to the end of the process (SDL cannot be unloaded once it has opened the display).
#pragma once

#include <string>

#include "SdlModule.h"

namespace app {

// The module's interface; null (the reason in why) when the module cannot be loaded. The module is
// libkestrove-sdl.so beside the program unless setSdlModulePath named another before the first call.
const KestroveSdlApi* sdl(std::string* why = nullptr);
// Whether the module has been loaded.
bool sdlLoaded();
void setSdlModulePath(const std::string& path);
// SDL's own state goes, when the module was loaded (the program's end).
void quitSdl();

}  // namespace app
