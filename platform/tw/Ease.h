// Eases: functions from the elapsed share of a tween (0 to 1) to the share of the way travelled.
#pragma once

namespace tw {

using Ease = double (*)(double t);

namespace Linear {
// t
double easeNone(double t);
}  // namespace Linear

namespace Circ {
// 1 - sqrt(1 - t^2): slow at first, fast into the end.
double easeIn(double t);
// sqrt(1 - (t - 1)^2): fast at first, easing into the end.
double easeOut(double t);
// Slow at both ends: (1 - sqrt(1 - 4t^2)) / 2 up to the middle, (sqrt(1 - (2t - 2)^2) + 1) / 2 after.
double easeInOut(double t);
}  // namespace Circ

namespace Back {
// Overshoots the end and comes back: (t - 1)^2 ((s + 1)(t - 1) + s) + 1 with s = 1.70158, which
// peaks at about 1.1 near t = 0.58.
double easeOut(double t);
// The same with its own overshoot s (larger goes further past the end; 0 does not overshoot). As an
// Ease: [](double t) { return tw::Back::easeOutWith(t, 3); }.
double easeOutWith(double t, double overshoot);
// The same curve with the overshoot s = 3 (it peaks at 1.25 half way), as a plain Ease.
double easeOutOvershoot3(double t);
}  // namespace Back

namespace Quad {
// 1 - (1 - t)^2.
double easeOut(double t);
}  // namespace Quad

namespace Strong {
// 1 - (1 - t)^5: a hard start that settles slowly into the end.
double easeOut(double t);
}  // namespace Strong

namespace Sine {
// sin(t pi / 2): quick at first, slowing into the end.
double easeOut(double t);
// 1 - cos(t pi / 2): slow at first, quickening into the end.
double easeIn(double t);
}  // namespace Sine

namespace Power1 {
// t^2.
double easeIn(double t);
}  // namespace Power1

namespace Power0 {
// t (no easing).
double easeIn(double t);
}  // namespace Power0

// The ease of a tween that names none: Quad::easeOut, a gentle slow-down into the end.
inline constexpr Ease defaultEase = &Quad::easeOut;

}  // namespace tw
