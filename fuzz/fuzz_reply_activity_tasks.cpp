// The activity tasks' readers: the list (its ISO times) and the claims answered from the input, and
// start-up's preparation of the day's tasks.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ReplyFuzz.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "services/GameInitServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleActiveTask",
      .actions = {{"850,68"}, {"getBtn"}},
      .calls = {[](const rt::Value&) {
        auto active = std::dynamic_pointer_cast<IActiveTaskStarter>(
            CEngine::sharedEngine()->moduleManager()->getModule(CModules::ACTIVE_TASK));
        if (active) active->initActiveTask(nullptr);
      }}};
  return replyfuzz::run(feature, data, size);
}
