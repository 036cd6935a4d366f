/*
 * Stateless curves that map progress t, from 0 to 1, to the eased fraction of a change, starting
 * at 0 and ending at 1 up to rounding.
 */
#include "tw/Ease.h"

#include <algorithm>
#include <cmath>

namespace tw {

double Linear::easeNone(double t) { return t; }

double Circ::easeOut(double t) {
  double u = t - 1;
  // The clamp avoids NaN outside the range: t = -0.5 gives 0.
  return std::sqrt(std::max(0.0, 1 - u * u));
}

double Circ::easeIn(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }

double Circ::easeInOut(double t) {
  if (t < 0.5) return (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2;
  // Both halves meet at 0.5 when t = 0.5.
  double u = 2 * t - 2;
  return (std::sqrt(std::max(0.0, 1 - u * u)) + 1) / 2;
}

double Back::easeOut(double t) { return easeOutWith(t, 1.70158); }

double Back::easeOutOvershoot3(double t) { return easeOutWith(t, 3); }

double Back::easeOutWith(double t, double s) {
  // A larger s overshoots further: t = 0.5 with s = 3 gives 0.25 * 1 + 1 = 1.25.
  double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

double Quad::easeOut(double t) { return 1 - (1 - t) * (1 - t); }

double Strong::easeOut(double t) {
  double u = 1 - t;
  return 1 - u * u * u * u * u;
}

double Sine::easeOut(double t) { return std::sin(t * 1.5707963267948966); }
double Sine::easeIn(double t) { return 1 - std::cos(t * 1.5707963267948966); }
double Power1::easeIn(double t) { return t * t; }
double Power0::easeIn(double t) { return t; }

}  // namespace tw
