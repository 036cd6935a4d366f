// The world boss's readers: the boss state, its rank list and the challenge replies from the input, and
// the rank push.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleBoss", .pushes = {"onBossRankMessage"}, .actions = {{"fightBtn"}, {"resetBtn", "confirmBtn"}}};
  return replyfuzz::run(feature, data, size);
}
