// Display helpers for taking objects out of the tree and putting others in their place.
#pragma once

#include <memory>

#include "fl/Display.h"
#include "rt/Value.h"

struct CObjectUtil {
  // Takes a display object off its parent, then calls its member named "destroy" when it has one (a
  // property of its class answering a function, or a function under that key of a plain record).
  // Anything else is left alone.
  static void destroyObject(const rt::Value& object);
  // Removes the first child until none is left.
  static void removeAllChildren(fl::DisplayObjectContainer& container);
  // Puts replacement where old stands (same child index, x and y) and takes old out; without a parent
  // nothing happens.
  static void replaceDisplayObject(const std::shared_ptr<fl::DisplayObject>& old,
                                   const std::shared_ptr<fl::DisplayObject>& replacement);
  // Puts wrapper where the object stands (when it has a parent), then moves the object into wrapper.
  static void wrapDisplayObject(const std::shared_ptr<fl::DisplayObject>& object,
                                const std::shared_ptr<fl::DisplayObjectContainer>& wrapper);
};
