#include "tw/Ease.h"

#include <algorithm>
#include <cmath>

namespace tw {

double Linear::easeNone(double t) { return t; }

double Circ::easeOut(double t) {
  double u = t - 1;
  return std::sqrt(std::max(0.0, 1 - u * u));
}

double Circ::easeInOut(double t) {
  if (t < 0.5) return (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2;
  double u = 2 * t - 2;
  return (std::sqrt(std::max(0.0, 1 - u * u)) + 1) / 2;
}

double Circ::easeIn(double t) { return 1 - std::sqrt(std::max(0.0, 1 - t * t)); }

double Back::easeOutOvershoot3(double t) {
  constexpr double s = 3;
  double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

double Back::easeOut(double t) {
  constexpr double s = 1.70158;
  double u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

double Quad::easeOut(double t) { return 1 - (1 - t) * (1 - t); }

double Strong::easeOut(double t) {
  double u = 1 - t;
  return 1 - u * u * u * u * u;
}

}  // namespace tw
