// The arena's readers: the arena state and the JSON texts inside its replies (the deck, the drawn cards)
// from the input, and the arena push.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{
      .module = "CModuleHallArena",
      .pushes = {"onArenaUserDataChanged"},
      .actions = {{"abortBtn", "confirmBtn"}, {"enterBtn", "mortal", "confirmBtn"}, {"enterBtn", "elite", "confirmBtn"},
                  {"seasonBtn"}, {"box1"}, {"startBtn", "cancelButton"}}};
  return replyfuzz::run(feature, data, size);
}
