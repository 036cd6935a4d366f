// The notice board's readers: its notices, invitations and gift codes answered from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleBoard", .actions = {{"announceBtn", "350,165"}, {"checkinBtn"}, {"missionBtn"}}};
  return replyfuzz::run(feature, data, size);
}
