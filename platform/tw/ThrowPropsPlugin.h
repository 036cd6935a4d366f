// Throw tweens: a property let go with a speed slows down by a resistance and comes to rest inside
// its bounds. See docs/tweens.md for the rule used.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tw/TweenLite.h"

namespace tw {

// One thrown property: its speed in units a second, the bounds it ends within and the slow-down in
// units a second per second.
struct ThrowProp {
  double velocity = 0;
  double min = 0;
  double max = 0;
  double resistance = 0;
};

// The tween's own settings (ease, onUpdate, onComplete; props are ignored) and the thrown properties.
struct ThrowVars {
  std::vector<std::pair<std::string, ThrowProp>> throwProps;
  Vars vars;
};

class ThrowPropsPlugin {
 public:
  // Per property: T = |velocity / resistance| seconds (0 without resistance), end = clamp(start +
  // velocity * T / 2, min, max). The tween runs for the longest T clamped to [minDuration,
  // maxDuration], eased by vars' ease. overshootTolerance is taken and ignored.
  static std::shared_ptr<TweenLite> to(std::shared_ptr<rt::Object> target, ThrowVars vars, double maxDuration,
                                       double minDuration, double overshootTolerance);
};

}  // namespace tw
