// The local-notice stand-in's mirror file ("notifications.json"), as the next run reads it: whatever it
// holds, the run starts with at most kMaxNotices notices, each one well formed, and never fails.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "OwnFolder.h"
#include "ext/LocalNotificationExtension.h"
#include "rt/Runtime.h"
#include "rt/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = fuzzfolder::ownFolder("kestrove_fuzz_notices_");
  static bool quiet = (rt::setTraceSink([](const std::string&, const std::string&) {}), true);
  (void)quiet;
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / ext::kNotificationsFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto runtime = std::make_unique<rt::Runtime>(std::make_shared<rt::ManualClock>());
  rt::Settings::o().set("storage", dir.string());
  rt::setWallClock([] { return 1778468400000.0; });
  auto pending = ext::pendingLocalNotifications();
  if (pending.size() > ext::kMaxNotices) std::abort();
  for (const auto& n : pending)
    if (n.fireDate == 0) std::abort();
  runtime.reset();
  return 0;
}
