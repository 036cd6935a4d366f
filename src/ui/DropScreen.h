// A module's screen left from its last entry, when the module is entered again with no leave between.
#pragma once

#include <memory>
#include <utility>

#include "ui/VFlashNode.h"
#include "ui/VUXDirector.h"

// The view is disposed, which takes its bus, stage-click and button listeners off, and its scene leaves
// the director's stack; both holders are emptied. Dropped alone, the listeners would stay in the bus
// lists and the scene on the stack, one set per visit.
template <class View, class Scene>
void dropScreen(std::shared_ptr<View>& view, std::shared_ptr<Scene>& scene) {
  if (auto v = std::exchange(view, nullptr)) v->dispose();
  if (auto s = std::exchange(scene, nullptr)) VUXDirector::o()->removeScene(s);
}
