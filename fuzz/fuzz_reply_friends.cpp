// The friends screen's readers: the friend list, requests, searches and red packets answered from the
// input, and the friend pushes.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{"CModulFriend", "{}", {"requestFriend", "requestFright"}};
  return replyfuzz::run(feature, data, size);
}
