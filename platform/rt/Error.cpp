#include "rt/Error.h"

#include <cstdio>

namespace rt {

namespace {
UncaughtErrorHandler& handler() {
  static UncaughtErrorHandler h;
  return h;
}
}  // namespace

void throwCyclicStructure() {
  throw Error("Error #1129: Cyclic structure cannot be converted to JSON string.", 1129, "TypeError");
}

void throwStackOverflow() {
  throw Error("Error #1023: Stack overflow occurred.", 1023, "StackOverflowError");
}

void setUncaughtErrorHandler(UncaughtErrorHandler h) { handler() = std::move(h); }

void reportUncaught(const Error& e) {
  if (handler()) {
    try {
      handler()(e);
    } catch (...) {
      std::fprintf(stderr, "uncaught error handler failed\n");
    }
  } else {
    std::fprintf(stderr, "%s\n", e.getStackTrace().c_str());
  }
}

bool guarded(const char* where, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (Error& e) {
    e.setWhere(where ? where : "");
    reportUncaught(e);
  } catch (const std::exception& e) {
    Error err(e.what(), 0, "Error");
    err.setWhere(where ? where : "");
    reportUncaught(err);
  } catch (...) {
    Error err("unknown exception", 0, "Error");
    err.setWhere(where ? where : "");
    reportUncaught(err);
  }
  return false;
}

}  // namespace rt
