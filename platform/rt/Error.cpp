/*
 * Builds the runtime's standard errors and gives callbacks a boundary. guarded() turns whatever a
 * callback throws into an Error, marks it with the place and passes it to reportUncaught(), which
 * calls the current runtime's handler or, without one, prints the stack text.
 */
#include "rt/Error.h"

#include <cstdio>

#include "rt/Runtime.h"

namespace rt {

namespace {
UncaughtErrorHandler& handler() { return Runtime::current().uncaughtErrorHandler(); }
}  // namespace

void throwIndexOutOfBounds() { throw Error("The supplied index is out of bounds.", 2006, "RangeError"); }

void throwNullParameter(const std::string& parameter) {
  throw Error("Parameter " + parameter + " must be non-null.", 2007, "TypeError");
}

void throwNotAChild() {
  throw Error("The supplied DisplayObject must be a child of the caller.", 2025, "ArgumentError");
}

void throwAddedToItself() {
  throw Error("An object cannot be added as a child of itself or of one of its children.", 2150,
              "ArgumentError");
}

void throwCyclicStructure() {
  throw Error("Error #1129: Cyclic structure cannot be converted to JSON string.", 1129, "TypeError");
}

void throwStackOverflow() {
  throw Error("Error #1023: Stack overflow occurred.", 1023, "StackOverflowError");
}

void setUncaughtErrorHandler(UncaughtErrorHandler h) { handler() = std::move(h); }

void reportUncaught(const Error& e) {
  if (handler()) {
    // An exception from the handler itself ends here, so it does not escape through guarded() into
    // the loop.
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
    // This branch must come before the std::exception one, which would also match an Error but
    // would replace its id and name with 0 and "Error".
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
