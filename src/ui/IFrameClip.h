// What the frame watchers of this library need of a GPU-side clip with numbered frames (the art
// library's clip, which lives in a library above this one): the frame it shows, a stop, and the GPU
// engine's listener registration, through which its "enterFrame" events come.
#pragma once

#include <string>

#include "gpu/Event.h"

class IFrameClip {
 public:
  virtual ~IFrameClip() = default;
  virtual int currentFrame() const = 0;
  // Stops the clip on its frame; with stopChild, its child clips too.
  virtual void stop(bool stopChild = true) = 0;
  virtual void addEventListener(const std::string& type, gpu::EventListener listener) = 0;
  virtual void removeEventListener(const std::string& type, const gpu::EventListener& listener) = 0;
};
