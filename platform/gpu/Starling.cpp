/*
 * Runs the engine's frames and composes its tree with the Flash tree through cairo. Mouse
 * listeners put events in pending_ with the object under the point already found; stepFrame drains
 * them, then moves time on and validates the tree. Drawing is a separate path: render compares a
 * key and both trees' change marks with the last frame, then leaves the surface alone, clips to
 * the damage or draws it whole through drawFrame. Raw pointers to the engine sit in the stepper
 * list and the runtime's slot, so the destructor has to take them out.
 */
#include "gpu/Starling.h"

#include "fl/Bitmap.h"
#include "fl/FrameRecord.h"
#include "fl/Render.h"
#include "gpu/Log.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace gpu {

const rt::ClassInfo& Starling::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Starling>("starling.core.Starling", &EventDispatcher::cls());
  return c;
}

namespace {
// One slot for each runtime. The pointer does not own the engine; the constructor overwrites it
// and the destructor clears it.
struct Current : rt::Runtime::Service {
  Starling* engine = nullptr;
};
Starling*& current() { return rt::Runtime::current().service<Current>(rt::Runtime::Rank::Stage).engine; }
}  // namespace

Starling* Starling::current() {
  auto* c = rt::Runtime::current().find<Current>();
  return c ? c->engine : nullptr;
}

// Disposes before letting go, because context() hands out shared pointers and another holder may
// keep the object alive.
void Starling::loseContext() {
  if (!context_) return;
  context_->dispose();
  context_.reset();
}

// Goes through loseContext first, so an old context is disposed before its successor exists. The
// event comes last: its listeners already find the new context and composer in place.
void Starling::restoreContext() {
  loseContext();
  context_ = std::make_shared<Context3D>();
  // Stretches the stage over the whole w by h target, without the viewport: a 400 by 300 stage on
  // 800 by 600 is scaled by 2. An empty stage leaves just the background colour.
  context_->setComposer([this](cairo_t* cr, int w, int h) {
    double sw = stage_->stageWidth(), sh = stage_->stageHeight();
    uint32_t c = stage_->color();
    cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    cairo_paint(cr);
    stage_->validateTree();
    if (sw > 0 && sh > 0) stage_->render(cr, Matrix::scaling(w / sw, h / sh), 1.0);
  });
  stage3D_->dispatchEventWith(CONTEXT3D_CREATE);
}

// A null nativeStage means the main stage. The parameter is moved from, so later code reads
// nativeStage_, which must stay declared before stage_ because stage_ takes its size from it.
// rootClass is kept by reference and must outlive the engine.
Starling::Starling(const rt::ClassInfo& rootClass, std::shared_ptr<fl::Stage> nativeStage,
                   std::optional<fl::Rectangle> viewPort)
    : rootClass_(rootClass),
      nativeStage_(nativeStage ? std::move(nativeStage) : fl::Stage::main()),
      stage_(std::make_shared<Stage>(nativeStage_->stageWidth(), nativeStage_->stageHeight())) {
  viewPort_ = viewPort.value_or(
      fl::Rectangle{0, 0, double(nativeStage_->stageWidth()), double(nativeStage_->stageHeight())});
  for (const char* type : {fl::MouseEvent::MOUSE_DOWN, fl::MouseEvent::MOUSE_MOVE, fl::MouseEvent::MOUSE_UP})
    nativeStage_->addEventListener(type, onMouse_);
  fl::frames::addEarlyStepper(this);
  restoreContext();
  gpu::current() = this;
}

Starling::~Starling() {
  if (lastFrame_.target) cairo_surface_destroy(lastFrame_.target);
  // A newer engine may have taken the slot; it is cleared only while it still names this one.
  if (auto* c = rt::Runtime::current().find<Current>(); c && c->engine == this) c->engine = nullptr;
  if (context_) context_->dispose();
  fl::frames::removeEarlyStepper(this);
  // The Flash stage is shared and can outlive the engine, so the listener bound to this must come
  // off.
  for (const char* type : {fl::MouseEvent::MOUSE_DOWN, fl::MouseEvent::MOUSE_MOVE, fl::MouseEvent::MOUSE_UP})
    nativeStage_->removeEventListener(type, onMouse_);
}

void Starling::start() {
  fl::frames::ensureInstalled();
  if (started_) return;
  started_ = true;
  rendering_ = true;
  lastTime_ = rt::Loop::main().now();
}

// Clearing pending_ does not reach a batch that processTouches has already moved out; the started_
// test in its loop ends that one.
void Starling::stop(bool suspendRendering) {
  started_ = false;
  rendering_ = !suspendRendering;
  pending_.clear();
}

void Starling::stepFrame() {
  if (!root_) {
    std::shared_ptr<rt::Object> made = rootClass_.create();
    root_ = std::dynamic_pointer_cast<DisplayObject>(made);
    if (!root_) {
      log("Starling: the root class " + rootClass_.name() + " does not make a display object");
      // An empty sprite stands in, so root_ is set from here on and the creation is not tried
      // again on the next frame.
      root_ = std::make_shared<Sprite>();
    }
    stage_->addChildAt(root_, 0);
    dispatchEventWith(Event::ROOT_CREATED, false, rt::Value(root_));
  }
  if (!started_) return;
  auto keep = weak_from_this().lock();  // a listener may drop the engine's last owner
  double now = rt::Loop::main().now();
  double passed = (now - lastTime_) / 1000.0;
  lastTime_ = now;
  processTouches();
  // A touch listener may have called stop(); time must then not advance.
  if (!started_) return;
  juggler_.advanceTime(passed);
  stage_->broadcastEnterFrame(passed);
  stage_->validateTree();
}

void Starling::onMouse(rt::Event& e) {
  if (!started_) return;
  auto* m = dynamic_cast<fl::MouseEvent*>(&e);
  if (!m) return;
  // Maps Flash stage points to GPU stage points: with a viewport at x 100, 400 wide, and an 800
  // wide stage, sx is 2 and a mouse at 300 lands on 400. A viewport without size uses 1 instead of
  // dividing by zero.
  double sx = viewPort_.width ? stage_->stageWidth() / viewPort_.width : 1;
  double sy = viewPort_.height ? stage_->stageHeight() / viewPort_.height : 1;
  Pending p{Pending::Move, (m->stageX - viewPort_.x) * sx, (m->stageY - viewPort_.y) * sy, {}};
  if (e.type() == fl::MouseEvent::MOUSE_DOWN) p.kind = Pending::Down;
  if (e.type() == fl::MouseEvent::MOUSE_UP) p.kind = Pending::Up;
  // A release needs no hit test, since it goes to the object the touch began on.
  if (p.kind != Pending::Up)
    if (DisplayObject* hit = stage_->hitTest({p.x, p.y}, true)) p.hit = hit->self();
  pending_.push_back(p);
}

void Starling::dispatchTouch(const std::shared_ptr<DisplayObject>& target, const Touch& touch) {
  if (!target) return;
  TouchEvent e({touch});
  target->dispatchEvent(e);
}

void Starling::processTouches() {
  // The batch is moved out, so events queued by listeners during the loop wait for the next call
  // and cannot disturb the iteration.
  auto queue = std::move(pending_);
  pending_.clear();
  for (const Pending& p : queue) {
    if (!started_) return;
    switch (p.kind) {
      case Pending::Down: {
        std::shared_ptr<DisplayObject> hit = p.hit.lock();
        // Nothing under the press, or the object has died since: no touch begins, so later moves
        // count as hovering and the release is dropped.
        if (!hit) break;
        Touch t;
        t.phase = Touch::BEGAN;
        t.globalX = t.previousGlobalX = p.x;
        t.globalY = t.previousGlobalY = p.y;
        t.target = hit;
        touch_ = t;
        dispatchTouch(hit, t);
        break;
      }
      case Pending::Move: {
        // A drag stays with the object it began on, whatever lies under the pointer now. Pressed
        // at 10, then moved to 15 and 22, the second move reports 15 as previous and 22 as
        // current.
        if (touch_) {
          touch_->phase = Touch::MOVED;
          touch_->previousGlobalX = touch_->globalX, touch_->previousGlobalY = touch_->globalY;
          touch_->globalX = p.x, touch_->globalY = p.y;
          Touch t = *touch_;
          dispatchTouch(t.target.lock(), t);
          break;
        }
        std::shared_ptr<DisplayObject> now = p.hit.lock();
        Touch t;
        t.phase = Touch::HOVER;
        t.previousGlobalX = lastX_, t.previousGlobalY = lastY_;
        t.globalX = p.x, t.globalY = p.y;
        t.target = now;
        auto old = hover_.lock();
        hover_ = now;
        // The object left behind hears of it: the touch no longer lies on it.
        if (old && old != now) dispatchTouch(old, t);
        dispatchTouch(now, t);
        break;
      }
      case Pending::Up: {
        if (!touch_) break;  // no touch began: a release alone makes nothing
        Touch t = *touch_;
        touch_.reset();
        t.phase = Touch::ENDED;
        t.previousGlobalX = t.globalX, t.previousGlobalY = t.globalY;
        t.globalX = p.x, t.globalY = p.y;
        dispatchTouch(t.target.lock(), t);
        break;
      }
    }
    // The breaks above leave only the switch, so a press that hit nothing also updates the
    // position the next hover reports as previous.
    lastX_ = p.x, lastY_ = p.y;
  }
}

Matrix Starling::stageToDevice(double scale) const {
  double sx = stage_->stageWidth() ? viewPort_.width / stage_->stageWidth() : 1;
  double sy = stage_->stageHeight() ? viewPort_.height / stage_->stageHeight() : 1;
  return Matrix::scaling(scale, scale) * Matrix{sx, 0, 0, sy, viewPort_.x, viewPort_.y};
}

void Starling::render(cairo_t* cr, double scale) {
  const bool gpuDrawn = rendering_ && context_;
  // Validation may change the tree (controls draw themselves there): before the marks are read.
  if (gpuDrawn) stage_->validateTree();
  // Built after validation, which may itself change pixels. A new pixel generation makes the key
  // differ and so forces a whole frame.
  FrameKey key{cairo_get_target(cr), scale, gpuDrawn, viewPort_, nativeStage_->color(), fl::pixelsGeneration()};
  const bool gpuChanged = stage_->pictureChangedSinceTaken();
  const bool flChanged = nativeStage_->pictureChangedSinceTaken();
  // Taken before any return, so one render takes the damage once, whichever path it goes on to.
  const std::optional<Rectangle> damage = stage_->takeDamage(stageToDevice(scale));
  const bool sameFrame = key == lastFrame_;
  reused_ = !gpuChanged && !flChanged && sameFrame;
  redrawn_.reset();
  if (reused_) {
    drawCount_ = 0;
    return;
  }
  // Only the GPU tree changed, on the surface that holds the last frame: the damaged area, in whole
  // pixels with a pixel of margin for smoothed edges, inside the surface.
  std::optional<Rectangle> area;
  cairo_surface_t* target = key.target;
  if (sameFrame && !flChanged && damage && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    const double w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    Rectangle d = *damage;
    if (!d.isEmpty()) {
      // Rounds outwards, then adds the margin: damage from 10.4 to 20.2 becomes 9 to 22, before
      // the cut to the surface.
      double x0 = std::floor(d.x) - 1, y0 = std::floor(d.y) - 1;
      double x1 = std::ceil(d.right()) + 1, y1 = std::ceil(d.bottom()) + 1;
      d = Rectangle{x0, y0, x1 - x0, y1 - y0}.intersection({0, 0, w, h});
    }
    if (d.isEmpty()) {
      // Nothing that shows changed (an object out of sight, a hidden one): an empty area drawn.
      redrawn_ = Rectangle{};
      drawCount_ = 0;
      // lastFrame_ can stay as it is, because sameFrame has shown the key to be equal.
      return;
    }
    // Most of the frame: drawn whole, without the clip.
    if (d.width * d.height < 0.6 * w * h) area = d;
  }
  // The surface is kept alive while it is the last frame's, so no other surface takes its address.
  cairo_surface_reference(key.target);
  // The new reference is taken before the old one is dropped: when both are the same surface, its
  // count cannot reach zero in between.
  if (lastFrame_.target) cairo_surface_destroy(lastFrame_.target);
  lastFrame_ = key;
  redrawn_ = area;
  drawFrame(cr, scale, area, true);
}

// Takes no damage and records nothing, so the next render() still finds the changes it has to
// draw. drawCount_ is counted afresh, though.
void Starling::drawWholeFrame(cairo_t* cr, double scale) {
  if (rendering_ && context_) stage_->validateTree();
  drawFrame(cr, scale, std::nullopt, false);
}

void Starling::forgetLastFrame() {
  if (lastFrame_.target) cairo_surface_destroy(lastFrame_.target);
  lastFrame_ = FrameKey{};
}

void Starling::drawFrame(cairo_t* cr, double scale, const std::optional<Rectangle>& area, bool record) {
  cairo_save(cr);
  // The area and the viewport clip are in device pixels, so the caller's transform must not apply
  // to them.
  cairo_identity_matrix(cr);
  if (area) {
    cairo_rectangle(cr, area->x, area->y, area->width, area->height);
    cairo_clip(cr);
  }
  uint32_t c = nativeStage_->color();
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  fl::FrameRecord::paint(cr);
  cairo_paint(cr);
  drawCount_ = 0;
  if (rendering_ && context_) {
    cairo_save(cr);
    cairo_rectangle(cr, viewPort_.x * scale, viewPort_.y * scale, viewPort_.width * scale,
                    viewPort_.height * scale);
    cairo_clip(cr);
    Stage::recordDrawn(record);
    stage_->render(cr, stageToDevice(scale), 1.0);
    // The switch is static, so it goes off again at once; otherwise other renders, such as the
    // context's composer, would record too.
    Stage::recordDrawn(false);
    cairo_restore(cr);
  }
  // The viewport clip is gone by now, so the Flash tree may cover the whole surface, or the whole
  // damaged area when there is one.
  nativeStage_->render(cr, scale, false);
  cairo_restore(cr);
}

std::shared_ptr<fl::BitmapData> Starling::snapshot(double scale) {
  // The size is cut to whole pixels: 101 points at scale 1.5 give 151.
  auto bd = std::make_shared<fl::BitmapData>(int(nativeStage_->stageWidth() * scale),
                                             int(nativeStage_->stageHeight() * scale), false, 0xFF000000u);
  if (!bd->surface()) return bd;
  // The GPU context draws only on pixels with alpha, as the window's: draw there, then copy the frame.
  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bd->width(), bd->height());
  cairo_t* cr = cairo_create(frame);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // This replaces the last frame's key, so the next render() into another surface draws it whole.
  // lastFrame_ also keeps its own reference to frame past the destroy below.
  render(cr, scale);
  cairo_destroy(cr);
  cairo_surface_flush(frame);
  cr = cairo_create(bd->surface());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(frame);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

bool Starling::writePng(const std::string& path, double scale) { return snapshot(scale)->writePng(path); }

}  // namespace gpu
