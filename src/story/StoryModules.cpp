#include "story/StoryModules.h"

#include <cmath>
#include <cstdlib>

#include "rt/System.h"

double CModuleDrama::standInMs() {
  std::string text = rt::Settings::o().get("drama.standInMs", "1000");
  char* end = nullptr;
  double ms = std::strtod(text.c_str(), &end);
  return end != text.c_str() && std::isfinite(ms) && ms >= 0 ? ms : 1000;
}

void CModuleDrama::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  rt::Value id = params.isObject() ? params.get("dramaID") : rt::Value();
  _entries.push_back(rt::Value::object({{"dramaID", id}}));
  rt::Value callback = params.isObject() ? params.get("callback") : rt::Value();
  if (!callback.isFunction()) return;
  _timers.push_back(rt::TimerHandle::timeout(rt::Loop::Callback([callback] { callback.call(); }), standInMs()));
}

