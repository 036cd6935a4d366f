// The runtime's events (display-list flavour): capture, target and bubble phases, priorities,
// weak listeners, stopPropagation and stopImmediatePropagation.
#pragma once

#include <memory>
#include <string>

#include "rt/Listeners.h"
#include "rt/Object.h"

namespace rt {

class EventDispatcher;

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event {
 public:
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* ADDED = "added";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* ACTIVATE = "activate";
  static constexpr const char* DEACTIVATE = "deactivate";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* CLOSE = "close";
  static constexpr const char* OPEN = "open";
  static constexpr const char* CONNECT = "connect";
  static constexpr const char* CANCEL = "cancel";
  static constexpr const char* INIT = "init";

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
      : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
  virtual ~Event() = default;
  Event(const Event&) = default;
  // A new event of the same kind and fields, not yet dispatched. Dispatching an event that was
  // dispatched before sends such a copy. A subclass with fields of its own overrides it (one that
  // does not is copied as a plain Event).
  virtual std::unique_ptr<Event> clone() const { return std::make_unique<Event>(*this); }

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }
  EventPhase eventPhase() const { return phase_; }
  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  void preventDefault() {
    if (cancelable_) prevented_ = true;
  }
  bool isDefaultPrevented() const { return prevented_; }
  // Extra data some event kinds carry (text of a text event, error text, ...).
  Value data;

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_, cancelable_;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  EventPhase phase_ = EventPhase::None;
  bool stopped_ = false, stoppedNow_ = false, prevented_ = false;
};

class ErrorEvent : public Event {
 public:
  static constexpr const char* ERROR = "error";
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* SECURITY_ERROR = "securityError";
  ErrorEvent(std::string type, std::string text = "", int errorID = 0)
      : Event(std::move(type)), text(std::move(text)), errorID(errorID) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<ErrorEvent>(*this); }
  std::string text;
  int errorID;
};

class ProgressEvent : public Event {
 public:
  static constexpr const char* PROGRESS = "progress";
  ProgressEvent(std::string type, double loaded, double total)
      : Event(std::move(type)), bytesLoaded(loaded), bytesTotal(total) {}
  std::unique_ptr<Event> clone() const override { return std::make_unique<ProgressEvent>(*this); }
  double bytesLoaded, bytesTotal;
};

using EventListener = Fn<void(Event&)>;

class EventDispatcher : public Object {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // useWeakReference is accepted and changes nothing: weakness comes only from the listener's binding
  // (Fn::bindWeak, Fn::guarded; see Listeners.h). An expired listener is skipped and dropped.
  // Virtual so that a subclass can see registrations of a type (the display list keeps a register of
  // "enterFrame" listeners).
  virtual void addEventListener(const std::string& type, EventListener listener, bool useCapture = false,
                                int priority = 0, bool useWeakReference = false);
  virtual void removeEventListener(const std::string& type, const EventListener& listener,
                                   bool useCapture = false);
  bool hasEventListener(const std::string& type) const;
  // True when this object or an ancestor on the propagation path listens for the type.
  bool willTrigger(const std::string& type) const;
  // Runs the capture phase (ancestors, root first), the target, and the bubble phase when the event
  // bubbles. Answers false when a listener prevented the default action. An event that was
  // dispatched before (it has a target, also while its own dispatch still runs) is not touched: its
  // clone() goes out in its place, so the listeners of the first dispatch still see their target.
  virtual bool dispatchEvent(Event& event);

  // The parent on the propagation path (the display list supplies it).
  virtual EventDispatcher* propagationParent() const { return nullptr; }

 protected:
  // Runs this object's listeners of one phase; after stopImmediatePropagation no further one runs.
  void invoke(Event& event, bool capture);

 private:
  ListenerTable<Event> listeners_;
};

}  // namespace rt
