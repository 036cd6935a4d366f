// The factor on the tests' wait limits: KESTROVE_WAIT_SCALE in the environment (scripts/test.sh raises it
// on a machine of few cores), 1 when unset or not a number of at least 1. A wait still ends as soon as its
// state is reached; only the time it gives up after grows.
#pragma once

#include <cstdlib>

inline double waitScale() {
  const char* set = std::getenv("KESTROVE_WAIT_SCALE");
  const double scale = set ? std::atof(set) : 1;
  return scale >= 1 ? scale : 1;
}
