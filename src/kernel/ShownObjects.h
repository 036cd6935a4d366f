// Objects as the player sees them on the stage: shown when they and every container up to the stage are
// visible; a name's topmost shown object is the last in drawing order, in the display list first, then
// in the GPU tree. The run driver taps and waits on them; the reply fuzz targets tap them too.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fl/DisplayObject.h"
#include "fl/Geom.h"
#include "gpu/DisplayObject.h"

bool visibleOnStage(const fl::DisplayObject* o);
bool visibleOnStage(const gpu::DisplayObject* o, const gpu::DisplayObject* stage);

// The last shown object of that name in drawing order: the one on top. Hidden objects and what lies in
// them are passed over, so that a list's recycled or hidden rows leave the shown ones findable.
template <class Object, class Container>
std::shared_ptr<Object> topmostNamed(const std::shared_ptr<Object>& o, const std::string& name) {
  std::shared_ptr<Object> found;
  if (!o->visible()) return found;
  if (o->name() == name) found = o;
  if (const auto* kids = o->childList())
    for (const auto& kid : *kids)
      if (auto hit = topmostNamed<Object, Container>(kid, name)) found = std::move(hit);
  return found;
}

// The bounds of the topmost shown object of that name, in its tree's stage coordinates; none when none
// is shown.
std::optional<fl::Rectangle> shownBounds(const std::string& name);
