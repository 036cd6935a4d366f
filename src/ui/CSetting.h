// Settings of the UI framework that the stage event hub reads.
#pragma once

class CSetting {
 public:
  // Copied into CSystemEvent::frameRate by CSystemEvent::init.
  static constexpr int frameRate = 30;
  // When true, the hub writes a line for a function registered twice (and still registers it).
  static inline bool isCheckEvent = false;
};
