// The factor on the tests' wait limits: KESTROVE_WAIT_SCALE in the environment (scripts/test.sh raises it
// on a machine of few cores), 1 when unset or not a number of at least 1. A wait still ends as soon as its
// state is reached; only the time it gives up after grows.
#pragma once

#include <chrono>
#include <cstdlib>

inline double waitScale() {
  const char* set = std::getenv("KESTROVE_WAIT_SCALE");
  const double scale = set ? std::atof(set) : 1;
  return scale >= 1 ? scale : 1;
}

// A wait's limit of ms milliseconds of real time, times the factor.
inline std::chrono::milliseconds scaledLimit(long ms) {
  return std::chrono::milliseconds(static_cast<long>(ms * waitScale()));
}
