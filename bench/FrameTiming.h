// Shared by the benchmarks that time frames one by one: the median, 99th percentile and mean of a run,
// and one frame's time.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

struct Stats {
  double median = 0, p99 = 0, mean = 0;
};

inline Stats statsOf(std::vector<double> ms) {
  Stats s;
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.median = ms[ms.size() / 2];
  s.p99 = ms[std::min(ms.size() - 1, size_t(std::ceil(ms.size() * 0.99)) - 1)];
  for (double v : ms) s.mean += v;
  s.mean /= double(ms.size());
  return s;
}

// Milliseconds that draw takes, the surface flushed.
template <class Draw>
double timed(cairo_surface_t* surface, Draw draw) {
  auto t0 = std::chrono::steady_clock::now();
  draw();
  cairo_surface_flush(surface);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
