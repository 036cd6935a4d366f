// The achievements' readers: the list and claims answered from the input, and the unlock push to the
// resident listener.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{.module = "CModuleAchViewerStarling",
                                                           .pushes = {"onAchievementUnlocked"},
                                                           .residents = {"CModuleAchListener"},
                                                           .actions = {{"rewardBtn"}}};
  return replyfuzz::run(feature, data, size);
}
