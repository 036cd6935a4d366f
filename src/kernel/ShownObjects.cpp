/*
 * Tells whether an object is really visible and where it lies. shownBounds searches the display
 * list first and turns to the GPU tree only when that gave no shown match. visibleOnStage climbs
 * the parents, so one hidden container, or a chain that ends before the stage, makes the answer
 * false.
 */
#include "kernel/ShownObjects.h"

#include "fl/Stage.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"

bool visibleOnStage(const fl::DisplayObject* o) {
  for (; o; o = o->parent()) {
    if (!o->visible()) return false;
    if (o == fl::Stage::main().get()) return true;
  }
  return false;
}

bool visibleOnStage(const gpu::DisplayObject* o, const gpu::DisplayObject* stage) {
  for (; o; o = o->parent()) {
    if (!o->visible()) return false;
    if (o == stage) return true;
  }
  return false;
}

std::optional<fl::Rectangle> shownBounds(const std::string& name) {
  const auto& stage = fl::Stage::main();
  auto flash = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
      std::static_pointer_cast<fl::DisplayObject>(stage), name);
  if (flash && visibleOnStage(flash.get())) return flash->getBounds(stage.get());
  if (const auto& starling = CEngine::sharedEngine()->starling()) {
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    auto node = topmostNamed<gpu::DisplayObject, gpu::DisplayObjectContainer>(gpuStage, name);
    if (node && visibleOnStage(node.get(), gpuStage.get())) {
      gpu::Rectangle r = node->getBounds(gpuStage.get());
      // Only the type changes here: the numbers stay in the GPU stage's coordinates.
      return fl::Rectangle{r.x, r.y, r.width, r.height};
    }
  }
  return std::nullopt;
}
