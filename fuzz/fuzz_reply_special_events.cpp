// The special events' readers: the event list, its fight information, the replies to its actions (the
// fight, the help fight through the card chooser, the cool-down reset, the drama's "played" report) and
// the event pushes from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line; the seeds of
// fuzz/make_seeds.py's folder special_events put the screen where each action shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReplyFuzz.h"

namespace {

// A drama's lines, whichever kind of line each one is, tapped away (each step passed over when that
// kind is not shown).
std::vector<std::string> dramaTaps() {
  std::vector<std::string> taps;
  for (int line = 0; line < 3; ++line)
    for (int kind = 1; kind <= 5; ++kind) taps.push_back("?DramaDialogView" + std::to_string(kind));
  return taps;
}

std::vector<std::vector<std::string>> actions() {
  // The fight: a first fight asks it at once; with fighters listed it opens the card chooser, where a
  // card is picked and the help fight started.
  std::vector<std::string> fight = {"joinBtn"};
  for (const auto& t : dramaTaps()) fight.push_back(t);  // another player's event plays its help drama
  for (const char* t : {"?620,150", "?startBtn", "?closeButton"}) fight.push_back(t);
  return {fight, {"resetBtn", "confirmBtn"}, dramaTaps()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleSpecialEvent",
      .pushes = {"special_event_update", "special_event_complete", "special_event_happened"},
      .libraries = {"msgbox.swf", "loading.swf", "drama.swf"},
      .actions = actions()};
  return replyfuzz::run(feature, data, size);
}
