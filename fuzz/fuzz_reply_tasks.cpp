// The bounty tasks' readers: the task list (its ISO times), the reset and the claims answered from the
// input, and what start-up and the story's guides ask of the module: the fetch of newly published tasks,
// the two hand-outs and the task list itself, each followed by the dialog that shows what it brought.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ReplyFuzz.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "services/GameInitServices.h"

namespace {

// The task module as start-up reaches it: through the module registry.
std::shared_ptr<IDailyTaskStarter> tasks() {
  return std::dynamic_pointer_cast<IDailyTaskStarter>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModules::TASK));
}

void showNew() {
  if (auto t = tasks()) t->showNewTask(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature = replyfuzz::Feature{
      .module = "CModuleTask",
      .actions = {{"resetBtn", "confirmBtn"}},
      .calls = {[](const rt::Value&) {
                  if (auto t = tasks()) t->getDailyTask([](const rt::Value&) { showNew(); });
                },
                [](const rt::Value&) {
                  if (auto t = tasks()) t->giveFirstTask(showNew);
                },
                [](const rt::Value&) {
                  if (auto t = tasks()) t->giveQISHITask(showNew);
                },
                [](const rt::Value&) {
                  if (auto t = tasks()) t->requireTasks([] {
                      if (auto again = tasks()) again->showCurrentTaskFromLocal(nullptr);
                    });
                }}};
  return replyfuzz::run(feature, data, size);
}
