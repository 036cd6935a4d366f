// Small helpers the story screens share: the registered story table module and the wait overlay's name.
#pragma once

#include <cmath>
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

// A progress or table cell as a whole number: a number truncated, a text by parseInt; anything else 0.
inline int cellInt(const rt::Value& v) {
  double d = v.isNumber() ? std::trunc(v.toNumber()) : rt::parseInt(v.toString());
  return std::isfinite(d) ? static_cast<int>(d) : 0;
}

}  // namespace story
