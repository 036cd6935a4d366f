/*
 * Loads the window module on the first sdl() call and keeps the outcome, an interface or a failure
 * text, in one process-wide record that the other functions read or set.
 */
#include "Sdl.h"

#include <dlfcn.h>

#include <filesystem>

namespace app {

namespace {

struct Module {
  std::string path;
  const KestroveSdlApi* api = nullptr;
  std::string failure;  // why it could not be loaded, once tried
};

Module& module() {
  static Module m;
  return m;
}

std::string besideProgram() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read this gives "./libkestrove-sdl.so"; the slash makes dlopen open that
  // file instead of searching the library directories.
  return (ec ? std::filesystem::path(".") : exe.parent_path()) / "libkestrove-sdl.so";
}

}  // namespace

const KestroveSdlApi* sdl(std::string* why) {
  Module& m = module();
  // A stored failure also blocks a retry, so later calls return null with the same reason.
  if (!m.api && m.failure.empty()) {
    std::string path = m.path.empty() ? besideProgram() : m.path;
    // Kept loaded to the end of the process.
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = const KestroveSdlApi* (*)();
      auto entry = reinterpret_cast<Entry>(dlsym(handle, "kestrove_sdl_api"));
      m.api = entry ? entry() : nullptr;
      if (!m.api) m.failure = "the window module " + path + " has no entry";
    } else {
      // dlerror clears its message when read, so it is called once and kept.
      const char* error = dlerror();
      m.failure = error ? error : "the window module " + path + " cannot be loaded";
    }
  }
  if (!m.api && why) *why = m.failure;
  return m.api;
}

bool sdlLoaded() { return module().api != nullptr; }

void setSdlModulePath(const std::string& path) { module().path = path; }

void quitSdl() {
  // Reads the record directly, since sdl() here would load the module just to quit it.
  if (const KestroveSdlApi* api = module().api) api->quit();
}

}  // namespace app
