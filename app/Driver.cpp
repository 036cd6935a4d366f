#include "Driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "assets/VFlashImageLoader.h"
#include "ctl/TextInput.h"
#include "fl/Bitmap.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/ShownObjects.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/NativeApplication.h"

namespace app {

namespace {

// "X,Y": two numbers.
bool parsePoint(const std::string& text, double* x, double* y) {
  char extra = 0;
  return std::sscanf(text.c_str(), "%lf,%lf%c", x, y, &extra) == 2;
}

// A point of the 960 x 640 stage, through the viewport the GPU engine fits.
void toViewport(double* x, double* y) {
  CEngine* engine = CEngine::sharedEngine();
  if (const auto& starling = engine->starling()) {
    const fl::Rectangle& vp = starling->viewPort();
    *x = vp.x + *x * vp.width / starling->stage()->stageWidth();
    *y = vp.y + *y * vp.height / starling->stage()->stageHeight();
  }
}

// "press:X,Y", "move:X,Y", "release:X,Y": one finger event at a stage point.
void finger(const std::string& kind, const std::string& point) {
  double x = 0, y = 0;
  if (!parsePoint(point, &x, &y)) {
    CToolLog::o()->error("run: " + kind + " needs X,Y, not " + point);
    return;
  }
  toViewport(&x, &y);
  const auto& stage = fl::Stage::main();
  if (kind == "press")
    stage->mouseDown(x, y);
  else if (kind == "move")
    stage->mouseMove(x, y);
  else
    stage->mouseUp(x, y);
  CToolLog::o()->info("run: " + kind + " " + point);
}

// "enter:NAME" or "enter:NAME:JSON": the module of that name entered with the parameters.
void enter(const std::string& text) {
  auto colon = text.find(':');
  std::string name = text.substr(0, colon);
  rt::Value params = nullptr;
  if (colon != std::string::npos && !rt::JSON::tryParse(text.substr(colon + 1), params)) {
    CToolLog::o()->error("run: the parameters of " + name + " are no JSON; nothing entered");
    return;
  }
  CEngine::enterModule(name, params);
}

// A tap pressed and not yet released: where, and in which frame it pressed.
struct PendingRelease {
  bool waiting = false;
  double x = 0, y = 0;
  uint64_t frame = 0;
};
PendingRelease& pendingRelease() {
  static PendingRelease p;
  return p;
}

// A tap as a finger makes it: pressed now, released at the same point in the next frame (releaseTap), so
// that each tree sees the press in the frame before the release.
void fingerTap(double x, double y) {
  fl::Stage::main()->mouseDown(x, y);
  const uint64_t frame = rt::Loop::main().frameCount();
  pendingRelease() = PendingRelease{true, x, y, frame};
  CToolLog::o()->info("run: tap pressed in frame " + std::to_string(frame));
}

void tap(const std::string& name) {
  const auto& stage = fl::Stage::main();
  double x = 0, y = 0;
  if (parsePoint(name, &x, &y)) {
    toViewport(&x, &y);
    fingerTap(x, y);
    CToolLog::o()->info("run: tapped " + name);
    return;
  }
  auto flash = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
      std::static_pointer_cast<fl::DisplayObject>(stage), name);
  if (flash && visibleOnStage(flash.get())) {
    fl::Rectangle r = flash->getBounds(stage.get());
    fingerTap(r.x + r.width / 2, r.y + r.height / 2);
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
      fingerTap(vp.x + (r.x + r.width / 2) * sx, vp.y + (r.y + r.height / 2) * sy);
      CToolLog::o()->info("run: tapped " + name);
      return;
    }
  }
  CToolLog::o()->error("run: nothing named " + name + " to tap");
}

// Every visible text field under o, in drawing order: f(name, text).
template <class Field, class Object, class Container, class Visible>
void eachText(const std::shared_ptr<Object>& o, const Visible& visible,
              const std::function<void(const std::string&, const std::string&)>& f) {
  if (!o->visible()) return;
  if (auto* field = dynamic_cast<const Field*>(o.get()); field && !field->text().empty() && visible(o.get()))
    f(o->name(), field->text());
  if (const auto* kids = o->childList())
    for (const auto& kid : *kids) eachText<Field, Object, Container>(kid, visible, f);
}

}  // namespace

bool shownOnStage(const fl::DisplayObject* o) { return visibleOnStage(o); }

void eachShownText(const std::function<void(const std::string&, const std::string&)>& f) {
  const auto& stage = fl::Stage::main();
  eachText<fl::TextField, fl::DisplayObject, fl::DisplayObjectContainer>(
      std::static_pointer_cast<fl::DisplayObject>(stage), [](const fl::DisplayObject* o) { return visibleOnStage(o); }, f);
  if (const auto& starling = CEngine::sharedEngine()->starling()) {
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    eachText<gpu::TextField, gpu::DisplayObject, gpu::DisplayObjectContainer>(
        gpuStage, [&](const gpu::DisplayObject* o) { return visibleOnStage(o, gpuStage.get()); }, f);
  }
}

std::vector<fl::Rectangle> allShownBounds(const std::string& name) {
  std::vector<fl::Rectangle> found;
  const auto& stage = fl::Stage::main();
  std::function<void(const std::shared_ptr<fl::DisplayObject>&)> flash = [&](const std::shared_ptr<fl::DisplayObject>& o) {
    if (!o->visible()) return;
    if (o->name() == name) found.push_back(o->getBounds(stage.get()));
    if (const auto* kids = o->childList())
      for (const auto& kid : *kids) flash(kid);
  };
  flash(std::static_pointer_cast<fl::DisplayObject>(stage));
  if (const auto& starling = CEngine::sharedEngine()->starling()) {
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    std::function<void(const std::shared_ptr<gpu::DisplayObject>&)> tree = [&](const std::shared_ptr<gpu::DisplayObject>& o) {
      if (!o->visible()) return;
      if (o->name() == name) {
        gpu::Rectangle r = o->getBounds(gpuStage.get());
        found.push_back({r.x, r.y, r.width, r.height});
      }
      if (const auto* kids = o->childList())
        for (const auto& kid : *kids) tree(kid);
    };
    tree(gpuStage);
  }
  return found;
}

std::optional<TimedStep> parseTimedStep(const std::string& text) {
  if (text.rfind("on:", 0) == 0) {
    auto colon = text.find(':', 3);
    if (colon == std::string::npos || colon == 3 || colon + 1 >= text.size()) return std::nullopt;
    return TimedStep{0, text.substr(3, colon - 3), text.substr(colon + 1)};
  }
  const bool after = text.rfind("+", 0) == 0;
  const std::string rest = after ? text.substr(1) : text;
  auto colon = rest.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= rest.size()) return std::nullopt;
  for (size_t i = 0; i < colon; ++i)
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
  if (colon > 9) return std::nullopt;  // more than a week of milliseconds: a mistake
  return TimedStep{std::strtod(rest.substr(0, colon).c_str(), nullptr), "", rest.substr(colon + 1), after};
}

bool tapInProgress() { return pendingRelease().waiting; }

bool releaseTap() {
  PendingRelease& p = pendingRelease();
  const uint64_t frame = rt::Loop::main().frameCount();
  if (!p.waiting || frame <= p.frame) return false;
  p.waiting = false;
  fl::Stage::main()->mouseUp(p.x, p.y);
  CToolLog::o()->info("run: tap released in frame " + std::to_string(frame));
  return true;
}

bool isAction(const std::string& action) {
  auto with = [&](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    return action.rfind(prefix, 0) == 0 && action.size() > n;
  };
  return action == "back" || action == "deactivate" || action == "activate" || action == "close" || action == "texts" ||
         with("tap:") || with("tap?:") || with("enter:") || with("type:") || with("press:") || with("move:") ||
         with("release:");
}

namespace {
std::vector<std::string>& notedLines() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void noteLogLine(const std::string& line) { notedLines().push_back(line); }

void forgetLogLines() { notedLines().clear(); }

namespace {
// Whether o or an object under it is a picture loader that has shown its picture.
bool holdsShownPicture(const std::shared_ptr<fl::DisplayObject>& o) {
  if (auto loader = std::dynamic_pointer_cast<VFlashImageLoader>(o); loader && loader->isLoaded()) return true;
  if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
    for (int i = 0; i < c->numChildren(); ++i)
      if (holdsShownPicture(c->getChildAt(i))) return true;
  return false;
}

bool picturesShownIn(const std::string& name) {
  bool found = false, shown = true;
  std::function<void(const std::shared_ptr<fl::DisplayObject>&)> walk = [&](const std::shared_ptr<fl::DisplayObject>& o) {
    if (!o->visible()) return;
    if (o->name() == name) {
      found = true;
      shown = shown && holdsShownPicture(o);
      return;
    }
    if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o))
      for (int i = 0; i < c->numChildren(); ++i) walk(c->getChildAt(i));
  };
  walk(std::static_pointer_cast<fl::DisplayObject>(fl::Stage::main()));
  return found && shown;
}
}  // namespace

bool present(const std::string& name) {
  // "A|B|...": any of them (a state the run may reach by one of several roads).
  if (const size_t bar = name.find('|'); bar != std::string::npos)
    return present(name.substr(0, bar)) || present(name.substr(bar + 1));
  // "log@TEXT": a line written since the step before ran holds TEXT.
  if (name.rfind("log@", 0) == 0) {
    const std::string text = name.substr(4);
    for (const auto& line : notedLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // "loaded@NAME": a visible display-list object NAME is on the stage, and each one holds a picture loader
  // that has shown its picture (the head pictures of a screen, which may come after the screen itself).
  if (name.rfind("loaded@", 0) == 0) return picturesShownIn(name.substr(7));
  // "shown@NAME": a visible display-list object NAME drawn at full opacity, with its containers (a text
  // that fades in: its alpha and every container's up to the stage 1).
  if (name.rfind("shown@", 0) == 0) {
    const auto& stage = fl::Stage::main();
    auto shown = topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(std::static_pointer_cast<fl::DisplayObject>(stage),
                                                                            name.substr(6));
    if (!shown || !visibleOnStage(shown.get())) return false;
    double alpha = 1;
    for (const fl::DisplayObject* o = shown.get(); o; o = o->parent()) alpha *= o->alpha();
    return alpha >= 0.999;
  }
  // "text@NAME": a visible text field NAME that shows some text (a reply filled it in);
  // "text@NAME=TEXT": one that shows TEXT (a balance after a pushed credit). The display list's field
  // first, then the GPU tree's (the screens drawn there fill theirs the same way).
  if (name.rfind("text@", 0) == 0) {
    const size_t equals = name.find('=', 5);
    const std::string field = name.substr(5, equals == std::string::npos ? std::string::npos : equals - 5);
    auto shows = [&](const std::string& text) {
      return equals == std::string::npos ? !text.empty() : text == name.substr(equals + 1);
    };
    const auto& stage = fl::Stage::main();
    auto shown = std::dynamic_pointer_cast<fl::TextField>(topmostNamed<fl::DisplayObject, fl::DisplayObjectContainer>(
        std::static_pointer_cast<fl::DisplayObject>(stage), field));
    if (shown && visibleOnStage(shown.get())) return shows(shown->text());
    if (const auto& starling = CEngine::sharedEngine()->starling()) {
      auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
      auto node = std::dynamic_pointer_cast<gpu::TextField>(
          topmostNamed<gpu::DisplayObject, gpu::DisplayObjectContainer>(gpuStage, field));
      if (node && visibleOnStage(node.get(), gpuStage.get())) return shows(node->text());
    }
    return false;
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

void typeText(const std::string& text) {
  fl::Stage::main()->typeText(text);
  ctl::TextInput::typeIntoFocus(text);
}

bool compose(cairo_t* cr) {
  CEngine* engine = CEngine::sharedEngine();
  if (const auto& starling = engine->starling()) {
    starling->render(cr);
    return !starling->lastFrameReused();
  }
  fl::Stage::main()->render(cr);
  return true;
}

bool writeScreenshot(const std::string& file) {
  CEngine* engine = CEngine::sharedEngine();
  // The fast writer: a run writes a screenshot (and its screen record) at each step it checks.
  auto shot = engine->starling() ? engine->starling()->snapshot() : fl::Stage::main()->snapshot();
  bool ok = shot && shot->writePngFast(file);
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
  } else if (action == "texts") {
    // Every visible text field of both trees, one log line each, for checks that read the screen.
    eachShownText([](const std::string& name, const std::string& text) {
      CToolLog::o()->info("run: text " + name + ": " + text);
    });
  } else if (action.rfind("tap:", 0) == 0) {
    tap(action.substr(4));
  } else if (action.rfind("tap?:", 0) == 0) {
    // A tap on what one road to the state waited for shows and another does not (a button the client
    // pressed itself in the meantime): passed over when nothing of the name is shown.
    if (const std::string name = action.substr(5); shownBounds(name))
      tap(name);
    else
      CToolLog::o()->info("run: no " + name + " shown; the tap is passed over");
  } else if (action.rfind("enter:", 0) == 0) {
    enter(action.substr(6));
  } else if (action.rfind("type:", 0) == 0) {
    typeText(action.substr(5));
  } else {
    for (const char* kind : {"press", "move", "release"}) {
      std::string prefix = std::string(kind) + ":";
      if (action.rfind(prefix, 0) == 0) finger(kind, action.substr(prefix.size()));
    }
  }
}

}  // namespace app
