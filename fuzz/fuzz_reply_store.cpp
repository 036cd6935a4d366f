// The store's readers: the VIP module and its claim replies, then the in-app purchase module's product
// list and receipt validation answered from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{.module = "CModuleVip", .residents = {"CModuleIAP"}, .actions = {{"815,288"}}};
  return replyfuzz::run(feature, data, size);
}
