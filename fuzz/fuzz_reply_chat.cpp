// Chat, system messages and the ticker: the chat screen's history and send replies from the input, the
// chat and system-message pushes to their resident listeners, and the broadcast push.
// The chat listener keeps the log of what an input pushed until the next input replaced it, so that
// about a quarter of the inputs left more allocations than they freed, libFuzzer ran each of them again
// with a heap walk and, after a thousand, turned its leak check off for the rest of the run. The
// listener is entered with each input and left after it (leaving starts an empty log): an input frees
// what it allocated.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ReplyFuzz.h"
#include "data/ButtonService.h"
#include "ui/VUXDirector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{.module = "CModuleChat",
                         .pushes = {"onRomoteChatMessage", "onRemoteSystemMessage", "onRemoteNonSystemMessage"},
                         .residents = {"CModuleSysMsgListener"},
                         // The chat window opens over the home's scene, both halves (display list and GPU),
                         // and sends only once the card upgrade is unlocked, as it is past the tutorials.
                         .setUp =
                             [] {
                               VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>(), nullptr, true);
                               ButtonService::inst()->cardUpUnlocked(true);
                             },
                         // A line typed and sent, as the failure sweep sends it.
                         .actions = {{"inputField", "type:你好", "sendBtn"}}};
  replyfuzz::World& world = replyfuzz::World::of(feature);
  CEngine::enterModule("CModuleChatListener");
  int result = replyfuzz::run(feature, data, size);
  CEngine::exitModule("CModuleChatListener");
  world.advance(10);
  while (world.session().answerOldest(rt::Value::object({{"errcode", 500}}))) {
  }
  return result;
}
