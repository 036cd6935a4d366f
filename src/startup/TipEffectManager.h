// Highlight effects around the controls a tutorial points at, one per target. Until the tutorials that
// draw them are built this keeps the bookkeeping only: add replaces the target's entry, remove drops it,
// removeAllTipEffects drops every entry. Nothing is drawn; targets and parents are held weakly.
#pragma once

#include <memory>
#include <vector>

namespace fl {
class DisplayObject;
}

class TipEffectManager {
 public:
  struct Entry {
    std::weak_ptr<fl::DisplayObject> target;
    std::weak_ptr<fl::DisplayObject> parent;
    int type = 0;
  };
  static void addTipEffect(const std::shared_ptr<fl::DisplayObject>& target,
                           const std::shared_ptr<fl::DisplayObject>& parent, int type = 0);
  static void removeTipEffect(const std::shared_ptr<fl::DisplayObject>& target);
  static void removeAllTipEffects();
  // The entries in force, oldest first (entries whose target has gone are dropped first).
  static const std::vector<Entry>& entries();
};
