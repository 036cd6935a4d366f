// The dig's readers: the dig sites, the speed-up and the collect replies from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{
      .module = "CModuleDig",
      .params = R"({"chapter": 1})",
      .pushes = {"hall.ladderIntroChange"},
      // The first visit's four speech panels, then the speed-up, the collect and a dig.
      .actions = {{"?300,60", "?300,60", "?300,60", "?300,60", "speedupButton", "confirmBtn"},
                  {"?300,60", "?300,60", "?300,60", "?300,60", "acceptButton"},
                  {"?300,60", "?300,60", "?300,60", "?300,60", "360,200", "digButton"}}};
  return replyfuzz::run(feature, data, size);
}
