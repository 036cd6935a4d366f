// The special events' readers: the event list, its awards and the event pushes from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{.module = "CModuleSpecialEvent",
                         .pushes = {"special_event_update", "special_event_complete", "special_event_happened"},
                         .actions = {{"joinBtn"}, {"resetBtn", "confirmBtn"}}};
  return replyfuzz::run(feature, data, size);
}
