#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/GameSlot.h"

// Makes the singleton of GameSlotOtherFile.cpp's own Holder.
void* otherFilesHolder(GameSlot& slot);

namespace {

// Another Holder, of the same name, lives in GameSlotOtherFile.cpp.
struct Holder {
  std::string tag = "this file";
};

}  // namespace

TEST(GameSlotTest, SameNamedTypesOfTwoFilesAreTwoSingletons) {
  GameSlot slot;
  Holder& mine = slot.single<Holder>([] { return std::make_shared<Holder>(); });
  void* theirs = otherFilesHolder(slot);
  EXPECT_NE(static_cast<void*>(&mine), theirs);
  EXPECT_EQ(otherFilesHolder(slot), theirs);
  EXPECT_EQ(slot.find<Holder>(), &mine);
  EXPECT_EQ(mine.tag, "this file");
  slot.replace<Holder>(nullptr);
  EXPECT_EQ(slot.find<Holder>(), nullptr);
  EXPECT_EQ(otherFilesHolder(slot), theirs);
}
