// The shop's readers of server replies: the shop entered (its package and gift lists, the recharge
// rows), the VIP page and the store's product and receipt replies all answered from the input.
// See ReplyFuzz.h for the input and the set-up, fuzz/CMakeLists.txt for a command line.
#include <cstddef>
#include <cstdint>

#include "ReplyFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const replyfuzz::Feature feature =
      replyfuzz::Feature{.module = "CModuleShop",
                                                           .pushes = {"onRemoteUserAccountChanged"},
                                                           .actions = {{"rechargBtn", "?closeBtn"}, {"vipbtn", "?closeBtn"}, {"611,355"}}};
  return replyfuzz::run(feature, data, size);
}
