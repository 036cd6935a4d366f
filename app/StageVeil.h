// A plain quad over (nearly) the whole stage: a transition's fade (the battle table's, or a movie's in
// white), which the screen record lists and the guide-following player waits out before a shot.
#pragma once

#include <optional>

#include "fl/Geom.h"
#include "gpu/Image.h"

namespace app {

// The share of the stage a quad must cover to count as lying over all of it.
constexpr double kStageVeilShare = 0.9;

// The part of the stage that o covers when it is a plain quad (a gpu::Quad that shows no texture) whose
// bounds cover at least kStageVeilShare of the stage; nothing for any other object, or for a stage of
// no area. bounds and stage are in one coordinate system. Its colour and opacity are the caller's to
// judge.
inline std::optional<fl::Rectangle> stageVeil(const gpu::DisplayObject& o, const fl::Rectangle& bounds,
                                              const fl::Rectangle& stage) {
  if (!dynamic_cast<const gpu::Quad*>(&o) || dynamic_cast<const gpu::Image*>(&o) || stage.isEmpty())
    return std::nullopt;
  const fl::Rectangle shown = bounds.intersection(stage);
  if (shown.isEmpty() || !(shown.width * shown.height >= kStageVeilShare * stage.width * stage.height))
    return std::nullopt;
  return shown;
}

}  // namespace app
