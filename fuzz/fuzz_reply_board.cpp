// The notice board's readers: its notices, activities, invitations and gift codes answered from the input.
// Entered with no default tab, it opens on the check-in tab; each other tab is tapped.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleBoard", .actions = {{"announceBtn", "350,165"}, {"checkinBtn"}, {"missionBtn"}, {"activityBtn"}}};
  return replyfuzz::run(feature, data, size);
}
