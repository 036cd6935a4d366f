// The uncaught-error reporter: errors that no code caught are reported over HTTP (a GET to the public
// configuration's ERROR_LOG_SERVER with "clientVersion", "errorStack" and "md5"), at most three per run.
#pragma once

#include <string>

#include "rt/Error.h"
#include "rt/Event.h"
#include "rt/Value.h"

class GlobalErrorHandler {
 public:
  static GlobalErrorHandler* o();
  // Makes the reporter hear every uncaught error of the runtime (call once at start-up, first thing).
  static void listenUncaughtErrors();
  virtual ~GlobalErrorHandler() = default;

  // An uncaught error: reported; the runtime's own handling (printing it) goes on.
  virtual void onUncaughtError(const rt::Error& error);
  // Reports the error. No error value (null) and an error value without a stack trace (an error event
  // nobody listened for, fl::UnhandledErrorEvent) still count toward the three but send nothing.
  virtual void sendErr(const rt::Error* error);
  virtual void postUrl(const std::string& url, const rt::Value& variables);
  // The result of a report is never looked at.
  virtual void completeHandler(rt::Event&) {}
  virtual void ioErrorHandler(rt::Event&) {}

  int errorSendTimes() const { return _errorSendTimes; }
  // A fresh count and version (tests).
  void _reset();

 protected:
  GlobalErrorHandler();

 private:
  int _errorSendTimes = 0;
  std::string _clientVersion;
};
