// The game side of the memory-warning extension "com.vux.ane.memwarn": the first MemoryWarning makes
// the shared context and turns its status events into MemoryWarningEvents of the same type.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/ExtensionContext.h"

class MemoryWarningEvent : public rt::Event {
 public:
  static constexpr const char* KDidReceiveMemoryWarningNotification = "KDidReceiveMemoryWarningNotification";
  MemoryWarningEvent(std::string type, const rt::Value& = rt::Value(), bool bubbles = false,
                     bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<MemoryWarningEvent>(*this); }
};

class MemoryWarning : public rt::EventDispatcher {
 public:
  static constexpr const char* EXTENSION_ID = "com.vux.ane.memwarn";
  static std::shared_ptr<rt::ExtensionContext>& extContext();

  MemoryWarning();
  ~MemoryWarning() override;
  void addObserver();

 private:
  void onStatus(rt::Event& event);
  rt::EventListener _onStatus = rt::EventListener::bind(this, &MemoryWarning::onStatus);
  std::weak_ptr<rt::ExtensionContext> _listened;
};
