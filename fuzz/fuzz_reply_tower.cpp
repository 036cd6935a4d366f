// The tower's readers: its floors, reset cost, award draw and challenge replies from the input, and the
// tower pushes.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{.module = "CModuleTower",
                                                           .params = R"({"towerId": 1})",
                                                           .pushes = {"towerNewLevel", "tower_power_add", "tower_power_empty"},
                                                           .actions = {{"playBtn"}, {"resetBtn", "confirmBtn"}}};
  return replyfuzz::run(feature, data, size);
}
