// Events of the GPU scene graph: listeners run in the order they were added; an event bubbles up the
// parent chain only when it was sent with bubbles = true.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rt/Listeners.h"
#include "rt/Object.h"

namespace gpu {

class EventDispatcher;

class Event {
 public:
  static constexpr const char* ADDED = "added";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* TRIGGERED = "triggered";
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* CHANGE = "change";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* ROOT_CREATED = "rootCreated";
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* SELECT = "select";
  static constexpr const char* CLOSE = "close";

  explicit Event(std::string type, bool bubbles = false, rt::Value data = rt::Value())
      : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data)) {}
  virtual ~Event() = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  const rt::Value& data() const { return data_; }
  void setData(rt::Value d) { data_ = std::move(d); }
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }
  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  rt::Value data_;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopped_ = false, stoppedNow_ = false;
};

using EventListener = rt::Fn<void(Event&)>;

// Grows whenever a display object starts or stops listening for "enterFrame", or a display container's
// children that hold such listeners change (added, removed, reordered, freed): while it stands still, the
// objects of a tree that listen for frames, and their order, are what they were.
uint64_t frameListenersGeneration();
void frameListenersChanged();

class EventDispatcher : public rt::Object {
 public:
  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  virtual void addEventListener(const std::string& type, EventListener listener);
  virtual void removeEventListener(const std::string& type, const EventListener& listener);
  // Without a type, removes every listener of every type.
  virtual void removeEventListeners(const std::string& type = std::string());
  virtual bool hasEventListener(const std::string& type) const;
  virtual void dispatchEvent(Event& event);
  void dispatchEventWith(const std::string& type, bool bubbles = false, rt::Value data = rt::Value());

  // The parent for bubbling (the scene graph supplies it).
  virtual EventDispatcher* bubbleParent() const { return nullptr; }

 protected:
  void invoke(Event& event);
  // Called after a listener for "enterFrame" was added or removed (or all listeners were): the scene
  // graph keeps track of the objects that listen for frames.
  virtual void frameListenersTouched() {}

 private:
  rt::ListenerTable<Event> listeners_;
};

}  // namespace gpu
