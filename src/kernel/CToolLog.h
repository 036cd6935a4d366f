// Debug detection, the levelled log and the debug-build assertion. The log, its sink and the debug flag
// belong to the current runtime's game slot (GameSlot.h); the log goes last of the game's objects, so
// everything that goes before it may still log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/Value.h"

// Whether the program runs as a debug build (the setting "debug", default "true").
class CToolConst {
 public:
  static CToolConst* o();
  bool IS_DEBUG = false;

 private:
  CToolConst();
};

class CToolLog {
 public:
  static CToolLog* o();

  const std::vector<std::string> flags{"DEBUG", "INFO", "WARN", "ERROR", "EXCEPTION"};
  static constexpr int _DEBUGFLAG = 0;
  static constexpr int _INFOFLAG = 1;
  static constexpr int _WARNFLAG = 2;
  static constexpr int _ERRORFLAG = 3;
  static constexpr int _EXCEPTIONFLAG = 4;

  void loglevel(int value) { _loglevel = value; }
  int __loglevel() const { return _loglevel; }

  void debug(const rt::Value& str, bool isDebug = true) {
    if (isDebug) _print(_DEBUGFLAG, str);
  }
  template <class... A>
  void debug2(bool isDebug, const A&... values) {
    if (isDebug) _print(_DEBUGFLAG, list(values...));
  }
  template <class... A>
  void info(const A&... values) {
    _print(_INFOFLAG, list(values...));
  }
  template <class... A>
  void warn(const A&... values) {
    _print(_WARNFLAG, list(values...));
  }
  template <class... A>
  void error(const A&... values) {
    _print(_ERRORFLAG, list(values...));
  }
  // The common printer: drops lines below the level, else writes "<local time> [LEVEL] <text>".
  void _print(int flag, const rt::Value& args);

  // Where lines go: standard output by default; tests install a collector.
  using Sink = std::function<void(const std::string& line)>;
  static void setSink(Sink sink);

  // While a request's answer is handled, the route it answers: every warning and error logged meanwhile
  // ends with " (reply of ROUTE)", so a failure handled in any screen names its request. Scopes nest
  // (a handler that asks again and is answered at once).
  class ReplyScope {
   public:
    explicit ReplyScope(std::string route);
    ~ReplyScope();
    ReplyScope(const ReplyScope&) = delete;
    ReplyScope& operator=(const ReplyScope&) = delete;
  };

 private:
  CToolLog();
  template <class... A>
  static rt::Value list(const A&... values) {
    return rt::Value::array({rt::Value(values)...});
  }
  int _loglevel = 1;
};

class CToolAssert {
 public:
  // Throws an rt::Error with the message (id 0) when the expression is false in a debug build;
  // returns quietly otherwise. (Named with a trailing underscore: assert is a macro.)
  static void assert_(bool expression, const std::string& message);
};
