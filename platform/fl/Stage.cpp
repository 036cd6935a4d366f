#include "fl/Stage.h"

#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "fl/FrameRecord.h"
#include "fl/Frames.h"
#include "fl/MovieClip.h"
#include "fl/Render.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace fl {

namespace {

// The current runtime's main stage (Rank::Stage: after the game's objects, before the frame register).
struct MainStage : rt::Runtime::Service {
  std::shared_ptr<Stage> stage;
};

std::shared_ptr<Stage>& mainStage() {
  return rt::Runtime::current().service<MainStage>(rt::Runtime::Rank::Stage).stage;
}

// What the search of one object's subtree found at a point.
//   Hit: the object that takes the press.
//   Drawing: a plain display object (Shape, Bitmap); its container takes the press unless an
//            interactive object below it in that container does.
//   Pass: interactive objects that do not take the mouse; what lies below them in the same container
//         may take the press, else an ancestor does.
//   Miss: nothing there.
struct Pick {
  enum Kind { Miss, Drawing, Pass, Hit } kind = Miss;
  const InteractiveObject* target = nullptr;
};

// An object scaled to nothing (a bar emptied by a width of 0) covers no point; its matrix has no
// inverse that would map the point into it.
bool collapsed(const Matrix& m) { return m.determinant() == 0; }

Pick hitOrPass(const InteractiveObject& o) {
  return o.mouseEnabled() ? Pick{Pick::Hit, &o} : Pick{Pick::Pass, nullptr};
}

// The rule: the topmost object under the point decides. If it takes the mouse it is the target. If it
// is an interactive object that does not (mouseEnabled false), or plain drawing (a Shape, a Bitmap),
// interactive objects below it in the same container may still take the press, and when none does the
// container takes it (a container's own graphics lie below all its children). A container with
// mouseChildren false takes the presses on its whole subtree; one that takes neither (mouseEnabled and
// mouseChildren both false) is left out of the search, as if it were not there. A container that does
// not take the mouse hands the press on to its own container, up to the stage.
Pick pick(const DisplayObject& o, double x, double y) {
  if (!o.visible() || o.isMask()) return {};
  if (const auto& sr = o.scrollRect()) {
    if (x < 0 || y < 0 || x >= sr->width || y >= sr->height) return {};
    x += sr->x, y += sr->y;
  }
  if (const auto& mask = o.mask()) {
    Point g = o.concatenatedMatrix().apply(x, y);
    Point ml = mask->globalToLocal(g);
    if (!mask->hitShape(ml.x, ml.y)) return {};
  }
  const auto* io = dynamic_cast<const InteractiveObject*>(&o);
  if (!io) return o.hitOwn(x, y) ? Pick{Pick::Drawing, nullptr} : Pick{};
  const auto* cont = dynamic_cast<const DisplayObjectContainer*>(&o);
  if (!cont) return io->hitArea(x, y) ? hitOrPass(*io) : Pick{};
  if (!cont->mouseChildren()) {
    if (!cont->mouseEnabled()) return {};
    // Scroll rectangle and mask are applied above; hitShape would apply them once more.
    bool hit = io->hitArea(x, y);
    for (auto it = cont->children().rbegin(); !hit && it != cont->children().rend(); ++it) {
      if ((*it)->isMask() || collapsed((*it)->matrix())) continue;
      Point l = (*it)->matrix().inverted().apply(x, y);
      hit = (*it)->hitShape(l.x, l.y);
    }
    return hit ? hitOrPass(*cont) : Pick{};
  }
  bool passed = false;
  const auto& kids = cont->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    const DisplayObject& c = **it;
    if (c.isMask() || !c.visible() || collapsed(c.matrix())) continue;
    Point l = c.matrix().inverted().apply(x, y);
    Pick p = pick(c, l.x, l.y);
    if (p.kind == Pick::Hit) return p;
    // Plain drawing over the point: an interactive child below it in this container still takes the
    // press first (a click area laid over a dialog's art leaves the dialog's buttons their clicks).
    if (p.kind != Pick::Miss) passed = true;
  }
  if (passed || io->hitArea(x, y)) return hitOrPass(*cont);
  return {};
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

void DisplayObject::pictureChanged() const {
  if (stage_) stage_->markPictureChanged();
}

void Stage::setSize(int width, int height) {
  if (width != stageWidth_ || height != stageHeight_) markPictureChanged();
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
  Pick p = pick(*this, x, y);
  if (p.kind == Pick::Hit && p.target) {
    auto o = const_cast<InteractiveObject*>(p.target)->shared_from_this();
    return std::static_pointer_cast<InteractiveObject>(o);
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
  // A focused input field draws its caret.
  if (old) old->pictureChanged();
  if (o) o->pictureChanged();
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
  if (auto f = focus_.lock()) f->textTyped(text);
}

void Stage::mouseDown(double x, double y) {
  mouseX_ = x, mouseY_ = y;
  buttonDown_ = true;
  auto t = hitTarget(x, y);
  pressTarget_ = t;
  setFocus(t->takesFocusOnPress() ? t : nullptr);
  t->mousePressed();
  dispatchMouse(MouseEvent::MOUSE_DOWN, t, x, y);
}

void Stage::mouseUp(double x, double y) {
  mouseX_ = x, mouseY_ = y;
  buttonDown_ = false;
  auto t = hitTarget(x, y);
  auto pressed = pressTarget_.lock();
  pressTarget_.reset();
  if (pressed) pressed->mouseReleased();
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
      old->rolledOut();
      dispatchMouse(MouseEvent::MOUSE_OUT, old, x, y);
    }
    t->rolledOver(buttonDown_);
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
    FrameRecord::paint(cr);
    cairo_paint(cr);
  }
  RenderState rs{Matrix::scaling(scale, scale)};
  Matrix base = Matrix::scaling(scale, scale);
  Renderer::renderChildren(rs, cr, children(), base, 1.0);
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
