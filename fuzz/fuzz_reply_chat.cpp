// Chat, system messages and the ticker: the chat screen's history and send replies from the input, the
// chat and system-message pushes to their resident listeners, and the broadcast push.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{"CModuleChat",
                         "{}",
                         {"onRomoteChatMessage", "onRemoteSystemMessage", "onRemoteNonSystemMessage"},
                         {"CModuleChatListener", "CModuleSysMsgListener"}};
  return replyfuzz::run(feature, data, size);
}
