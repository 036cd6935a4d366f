/*
 * Runs a timer in place of the battle movie: when it fires, the module is left and the caller's
 * callback runs.
 */
#include "battle/BattleModules.h"

#include <cmath>
#include <cstdlib>

#include "kernel/CEngine.h"
#include "rt/Loop.h"
#include "rt/System.h"

void CModuleBattleMovie::onEnter(const rt::Value& params) {
  ++_entries;
  _params = params.isObject() ? params.get("params") : rt::Value();
  rt::Value callback = params.isObject() ? params.get("callback") : rt::Value();
  std::string text = rt::Settings::o().get("battleMovie.standInMs", "1000");
  char* end = nullptr;
  double ms = std::strtod(text.c_str(), &end);
  // Unreadable, infinite or negative text gives 1000; "250ms" gives 250, since strtod stops at the
  // letters.
  if (end == text.c_str() || !std::isfinite(ms) || ms < 0) ms = 1000;
  if (_timer) rt::clearTimeout(_timer);
  _timer = rt::setTimeout(
      [this, callback] {
        _timer = 0;
        CEngine::exitModule("CModuleBattleMovie");
        if (callback.isFunction()) callback.call();
      },
      ms);
}

// The timer's lambda holds a bare this.
CModuleBattleMovie::~CModuleBattleMovie() {
  if (_timer) rt::clearTimeout(_timer);
}

void CModuleBattleMovie::onExit(const rt::Value&) {
  if (_timer) rt::clearTimeout(_timer);
  _timer = 0;
}
