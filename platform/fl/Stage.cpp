#include "fl/Stage.h"

#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "fl/Frames.h"
#include "fl/MovieClip.h"
#include "fl/Render.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "rt/Loop.h"

namespace fl {

namespace {

std::shared_ptr<Stage>& mainStage() {
  static std::shared_ptr<Stage> s;
  return s;
}

enum class HitKind { Miss, Shape, Target };
struct Hit {
  HitKind kind = HitKind::Miss;
  const InteractiveObject* target = nullptr;
};

Hit target(const InteractiveObject* o) { return {HitKind::Target, o}; }

// Finds what takes the mouse at a local point of o: an interactive object that takes it, a plain
// shape (the nearest interactive ancestor takes it), or nothing, in which case the search goes on with
// what lies below.
Hit find(const DisplayObject& o, double x, double y) {
  if (!o.visible() || o.isMask()) return {};
  const auto* cont = dynamic_cast<const DisplayObjectContainer*>(&o);
  if (cont && !cont->mouseChildren()) {
    if (cont->mouseEnabled() && o.hitShape(x, y)) return target(cont);
    return {};
  }
  if (const auto& sr = o.scrollRect()) {
    if (x < 0 || y < 0 || x >= sr->width || y >= sr->height) return {};
    x += sr->x, y += sr->y;
  }
  if (const auto& mask = o.mask()) {
    Point g = o.concatenatedMatrix().apply(x, y);
    Point ml = mask->globalToLocal(g);
    if (!mask->hitShape(ml.x, ml.y)) return {};
  }
  if (const auto* button = dynamic_cast<const SimpleButton*>(&o)) {
    const auto& hitState = button->hitTestState();
    if (!hitState) return {};
    Point l = hitState->matrix().inverted().apply(x, y);
    if (!hitState->hitShape(l.x, l.y)) return {};
    return button->mouseEnabled() ? target(button) : Hit{};
  }
  if (cont) {
    const auto& kids = cont->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      const DisplayObject& c = **it;
      if (c.isMask() || !c.visible()) continue;
      Point l = c.matrix().inverted().apply(x, y);
      Hit h = find(c, l.x, l.y);
      if (h.kind == HitKind::Target) return h;
      if (h.kind == HitKind::Shape) return cont->mouseEnabled() ? target(cont) : Hit{};
    }
    if (o.hitOwn(x, y) && cont->mouseEnabled()) return target(cont);
    return {};
  }
  if (const auto* io = dynamic_cast<const InteractiveObject*>(&o)) {
    if (o.hitOwn(x, y) && io->mouseEnabled()) return target(io);
    return {};
  }
  return o.hitOwn(x, y) ? Hit{HitKind::Shape, nullptr} : Hit{};
}

}  // namespace

namespace {
// The display classes by qualified name, for look-ups from texts.
const bool classesRegistered = [] {
  for (const rt::ClassInfo* c :
       {&DisplayObject::cls(), &InteractiveObject::cls(), &DisplayObjectContainer::cls(), &Shape::cls(),
        &Sprite::cls(), &MovieClip::cls(), &SimpleButton::cls(), &TextField::cls(), &Bitmap::cls(),
        &BitmapData::cls(), &Stage::cls(), &Font::cls(), &BitmapFilter::cls(), &ColorMatrixFilter::cls(),
        &GlowFilter::cls()})
    rt::registerClass(*c);
  return true;
}();
}  // namespace

const rt::ClassInfo& Stage::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Stage>("flash.display.Stage", &DisplayObjectContainer::cls())
          .prop("stageWidth", &Stage::stageWidth, nullptr)
          .prop("stageHeight", &Stage::stageHeight, nullptr)
          .prop("fullScreenWidth", &Stage::fullScreenWidth, nullptr)
          .prop("fullScreenHeight", &Stage::fullScreenHeight, nullptr)
          .prop("frameRate", &Stage::frameRate, &Stage::setFrameRate)
          .prop("color", &Stage::color, &Stage::setColor);
  return c;
}

Stage::Stage(int width, int height)
    : stageWidth_(width), stageHeight_(height), fullScreenWidth_(width), fullScreenHeight_(height) {
  DisplayObject::stage_ = this;
  frames::ensureInstalled();
}

Stage::~Stage() = default;

const std::shared_ptr<Stage>& Stage::main() {
  auto& s = mainStage();
  if (!s) s = std::make_shared<Stage>();
  return s;
}

void Stage::setMain(std::shared_ptr<Stage> stage) { mainStage() = std::move(stage); }

void Stage::setSize(int width, int height) {
  stageWidth_ = width;
  stageHeight_ = height;
  rt::Event e(rt::Event::RESIZE);
  dispatchEvent(e);
}

void Stage::setFullScreenSize(int width, int height) {
  fullScreenWidth_ = width;
  fullScreenHeight_ = height;
}

double Stage::frameRate() const { return rt::Loop::main().frameRate(); }
void Stage::setFrameRate(double fps) { rt::Loop::main().setFrameRate(fps); }

std::shared_ptr<InteractiveObject> Stage::hitTarget(double x, double y) {
  Hit h = find(*this, x, y);
  if (h.kind == HitKind::Target && h.target) {
    auto p = const_cast<InteractiveObject*>(h.target)->shared_from_this();
    return std::static_pointer_cast<InteractiveObject>(p);
  }
  return std::static_pointer_cast<InteractiveObject>(shared_from_this());
}

void Stage::dispatchMouse(const std::string& type, const std::shared_ptr<InteractiveObject>& target, double x,
                          double y) {
  Point l = target->globalToLocal({x, y});
  MouseEvent e(type, true, l.x, l.y, x, y, buttonDown_);
  target->dispatchEvent(e);
}

void Stage::setFocus(const std::shared_ptr<InteractiveObject>& o) {
  auto old = focus_.lock();
  if (old == o) return;
  focus_ = o;
  if (old) {
    rt::Event e("focusOut", true);
    old->dispatchEvent(e);
  }
  if (o) {
    rt::Event e("focusIn", true);
    o->dispatchEvent(e);
  }
}

void Stage::typeText(const std::string& text) {
  auto field = std::dynamic_pointer_cast<TextField>(focus_.lock());
  if (field && field->type() == "input") field->typeText(text);
}

void Stage::mouseDown(double x, double y) {
  mouseX_ = x, mouseY_ = y;
  buttonDown_ = true;
  auto t = hitTarget(x, y);
  pressTarget_ = t;
  auto field = std::dynamic_pointer_cast<TextField>(t);
  setFocus(field && field->type() == "input" ? t : nullptr);
  if (auto* b = dynamic_cast<SimpleButton*>(t.get())) b->showState(SimpleButton::State::Down);
  dispatchMouse(MouseEvent::MOUSE_DOWN, t, x, y);
}

void Stage::mouseUp(double x, double y) {
  mouseX_ = x, mouseY_ = y;
  buttonDown_ = false;
  auto t = hitTarget(x, y);
  auto pressed = pressTarget_.lock();
  pressTarget_.reset();
  if (auto* b = dynamic_cast<SimpleButton*>(pressed.get())) b->showState(SimpleButton::State::Up);
  dispatchMouse(MouseEvent::MOUSE_UP, t, x, y);
  if (pressed && pressed == t) dispatchMouse(MouseEvent::CLICK, t, x, y);
}

void Stage::mouseMove(double x, double y) {
  mouseX_ = x, mouseY_ = y;
  auto t = hitTarget(x, y);
  auto old = overTarget_.lock();
  if (old != t) {
    overTarget_ = t;
    if (old) {
      if (auto* b = dynamic_cast<SimpleButton*>(old.get())) b->showState(SimpleButton::State::Up);
      dispatchMouse(MouseEvent::MOUSE_OUT, old, x, y);
    }
    if (auto* b = dynamic_cast<SimpleButton*>(t.get()))
      b->showState(buttonDown_ ? SimpleButton::State::Down : SimpleButton::State::Over);
    dispatchMouse(MouseEvent::MOUSE_OVER, t, x, y);
  }
  dispatchMouse(MouseEvent::MOUSE_MOVE, t, x, y);
}

void Stage::render(cairo_t* cr, double scale, bool paintBackground) const {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  if (paintBackground) {
    cairo_set_source_rgb(cr, ((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0,
                         (color_ & 0xFF) / 255.0);
    cairo_paint(cr);
  }
  RenderState rs{Matrix::scaling(scale, scale)};
  Matrix base = Matrix::scaling(scale, scale);
  for (const auto& c : children()) Renderer::render(rs, cr, *c, base, 1.0);
  cairo_restore(cr);
}

std::shared_ptr<BitmapData> Stage::snapshot(double scale) const {
  auto bd = std::make_shared<BitmapData>(int(stageWidth_ * scale), int(stageHeight_ * scale), false,
                                         0xFF000000u | color_);
  if (!bd->surface()) return bd;
  cairo_t* cr = cairo_create(bd->surface());
  render(cr, scale);
  cairo_destroy(cr);
  return bd;
}

bool Stage::writePng(const std::string& path, double scale) const { return snapshot(scale)->writePng(path); }

}  // namespace fl
