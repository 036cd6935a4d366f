// Small helpers the story screens share: the registered story table module and the wait overlay's name.
#pragma once

#include <memory>

#include "data/CDataStory.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"

namespace story {

inline constexpr const char* OVERLAY = "CModuleNetworkLoading";

// The registered "CDataStory", or null.
inline std::shared_ptr<CDataStory> storyData() {
  return std::dynamic_pointer_cast<CDataStory>(CEngine::sharedEngine()->dataManager()->getDataModule("CDataStory"));
}

}  // namespace story
