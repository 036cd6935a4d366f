// The activity tasks' readers: the list (its ISO times) and the claims answered from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{.module = "CModuleActiveTask", .actions = {{"850,68"}, {"getBtn"}}};
  return replyfuzz::run(feature, data, size);
}
