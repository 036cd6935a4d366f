// The end report of a scroll container: which edges of its range the content stands on.
#pragma once

#include <memory>
#include <string>

#include "rt/Event.h"

class CDisplayEvent : public rt::Event {
 public:
  static constexpr const char* SCROLL_END = "SCROLL_END";
  explicit CDisplayEvent(std::string type, bool bubbles = false, bool cancelable = false)
      : rt::Event(std::move(type), bubbles, cancelable) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<CDisplayEvent>(*this); }

  bool scrollArriveLeft = false;
  bool scrollArriveRight = false;
  bool scrollArriveTop = false;
  bool scrollArriveBottom = false;
};
