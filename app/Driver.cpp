#include "Driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "rt/NativeApplication.h"

namespace app {

namespace {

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

// The last object of that name in drawing order: the one on top.
template <class Object, class Container>
std::shared_ptr<Object> topmostNamed(const std::shared_ptr<Object>& o, const std::string& name) {
  std::shared_ptr<Object> found;
  if (o->name() == name) found = o;
  if (auto c = std::dynamic_pointer_cast<Container>(o)) {
    for (int i = 0; i < c->numChildren(); ++i)
      if (auto hit = topmostNamed<Object, Container>(c->getChildAt(i), name)) found = hit;
  }
  return found;
}

// "X,Y": two numbers.
bool parsePoint(const std::string& text, double* x, double* y) {
  char extra = 0;
  return std::sscanf(text.c_str(), "%lf,%lf%c", x, y, &extra) == 2;
}

// A point of the 960 x 640 stage to the Flash stage, through the viewport the GPU engine fits.
void toStage(double& x, double& y) {
  if (const auto& starling = CEngine::sharedEngine()->starling()) {
    const fl::Rectangle& vp = starling->viewPort();
    x = vp.x + x * vp.width / starling->stage()->stageWidth();
    y = vp.y + y * vp.height / starling->stage()->stageHeight();
  }
}

// "press:X,Y", "move:X,Y", "release:X,Y": the mouse pressed, moved or released at that stage point.
void pointer(const std::string& kind, const std::string& at) {
  double x = 0, y = 0;
  if (!parsePoint(at, &x, &y)) {
    CToolLog::o()->error("run: " + kind + " needs a point X,Y, not " + at);
    return;
  }
  toStage(x, y);
  const auto& stage = fl::Stage::main();
  if (kind == "press")
    stage->mouseDown(x, y);
  else if (kind == "move")
    stage->mouseMove(x, y);
  else
    stage->mouseUp(x, y);
}

void tap(const std::string& name) {
  const auto& stage = fl::Stage::main();
  double x = 0, y = 0;
  if (parsePoint(name, &x, &y)) {
    // A point of the 960 x 640 stage, through the viewport the GPU engine fits.
    CEngine* engine = CEngine::sharedEngine();
    if (const auto& starling = engine->starling()) {
      const fl::Rectangle& vp = starling->viewPort();
      x = vp.x + x * vp.width / starling->stage()->stageWidth();
      y = vp.y + y * vp.height / starling->stage()->stageHeight();
    }
    stage->click(x, y);
    CToolLog::o()->info("run: tapped " + name);
    return;
  }
  auto flash = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
      std::static_pointer_cast<fl::DisplayObject>(stage), name);
  if (flash && visibleOnStage(flash.get())) {
    fl::Rectangle r = flash->getBounds(stage.get());
    stage->click(r.x + r.width / 2, r.y + r.height / 2);
    CToolLog::o()->info("run: tapped " + name);
    return;
  }
  CEngine* engine = CEngine::sharedEngine();
  if (const auto& starling = engine->starling()) {
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    auto node = topmostNamed<gpu::DisplayObject, gpu::DisplayObjectContainer>(gpuStage, name);
    if (node && visibleOnStage(node.get(), gpuStage.get())) {
      gpu::Rectangle r = node->getBounds(gpuStage.get());
      const fl::Rectangle& vp = starling->viewPort();
      double sx = vp.width / starling->stage()->stageWidth(),
             sy = vp.height / starling->stage()->stageHeight();
      stage->click(vp.x + (r.x + r.width / 2) * sx, vp.y + (r.y + r.height / 2) * sy);
      CToolLog::o()->info("run: tapped " + name);
      return;
    }
  }
  CToolLog::o()->error("run: nothing named " + name + " to tap");
}

}  // namespace

std::optional<TimedStep> parseTimedStep(const std::string& text) {
  if (text.rfind("on:", 0) == 0) {
    auto colon = text.find(':', 3);
    if (colon == std::string::npos || colon == 3 || colon + 1 >= text.size()) return std::nullopt;
    return TimedStep{0, text.substr(3, colon - 3), text.substr(colon + 1)};
  }
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  for (size_t i = 0; i < colon; ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  if (colon > 9) return std::nullopt;  // more than a week of milliseconds: a mistake
  return TimedStep{std::strtod(text.substr(0, colon).c_str(), nullptr), "", text.substr(colon + 1)};
}

bool isAction(const std::string& action) {
  return action == "back" || action == "deactivate" || action == "activate" || action == "close" ||
         (action.rfind("tap:", 0) == 0 && action.size() > 4) ||
         (action.rfind("press:", 0) == 0 && action.size() > 6) ||
         (action.rfind("move:", 0) == 0 && action.size() > 5) ||
         (action.rfind("release:", 0) == 0 && action.size() > 8);
}

bool present(const std::string& name) {
  // "text@NAME": a visible display-list text field NAME that shows some text (a reply filled it in).
  if (name.rfind("text@", 0) == 0) {
    const auto& stage = fl::Stage::main();
    auto field =
        std::dynamic_pointer_cast<fl::TextField>(topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
            std::static_pointer_cast<fl::DisplayObject>(stage), name.substr(5)));
    return field && visibleOnStage(field.get()) && !field->text().empty();
  }
  CEngine* engine = CEngine::sharedEngine();
  if (auto modules = engine->moduleManager())
    if (auto m = modules->getModule(name); m && m->isEnter()) return true;
  if (auto states = engine->stateManager())
    if (auto s = states->getState(name); s && s->isEnter()) return true;
  const auto& stage = fl::Stage::main();
  auto flash = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
      std::static_pointer_cast<fl::DisplayObject>(stage), name);
  if (flash && visibleOnStage(flash.get())) return true;
  if (const auto& starling = engine->starling()) {
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    auto node = topmostNamed<gpu::DisplayObject, gpu::DisplayObjectContainer>(gpuStage, name);
    if (node && visibleOnStage(node.get(), gpuStage.get())) return true;
  }
  return false;
}

void compose(cairo_t* cr) {
  CEngine* engine = CEngine::sharedEngine();
  if (const auto& starling = engine->starling()) {
    starling->render(cr);
  } else {
    fl::Stage::main()->render(cr);
  }
}

bool writeScreenshot(const std::string& file) {
  CEngine* engine = CEngine::sharedEngine();
  bool ok = engine->starling() ? engine->starling()->writePng(file) : fl::Stage::main()->writePng(file);
  if (ok) {
    CToolLog::o()->info("run: screenshot " + file);
  } else {
    CToolLog::o()->error("run: screenshot " + file + " not written");
  }
  return ok;
}

void perform(const std::string& action, const std::function<void()>& close) {
  auto& application = rt::NativeApplication::nativeApplication();
  CToolLog::o()->info("run: " + action);
  if (action == "back") {
    if (application.keyDown(rt::Keyboard::BACK)) application.exit(0);  // the key's default action
  } else if (action == "deactivate") {
    application.deactivate();
  } else if (action == "activate") {
    application.activate();
  } else if (action == "close") {
    if (close) close();
  } else if (action.rfind("tap:", 0) == 0) {
    tap(action.substr(4));
  } else if (auto colon = action.find(':'); colon != std::string::npos) {
    pointer(action.substr(0, colon), action.substr(colon + 1));
  }
}

}  // namespace app
