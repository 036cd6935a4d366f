// The other file of GameSlotTest: a type of the same name, local to this file.
#include <memory>

#include "kernel/GameSlot.h"

void* otherFilesHolder(GameSlot& slot);

namespace {

struct Holder {
  int values[64] = {};
};

}  // namespace

void* otherFilesHolder(GameSlot& slot) {
  return &slot.single<Holder>([] { return std::make_shared<Holder>(); });
}
