// A folder of this process's own ("<prefix><pid>") under /dev/shm (the temporary folder where there is
// none), made on first use and removed when the process ends by exit (libFuzzer's end of a run: -runs,
// -max_total_time); a run that ends on a finding, an interrupt or a kill (libFuzzer leaves by _Exit then)
// keeps it for a look. Only the folders this process made are removed: the folders of other processes,
// other fuzz runs' and the tests' /tmp/kestrove_* among them, are left alone.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace fuzzfolder {

inline std::filesystem::path ownFolder(const std::string& prefix) {
  // Heap-held so that it outlives the static objects destroyed before the exit handlers run.
  static auto* made = new std::vector<std::filesystem::path>();
  static std::mutex mutex;
  // In memory when the system offers a memory file system: the client's stores write their files
  // through to the disk (fsync) after every change, and a run's inputs make thousands of changes.
  std::error_code shm;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", shm) && ::access("/dev/shm", W_OK) == 0
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  auto dir = base / (prefix + std::to_string(::getpid()));
  std::lock_guard<std::mutex> lock(mutex);
  static const bool registered = [] {
    std::atexit([] {
      std::error_code ec;
      for (const auto& d : *made) std::filesystem::remove_all(d, ec);
    });
    return true;
  }();
  (void)registered;
  bool known = false;
  for (const auto& d : *made) known = known || d == dir;
  if (!known) made->push_back(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace fuzzfolder
