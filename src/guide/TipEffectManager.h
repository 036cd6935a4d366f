// Highlights around the controls a tutorial points at, at most one per target: addTipEffect makes the
// variant of `type` (1, 2, 3: TipEffect2, 3, 4; anything else TipEffect1), takes the target's former
// highlight off, and adds the new one as the topmost child of the given parent, at its origin.
// removeTipEffect takes a target's highlight off its parent and forgets it; an unknown target changes
// nothing. Targets and parents are held weakly: a target that is gone drops out, and its highlight with it.
#pragma once

#include <memory>
#include <vector>

namespace fl {
class DisplayObject;
}
class TipEffect;

class TipEffectManager {
 public:
  struct Entry {
    std::weak_ptr<fl::DisplayObject> target;
    std::weak_ptr<fl::DisplayObject> parent;
    int type = 0;
    std::shared_ptr<TipEffect> effect;
  };
  static bool hasTipEffect(const std::shared_ptr<fl::DisplayObject>& target);
  static void addTipEffect(const std::shared_ptr<fl::DisplayObject>& target,
                           const std::shared_ptr<fl::DisplayObject>& parent, int type = 0);
  static void removeTipEffect(const std::shared_ptr<fl::DisplayObject>& target);
  static void removeAllTipEffects();
  // The highlights in force, oldest first (those whose target has gone are dropped first).
  static const std::vector<Entry>& entries();
};
