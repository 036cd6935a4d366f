// kestrove: the game client. See README.md for the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioOutput.h"
#include "fl/SymbolLibrary.h"
#include "game/Registrations.h"
#include "session/SessionClient.h"
#include "kernel/CEngine.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"
#include "kernel/GlobalErrorHandler.h"
#include "rt/File.h"
#include "rt/Loop.h"
#include "rt/NativeApplication.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace {

int usage() {
  std::fprintf(
      stderr,
      "usage: kestrove [--headless] [--bundle DIR] [--storage DIR] [--platform iOS|Android|Windows|Others]\n"
      "                [--set KEY=VALUE]... [--settings FILE] [--run-for MS] [--log-level LEVEL]\n");
  return 2;
}

int run(int argc, char** argv) {
  auto& settings = rt::Settings::o();
  std::string settingsFile;
  std::vector<std::pair<std::string, std::string>> overrides;
  double runFor = -1;
  int logLevel = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "missing value after %s\n", a.c_str());
        std::exit(usage());
      }
      return argv[++i];
    };
    if (a == "--headless") {
      overrides.emplace_back("headless", "true");
    } else if (a == "--bundle") {
      overrides.emplace_back("bundle", next());
    } else if (a == "--storage") {
      overrides.emplace_back("storage", next());
    } else if (a == "--platform") {
      overrides.emplace_back("platform", next());
    } else if (a == "--settings") {
      settingsFile = next();
    } else if (a == "--set") {
      std::string kv = next();
      auto eq = kv.find('=');
      if (eq == std::string::npos) return usage();
      overrides.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else if (a == "--run-for") {
      runFor = std::atof(next().c_str());
    } else if (a == "--log-level") {
      std::string l = next();
      const char* names[] = {"DEBUG", "INFO", "WARN", "ERROR"};
      for (int n = 0; n < 4; ++n)
        if (l == names[n] || l == std::to_string(n)) logLevel = n;
      if (logLevel < 0) return usage();
    } else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return usage();
    }
  }
  // Defaults, then the settings file, then the command line. The file is "settings.txt" in the storage
  // folder in effect (the command line's, else the default one) unless --settings names one, which must
  // then be there.
  for (const auto& [k, v] : overrides)
    if (k == "storage") settings.set(k, v);
  bool explicitFile = !settingsFile.empty();
  if (!explicitFile)
    settingsFile = rt::File(rt::File::kStorageScheme).resolvePath("settings.txt").nativePath();
  std::string error;
  std::vector<std::string> notes;
  std::error_code ec;
  bool present = explicitFile || std::filesystem::symlink_status(settingsFile, ec).type() !=
                                     std::filesystem::file_type::not_found;
  if (present && !settings.loadFile(settingsFile, &error, &notes)) {
    // Starting on the built-in values instead would write the store with the wrong key.
    std::fprintf(stderr, "kestrove: %s\n", error.c_str());
    return 2;
  }
  for (const auto& [k, v] : overrides) settings.set(k, v);
  if (logLevel >= 0) CToolLog::o()->loglevel(logLevel);
  CToolLog::o()->info(present ? "settings read from " + settingsFile : "no settings file at " + settingsFile);
  for (const auto& n : notes) CToolLog::o()->warn(n);
  for (const auto& n : settings.invalidValues()) CToolLog::o()->warn(n);

  // Errors nothing catches are reported from here on.
  GlobalErrorHandler::listenUncaughtErrors();
  // The runtime's library loader writes to the game's log.
  fl::setLibraryLogSink([](const std::string& line) { CToolLog::o()->warn(line); });
  installGameRegistrations();
  // The request channel talks to the connector server through the socket session client.
  session::SessionClient::installNew();
  CToolLog::o()->info("kestrove starting, platform " + rt::Capabilities::platform());
  CEngine* engine = CEngine::sharedEngine();
  CToolLog::o()->info("registered " + std::to_string(engine->stateManager()->registeredNames().size()) +
                      " states, " + std::to_string(engine->dataManager()->registeredNames().size()) +
                      " data modules, " + std::to_string(engine->moduleManager()->registeredNames().size()) +
                      " modules");

  // Sound is heard when the run is a windowed one (not headless, with a display) and the machine has an
  // audio device; else it is silent.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (settings.get("headless", "false") != "true" && ((display && *display) || (wayland && *wayland))) {
    if (auto output = app::openAudioOutput()) {
      rt::setAudioSink(output);
      CToolLog::o()->info("sound output opened");
    }
  }
  auto& application = rt::NativeApplication::nativeApplication();
  if (runFor >= 0) rt::Loop::main().runUntil([&] { return application.exitCode().has_value(); }, runFor);
  // Pending entries of the local data store are written before the process ends; a failure is logged.
  CToolDataStore::o()->flushBeforeExit();
  CToolLog::o()->info("kestrove stopped");
  return application.exitCode().value_or(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The process's one owner of global state; it goes before main returns, in its stated order: the
  // game's objects, then the stage and its display objects, then the frame register, then the loop.
  rt::Runtime runtime;
  return run(argc, argv);
}
