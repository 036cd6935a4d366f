// The application object of the current runtime: the embedder (the window or the headless driver)
// reports focus and keys here, and the game asks it to exit and to keep the screen awake.
//
// "activate" and "deactivate" when the application gains and loses focus; "keyDown" (a KeyboardEvent,
// cancelable) for a key, whose default action the embedder performs only when no listener prevented
// it. exit(code) is a request: the embedder ends the run after the callback that asked returns.
// "invoke" (an InvokeEvent) when another application opens this one, with the arguments it gave.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rt/Event.h"
#include "rt/Value.h"

namespace rt {

class KeyboardEvent : public Event {
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  KeyboardEvent(std::string type, uint32_t keyCode, bool bubbles = true, bool cancelable = true)
      : Event(std::move(type), bubbles, cancelable), keyCode(keyCode) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<KeyboardEvent>(*this); }
  uint32_t keyCode;
};

// The application was opened by another one (a return from an outside application, an address):
// arguments as the platform gives them.
class InvokeEvent : public Event {
 public:
  static constexpr const char* INVOKE = "invoke";
  InvokeEvent(std::string type, ValueList arguments = {}, bool bubbles = false, bool cancelable = false)
      : Event(std::move(type), bubbles, cancelable), arguments(std::move(arguments)) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<InvokeEvent>(*this); }
  ValueList arguments;
};

struct Keyboard {
  static constexpr uint32_t ESCAPE = 27;
  // The device's back key.
  static constexpr uint32_t BACK = 16777238;
};

struct SystemIdleMode {
  static constexpr const char* NORMAL = "normal";
  // The screen saver and screen dimming stay off.
  static constexpr const char* KEEP_AWAKE = "keepAwake";
};

class NativeApplication : public EventDispatcher {
 public:
  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // The current runtime's application object.
  static NativeApplication& nativeApplication();

  const std::string& systemIdleMode() const { return idleMode_; }
  void setSystemIdleMode(const std::string& mode);
  // Asks the embedder to end the run with this code once the current callback returns; the first
  // request holds.
  void exit(int code = 0);
  std::optional<int> exitCode() const { return exitCode_; }

  // ---- for the embedder ----
  void activate();
  void deactivate();
  // Answers false when a listener prevented the key's default action.
  bool keyDown(uint32_t keyCode);
  bool active() const { return active_; }
  // Another application opened this one with these arguments ("invoke").
  void invoke(ValueList arguments);

 private:
  std::string idleMode_ = SystemIdleMode::NORMAL;
  std::optional<int> exitCode_;
  bool active_ = true;
};

}  // namespace rt
