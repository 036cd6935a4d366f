// The friends screen's readers: the friend list, requests, searches and red packets answered from the
// input, and the friend pushes.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"
#include "services/HomeNeighbours.h"

namespace {

// A friend's challenge as the home screen hands it on from its push: the request dialog opened with the
// challenger of each of the input's elements (or of the input).
void challenged(const rt::Value& input) {
  const rt::Value all = input.isArray() ? input : rt::Value::array({input});
  for (const auto& push : all.items())
    if (push.isObject() && push.has("friendInfo")) HomeNeighbours::service().fightRequestEnter(push["friendInfo"]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{
      .module = "CModulFriend",
      .pushes = {"requestFriend", "requestFright"},
      // The list's tabs and rows as the failure sweep taps them (tests/sweep/sweep_table.py), each closing
      // what it opened; the search typed; a challenge's dialog accepted or refused.
      .actions = {{"requestFriendBtn", "584,140"}, {"requestFriendBtn", "700,140"}, {"715,40", "685,201", "?closeBtn"},
                  {"85,143", "deleteBtn", "confirmBtn"}, {"85,143", "fightBtn", "cancelBtn"}, {"580,269"},
                  {"715,40", "searchTxt", "type:星河", "searchBtn", "?closeBtn"}, {"okBtn"}, {"cancelBtn"}},
      .calls = {challenged}};
  return replyfuzz::run(feature, data, size);
}
