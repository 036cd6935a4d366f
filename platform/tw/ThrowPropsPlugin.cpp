/*
 * Turns each thrown property's speed and resistance into a resting value and hands TweenLite one
 * tween that carries them all there together.
 */
#include "tw/ThrowPropsPlugin.h"

#include <algorithm>
#include <cmath>

namespace tw {

std::shared_ptr<TweenLite> ThrowPropsPlugin::to(std::shared_ptr<rt::Object> target, ThrowVars vars,
                                                double maxDuration, double minDuration,
                                                double /*overshootTolerance*/) {
  Vars tween = std::move(vars.vars);
  tween.props.clear();
  double longest = 0;
  for (const auto& [name, p] : vars.throwProps) {
    // With velocity 600 and resistance 300, t is 2 seconds and the property travels 600 * 2 / 2 =
    // 600 units before clamping.
    double t = p.resistance != 0 ? std::abs(p.velocity / p.resistance) : 0;
    if (!std::isfinite(t)) t = 0;
    longest = std::max(longest, t);
    double start = 0;
    if (target)
      if (auto v = target->getProperty(name)) start = v->toNumber();
    double lo = std::min(p.min, p.max), hi = std::max(p.min, p.max);
    double end = start + p.velocity * t / 2;
    if (!std::isfinite(end)) end = start;
    tween.props.emplace_back(name, std::clamp(end, lo, hi));
  }
  // Bounds are sorted first because std::clamp requires low not above high.
  double lo = std::min(minDuration, maxDuration), hi = std::max(minDuration, maxDuration);
  return TweenLite::to(std::move(target), std::clamp(longest, lo, hi), std::move(tween));
}

}  // namespace tw
