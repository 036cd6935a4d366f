// The dig's readers: the dig sites, the speed-up and the collect replies from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{"CModuleDig", R"({"chapter": 1})", {"hall.ladderIntroChange"}};
  return replyfuzz::run(feature, data, size);
}
