/*
 * Reads the display list to find what a simulated player can press next. shownNamed gathers the
 * visible candidates by name; newestStage and chooserStep pick among them, and both rely on
 * pressGoesTo to tell whether a press would land. Nothing is kept between calls, so each answer
 * holds only for the display list as it stood then.
 */
#include "FollowerSteps.h"

#include <cstdio>
#include <functional>
#include <limits>

#include "fl/DisplayObject.h"
#include "fl/Stage.h"
#include "fl/TextField.h"

namespace app {

std::vector<std::shared_ptr<fl::DisplayObject>> shownNamed(fl::Stage& stage, const std::string& name) {
  std::vector<std::shared_ptr<fl::DisplayObject>> found;
  std::function<void(const std::shared_ptr<fl::DisplayObject>&)> walk =
      [&](const std::shared_ptr<fl::DisplayObject>& o) {
        // Returning here skips the whole subtree, so a visible child of a hidden parent is not
        // found.
        if (!o || !o->visible()) return;
        if (o->name() == name) found.push_back(o);
        if (auto box = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
          for (const auto& kid : box->children()) walk(kid);
      };
  for (const auto& kid : stage.children()) walk(kid);
  return found;
}

namespace {

fl::Point middle(const fl::Rectangle& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool onScreen(const fl::Stage& stage, const fl::Point& p) {
  return p.x >= 0 && p.y >= 0 && p.x < stage.stageWidth() && p.y < stage.stageHeight();
}

// A stage's place in the story's order from its label "c-s"; -1 for another text.
int stageOrder(const std::string& label) {
  int chapter = 0, number = 0;
  char rest = 0;
  // The trailing %c catches leftover text: "1-2x" converts three items and is refused, as is "3-"
  // with one.
  if (std::sscanf(label.c_str(), "%d-%d%c", &chapter, &number, &rest) != 2 || chapter < 0 || number < 0)
    return -1;
  // "2-3" gives 2003 and beats "1-15" at 1015; the order holds while stage numbers stay below
  // 1000.
  return chapter * 1000 + number;
}

}  // namespace

bool pressGoesTo(fl::Stage& stage, const fl::DisplayObject& shown) {
  const fl::Rectangle r = shown.getBounds(&stage);
  if (r.isEmpty()) return false;
  const fl::Point at = middle(r);
  if (!onScreen(stage, at)) return false;  // a finger presses only on the screen
  const auto hit = stage.hitTarget(at.x, at.y);
  // The hit may be a nested child, so its parents are climbed until `shown` turns up.
  for (const fl::DisplayObject* o = hit.get(); o; o = o->parent())
    if (o == &shown) return true;
  return false;
}

StageChoice newestStage(fl::Stage& stage, const std::string& below) {
  StageChoice newest;
  int best = -1;
  // A `below` that is no label gives -1, which rules out every stage.
  const int limit = below.empty() ? std::numeric_limits<int>::max() : stageOrder(below);
  for (const auto& num : shownNamed(stage, "levelNum")) {
    auto field = std::dynamic_pointer_cast<fl::TextField>(num);
    const int order = field ? stageOrder(field->text()) : -1;
    fl::DisplayObject* node = num->parent();
    if (!node || order < 0 || order >= limit || order <= best) continue;
    best = order;
    newest.node = node->self();
    newest.label = field->text();
  }
  if (!newest.node) return newest;
  newest.bounds = newest.node->getBounds(&stage);
  newest.reachable = pressGoesTo(stage, *newest.node);
  const fl::Point at = middle(newest.bounds);
  newest.offScreen = !newest.bounds.isEmpty() && (at.x < 0 || at.x >= stage.stageWidth());
  return newest;
}

std::shared_ptr<fl::DisplayObject> chooserStep(fl::Stage& stage, const std::string& choice, bool taken) {
  for (const auto& button : shownNamed(stage, choice)) {
    auto* box = button->parent();
    auto close = box ? box->getChildByName("closeBtn") : nullptr;
    // Without a visible closeBtn as sibling, a button of this name belongs to no chooser.
    if (!close || !close->visible()) continue;
    const auto& due = taken ? close : button;
    if (pressGoesTo(stage, *due)) return due;
  }
  return nullptr;
}

}  // namespace app
