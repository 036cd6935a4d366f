// The fragments' readers: the fragment list and the JSON texts inside its replies from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleFragment", .actions = {{"240,250", "composeBtn", "confirmBtn"}, {"refreshBtn", "confirmBtn"}}};
  return replyfuzz::run(feature, data, size);
}
