// Which children of a container need no drawing in a frame: those whose every pixel a later sibling
// paints over with an opaque picture. A cover is an image (gpu::Image, plain texture coordinates) whose
// texture's region is opaque (Texture::regionOpaque), drawn at alpha 1 with OVER (blend mode "normal",
// or one that keeps the parent's OVER) and without a filter; a child is covered when the device
// rectangle of every pixel it may touch (DisplayObject::damageBoundsIn), within what the frame shows,
// lies a pixel inside the cover's edges and a texel inside its texture's, where the cover's pixels are
// its own opaque texels whatever lay below.
// Only a container that draws its children in order (DisplayObjectContainer::drawsChildrenInOrder)
// is planned: a later child must be drawn later.
#pragma once

#include <cairo.h>

#include <vector>

#include "gpu/DisplayObject.h"

namespace gpu {

class CoverPlan {
 public:
  // The plan for container's children drawn with m (the container -> device), the container's
  // accumulated alpha and the operator its children draw with by default, where only the device
  // rectangle shown may show.
  CoverPlan(const DisplayObjectContainer& container, const Matrix& m, double alpha, cairo_operator_t op,
            const Rectangle& shown);
  // Whether the child at index is covered (not to be drawn).
  bool covered(size_t index) const { return index < covered_.size() && covered_[index]; }
  // Whether any child is.
  bool any() const { return !covered_.empty(); }

 private:
  std::vector<bool> covered_;  // empty: none
};

}  // namespace gpu
