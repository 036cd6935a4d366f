// The runtime's Error: a message, an id and a stack text.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace rt {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message = "", int errorID = 0, std::string name = "Error")
      : std::runtime_error(message), errorID_(errorID), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string message() const { return what(); }
  int errorID() const { return errorID_; }
  // The stack text: the error's name and message, then the place where it was caught.
  std::string getStackTrace() const {
    std::string s = name_ + ": " + what();
    if (!where_.empty()) s += "\n\tat " + where_;
    return s;
  }
  void setWhere(std::string where) { where_ = std::move(where); }

 private:
  int errorID_;
  std::string name_;
  std::string where_;
};

// The runtime's own errors, each with its text, id and name written once here.
// RangeError 2006: an index outside the list.
[[noreturn]] void throwIndexOutOfBounds();
// TypeError 2007: a required argument was null ("Parameter child must be non-null.").
[[noreturn]] void throwNullParameter(const std::string& parameter);
// ArgumentError 2025: the object is not a child of the container asked.
[[noreturn]] void throwNotAChild();
// ArgumentError 2150: a container added to itself or to one of its descendants.
[[noreturn]] void throwAddedToItself();
// TypeError #1129: JSON.stringify met a value inside itself.
[[noreturn]] void throwCyclicStructure();
// StackOverflowError #1023: a value nested deeper than the walkers go (Value::kMaxDepth).
[[noreturn]] void throwStackOverflow();

// Where errors that nothing caught go: exceptions thrown from timer, frame and event callbacks are
// caught at that boundary and passed here; the loop goes on. The hook belongs to the current runtime
// (Runtime.h).
using UncaughtErrorHandler = std::function<void(const Error&)>;
void setUncaughtErrorHandler(UncaughtErrorHandler h);
void reportUncaught(const Error& e);
// Runs fn; anything it throws is turned into an Error and reported as uncaught. Answers false then.
bool guarded(const char* where, const std::function<void()>& fn);

}  // namespace rt
