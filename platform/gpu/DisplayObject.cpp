/*
 * Moves, nests, draws and hit-tests a tree of display objects and works out which part of the
 * frame a change touches. A change climbs the parent pointers to the Stage, which lists the
 * object; takeDamage() later turns that list, together with the rectangle each object left when
 * last drawn, into one device rectangle. Drawing goes the other way: a container's render()
 * multiplies matrices and alpha downwards, skips hidden, covered and clipped-out children, and
 * hands the others to drawChild(). While recording is on, render() also refreshes those last-drawn
 * rectangles, so the damage is right only if frames are drawn between takes. Each object also
 * counts the frame listeners in its subtree, and every linking or unlinking of a child must keep
 * these counts in step with the parent pointers.
 */
#include "gpu/DisplayObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>

#include "fl/Filters.h"
#include "fl/FrameRecord.h"
#include "fl/Render.h"
#include "gpu/CoverPlan.h"
#include "gpu/Log.h"
#include "rt/Error.h"

namespace gpu {

namespace {

[[noreturn]] void throwInvalidIndex() { throw rt::Error("Invalid child index", 2006, "RangeError"); }

// The objects of a subtree, parents first (the list is made before any event is sent).
void collect(DisplayObject* o, std::vector<std::shared_ptr<DisplayObject>>& out) {
  // The shared pointer keeps the object alive for the whole broadcast, even if a listener takes it
  // off the tree and drops the last other reference.
  out.push_back(o->self());
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(o))
    for (const auto& k : c->children()) collect(k.get(), out);
}

void broadcast(DisplayObject* o, const char* type) {
  std::vector<std::shared_ptr<DisplayObject>> all;
  collect(o, all);
  for (const auto& d : all) {
    // Asked just before each dispatch, because an earlier listener in the same broadcast may have
    // added or removed listeners here.
    if (!d->hasEventListener(type)) continue;
    Event e(type);
    d->dispatchEvent(e);
  }
}

}  // namespace

// ---------------------------------------------------------------- DisplayObject

const rt::ClassInfo& DisplayObject::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<DisplayObject>("starling.display.DisplayObject", &EventDispatcher::cls())
          .prop("x", &DisplayObject::x, &DisplayObject::setX)
          .prop("y", &DisplayObject::y, &DisplayObject::setY)
          .prop("pivotX", &DisplayObject::pivotX, &DisplayObject::setPivotX)
          .prop("pivotY", &DisplayObject::pivotY, &DisplayObject::setPivotY)
          .prop("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
          .prop("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
          .prop("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
          .prop("skewX", &DisplayObject::skewX, &DisplayObject::setSkewX)
          .prop("skewY", &DisplayObject::skewY, &DisplayObject::setSkewY)
          .prop("width", &DisplayObject::width, &DisplayObject::setWidth)
          .prop("height", &DisplayObject::height, &DisplayObject::setHeight)
          .prop("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
          .prop("visible", &DisplayObject::visible, &DisplayObject::setVisible)
          .prop("touchable", &DisplayObject::touchable, &DisplayObject::setTouchable)
          .prop("name", &DisplayObject::name, &DisplayObject::setName)
          .prop("blendMode", &DisplayObject::blendMode, &DisplayObject::setBlendMode);
  return c;
}

DisplayObject::~DisplayObject() = default;

// Keeps the stored angle within -pi to pi. An angle of 5 stays 5 after fmod, is above pi and
// becomes 5 - 6.283 = -1.283; -4 becomes 2.283. Both ends of the range are kept as they are.
void DisplayObject::setRotation(double r) {
  constexpr double pi = std::numbers::pi;
  r = std::fmod(r, 2 * pi);
  if (r < -pi) r += 2 * pi;
  if (r > pi) r -= 2 * pi;
  setTransformPart(rotation_, r);
}

// Climbs to the top of the tree and does nothing when that is not a stage, so changes to a
// detached tree cost only the walk. The parent link must already be set when a new child reports
// itself, or the walk would end at the child.
void DisplayObject::pictureChanged() {
  DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  if (!top->isStage_) return;
  top->changeMark_ = true;
  static_cast<Stage*>(top)->listChanged(*this);
}

// The matrix is cached and rebuilt only when a part of the transform has changed. The reference
// returned is to that cache, so its contents change with a later rebuild; copy it to keep an old
// value.
const Matrix& DisplayObject::transformationMatrix() const {
  if (!dirty_) return matrix_;
  dirty_ = false;
  if (skewX_ == 0 && skewY_ == 0 && rotation_ == 0) {
    // The translation puts the pivot at (x, y): with x 100, pivotX 10 and scaleX 2 it is 80, and
    // the local point 10 lands on 80 + 20 = 100. This branch saves the sines and cosines for
    // upright objects.
    matrix_ = {scaleX_, 0, 0, scaleY_, x_ - pivotX_ * scaleX_, y_ - pivotY_ * scaleY_};
    return matrix_;
  }
  // The display list's convention: skewY turns the x axis, skewX the y axis, both the same way as the
  // rotation (equal skews are a rotation).
  double a = std::cos(rotation_ + skewY_) * scaleX_, b = std::sin(rotation_ + skewY_) * scaleX_;
  double c = -std::sin(rotation_ + skewX_) * scaleY_, d = std::cos(rotation_ + skewX_) * scaleY_;
  // The pivot is carried through the turned axes before it is subtracted, so the object turns and
  // scales about its pivot, which stays at (x, y).
  matrix_ = {a, b, c, d, x_ - pivotX_ * a - pivotY_ * c, y_ - pivotX_ * b - pivotY_ * d};
  return matrix_;
}

// Measured in the parent's coordinates through the object's own matrix, so a turned object reports
// the upright box around it.
double DisplayObject::width() const { return boundsIn(transformationMatrix()).width; }
double DisplayObject::height() const { return boundsIn(transformationMatrix()).height; }

void DisplayObject::setWidth(double w) {
  // At scale 0 the width is 0 and gives no ratio to work from, so the scale is first put back to
  // 1.
  if (scaleX_ == 0) setScaleX(1);
  double actual = width();
  // Scales by the ratio of wanted to present width: at scaleX 0.5 and width 50, asking for 200
  // gives 0.5 * 200 / 50 = 2. A mirrored object keeps its negative scale. Without content the
  // width is 0 and the scale is left alone.
  if (actual != 0) setScaleX(scaleX_ * w / actual);
}

void DisplayObject::setHeight(double h) {
  if (scaleY_ == 0) setScaleY(1);
  double actual = height();
  if (actual != 0) setScaleY(scaleY_ * h / actual);
}

DisplayObject* DisplayObject::base() {
  DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Null when the top of the tree is not a stage, which is how the rest of the code tells whether an
// object is on one.
Stage* DisplayObject::stage() { return dynamic_cast<Stage*>(base()); }

void DisplayObject::requestValidation() {
  if (Stage* s = stage()) s->requestValidation();
}

// Maps this object's coordinates to the target's. With a null target it goes to the top of the
// tree, the top's own matrix included. An ancestor is met on the way up and ends the walk early;
// the object itself as target gives the identity.
Matrix DisplayObject::getTransformationMatrix(const DisplayObject* target) const {
  Matrix up;  // this -> top of the tree
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (o == target) return up;
    // The ancestor's matrix goes on the left, so it is applied after those of the objects below
    // it.
    up = o->transformationMatrix() * up;
  }
  if (!target) return up;
  Matrix targetUp;
  for (const DisplayObject* o = target; o; o = o->parent_) targetUp = o->transformationMatrix() * targetUp;
  // For a target that is not an ancestor the way leads up to the top and down again. This has a
  // meaning only if both objects hang from the same top, which is not checked.
  return targetUp.inverted() * up;
}

Point DisplayObject::localToGlobal(const Point& p) const { return getTransformationMatrix(nullptr).apply(p); }
Point DisplayObject::globalToLocal(const Point& p) const {
  return getTransformationMatrix(nullptr).inverted().apply(p);
}

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
  return boundsIn(getTransformationMatrix(target));
}

// Counts an object as its own descendant; the add methods rely on this to refuse adding a
// container to itself.
bool DisplayObject::isDescendantOf(const DisplayObject* other) const {
  for (const DisplayObject* o = this; o; o = o->parent_)
    if (o == other) return true;
  return false;
}

Rectangle DisplayObject::boundsIn(const Matrix& m) const { return m.transformRect(localBounds()); }

DisplayObject* DisplayObject::hitTest(const Point& local, bool forTouch) {
  if (forTouch && (!visible_ || !touchable_)) return nullptr;
  return localBounds().contains(local.x, local.y) ? this : nullptr;
}

void DisplayObject::render(cairo_t*, const Matrix&, double) const {}

void DisplayObject::removeFromParent(bool dispose) {
  if (parent_) {
    // self() makes a shared pointer that lasts for the call, so the object outlives its removal
    // from the parent's list. After the call it may be gone if nobody else holds it.
    parent_->removeChild(self(), dispose);
  } else if (dispose) {
    this->dispose();
  }
}

// Drops the listeners only; the object stays where it is in the tree.
void DisplayObject::dispose() { removeEventListeners(); }

void DisplayObject::frameListenersTouched() {
  const bool listens = hasEventListener(Event::ENTER_FRAME);
  // Only the step between no frame listener and some changes the counts; a second listener on the
  // same object adds nothing.
  if (listens == listensForFrames_) return;
  listensForFrames_ = listens;
  countFrameListeners(listens ? 1 : -1);
  frameListenersChanged();
}

// Adds n to this object and every ancestor. This keeps the rule that frameListenersBelow_ is the
// number of frame-listening objects in the subtree, the object itself included.
void DisplayObject::countFrameListeners(int64_t n) {
  for (DisplayObject* o = this; o; o = o->parent_) o->frameListenersBelow_ += n;
}

EventDispatcher* DisplayObject::bubbleParent() const { return parent_; }

// ---------------------------------------------------------------- DisplayObjectContainer

const rt::ClassInfo& DisplayObjectContainer::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<DisplayObjectContainer>(
      "starling.display.DisplayObjectContainer", &DisplayObject::cls());
  return c;
}

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children that outlive their container are off its tree.
  if (frameListenersBelow_ > (listensForFrames_ ? 1 : 0)) frameListenersChanged();
  // A child still held elsewhere would otherwise keep a pointer to a destroyed parent.
  for (auto& c : children_) c->parent_ = nullptr;
}

// Passes the count of the child's whole subtree to this container and its ancestors in one step.
// It starts from the container, so it works whether or not the child's parent pointer is set, but
// it must run exactly once for each link and each unlink.
void DisplayObjectContainer::childLinked(const DisplayObject& child, bool in) {
  if (!child.frameListenersBelow_) return;
  countFrameListeners(in ? child.frameListenersBelow_ : -child.frameListenersBelow_);
  frameListenersChanged();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
  return doAddChildAt(std::move(child), index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::doAddChildAt(std::shared_ptr<DisplayObject> child,
                                                                    int index) {
  if (!child) return child;
  if (index < 0 || index > numChildren()) throwInvalidIndex();
  if (child->parent_ == this) {
    // Adding a present child only moves it, without events. With three children addChild passes 3,
    // which is cut to 2, the last place.
    setChildIndex(child, std::min(index, numChildren() - 1));
    return child;
  }
  if (this->isDescendantOf(child.get()))
    throw rt::Error("An object cannot be added as a child to itself or one of its children", 2150,
                    "ArgumentError");
  // This sends the removal events, whose listeners may shrink this container; that is why the
  // index is cut to the number of children again below.
  child->removeFromParent();
  index = std::min(index, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  childLinked(*child, true);
  child->pictureChanged();  // the new child's place is what changed
  child->dispatchEventWith(Event::ADDED, true);
  // The stage is looked up after the ADDED event, since its listeners may have moved this
  // container. The whole subtree gets ADDED_TO_STAGE, parents first.
  if (Stage* s = stage()) {
    s->requestValidation();
    broadcast(child.get(), Event::ADDED_TO_STAGE);
  }
  return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(
    const std::shared_ptr<DisplayObject>& child, bool dispose) {
  int i = getChildIndex(child.get());
  // An object that is not a child here comes back untouched, and is not disposed even if dispose
  // is set.
  if (i < 0) return child;
  return removeChildAt(i, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
  if (index < 0 || index >= numChildren()) throwInvalidIndex();
  std::shared_ptr<DisplayObject> child = children_[size_t(index)];
  // Both events go out while the child is still linked, so REMOVED can bubble through this
  // container and listeners still find the stage.
  child->dispatchEventWith(Event::REMOVED, true);
  if (stage()) broadcast(child.get(), Event::REMOVED_FROM_STAGE);
  // The listeners may have moved it meanwhile.
  int now = getChildIndex(child.get());
  if (now >= 0) {
    // From here the child is unlinked: the area it left is noted, then the list, the counts and
    // the parent pointer are changed together. If a listener has already taken it out, none of
    // this is repeated, though a requested dispose still follows.
    childLeaving(*child);
    children_.erase(children_.begin() + now);
    childLinked(*child, false);
    child->parent_ = nullptr;
  }
  if (dispose) child->dispose();
  return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose) {
  if (end < 0 || end >= numChildren()) end = numChildren() - 1;
  // Each removal shifts the rest down, so the index stays at begin while i only counts. With five
  // children, begin 1 and end 3, three removals at 1 leave the first and the last. The test
  // against the present number stops the loop if listeners removed more.
  for (int i = begin; i <= end && begin < numChildren(); ++i) removeChildAt(begin, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  // Negative indices count from the end: -1 is the last child.
  if (index < 0) index += numChildren();
  if (index < 0 || index >= numChildren()) throwInvalidIndex();
  return children_[size_t(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
  for (const auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

// The index is the place after the move: for A, B, C, moving A to 2 gives B, C, A. No events are
// sent, as the child never leaves the container.
void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
  int old = getChildIndex(child.get());
  if (old < 0) throw rt::Error("Not a child of this container", 2025, "ArgumentError");
  if (index < 0 || index >= numChildren()) throwInvalidIndex();
  if (old == index) return;
  children_.erase(children_.begin() + old);
  children_.insert(children_.begin() + index, child);
  // A subtree without frame listeners moves none of them past another.
  if (child->frameListenersBelow_) frameListenersChanged();
  child->pictureChanged();  // it shows above or below others only where it lies
}

Rectangle DisplayObjectContainer::boundsIn(const Matrix& m) const {
  Rectangle r;
  bool any = false;
  for (const auto& c : children_) {
    Rectangle b = c->boundsIn(m * c->transformationMatrix());
    // The first child's rectangle is taken as it is, so the default rectangle does not enter the
    // union. Hidden children count here, unlike in damageBoundsIn().
    if (!any) {
      r = b;
      any = true;
    } else {
      r = r.united(b);
    }
  }
  if (!any) {
    // A container without children is a point at its own origin, so its position can still be read
    // from its bounds.
    Point p = m.apply(0, 0);
    return {p.x, p.y, 0, 0};
  }
  return r;
}

Rectangle DisplayObjectContainer::damageBoundsIn(const Matrix& m) const {
  Rectangle r = m.transformRect(localBounds());
  for (const auto& c : children_) {
    if (!c->visible()) continue;
    // A filter paints outside its object's bounds, so no rectangle is trusted to hold it and the
    // whole plane is reported.
    if (c->filter()) return everywhere();
    r = r.united(c->damageBoundsIn(m * c->transformationMatrix()));
  }
  return r;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  // Later children are drawn above earlier ones, so the search runs backwards and the first hit is
  // the topmost. With touchGroup_ set, a touch on any child counts as one on the container.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject& c = **it;
    if (!c.visible() && forTouch) continue;
    Point p = c.transformationMatrix().inverted().apply(local);
    if (DisplayObject* hit = c.hitTest(p, forTouch)) return touchGroup_ && forTouch ? this : hit;
  }
  return nullptr;
}

namespace {
// One flag for all stages: while it is on, render() updates lastDrawn_, which the damage tracking
// reads.
bool recording = false;
}  // namespace

void Stage::recordDrawn(bool on) { recording = on; }
bool Stage::recordingDrawn() { return recording; }

void DisplayObjectContainer::render(cairo_t* cr, const Matrix& m, double alpha) const {
  fl::SiblingContext siblings(cr);
  // Children wholly covered by later opaque pictures are not drawn; what they may have left on the
  // frame (outside what it shows now) is still told.
  std::optional<CoverPlan> plan;
  // A cover is a later sibling, so a single child needs no plan.
  if (children_.size() > 1) {
    double x1, y1, x2, y2;
    cairo_save(cr);
    // cairo gives the clip in user coordinates; with the identity matrix set they are device
    // coordinates, the ones m leads to.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    plan.emplace(*this, m, alpha, cairo_get_operator(cr), Rectangle{x1, y1, x2 - x1, y2 - y1});
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    const auto& c = children_[i];
    if (!c->visible()) {
      // A hidden child leaves nothing on the frame; an old rectangle kept here would be counted as
      // damage again.
      if (recording) c->lastDrawn_ = {};
      continue;
    }
    if (plan && plan->covered(i)) {
      if (recording) c->lastDrawn_ = c->damageBoundsIn(m * c->transformationMatrix());
      continue;
    }
    // A child that draws only inside a rectangle outside the clip is left out (a pixel of margin for
    // smoothing): it keeps what it left on the frame before. A filter draws around the object: such a
    // child is always drawn.
    if (!c->filter()) {
      if (auto b = c->drawnBounds(m * c->transformationMatrix());
          b && !siblings.mayShow({b->x - 1, b->y - 1, b->width + 2, b->height + 2}))
        continue;
    }
    drawChild(siblings.get(), *c, m, alpha);
    if (recording) {
      // What the child left: a container's is what its children left (each noted as it was drawn or
      // kept from before when left out) and its own content; a filtered child's spread is not told.
      const Matrix cm = m * c->transformationMatrix();
      // Follows what drawChild() does: a matrix it refuses leaves nothing.
      if (c->filter() || !fl::drawableTransform(cm)) {
        c->lastDrawn_ = c->filter() ? everywhere() : Rectangle{};
      } else if (auto* k = dynamic_cast<const DisplayObjectContainer*>(c.get())) {
        Rectangle left = cm.transformRect(k->localBounds());
        for (const auto& g : k->children_)
          if (g->visible()) left = left.united(g->lastDrawn_);
        // The children's rectangles do not know this container's clip, so they are cut to it here.
        if (auto clip = k->drawnBounds(cm)) left = left.intersection(*clip);
        c->lastDrawn_ = left;
      } else {
        c->lastDrawn_ = c->damageBoundsIn(cm);
      }
    }
    cairo_status_t status = siblings.settle();
    if (status == CAIRO_STATUS_SUCCESS) continue;
    // One line for the first object cairo refuses; later refusals are the same fault again.
    static std::atomic<bool> told{false};
    // The exchange lets one caller only write the line, whichever container or thread meets the
    // first refusal.
    if (!told.exchange(true))
      log("drawing: cairo refused " + c->classInfo().name() +
          (c->name().empty() ? "" : " \"" + c->name() + "\"") + " (" + cairo_status_to_string(status) +
          "); the rest of the frame is drawn without it");
  }
}

namespace {

// False leaves op unset and means that the object keeps its parent's operator, as for "auto". The
// names here are repeated in paintsOver() in CoverPlan.cpp: a mode added only here would be taken
// there as keeping the parent's OVER, and children it does not hide could be left undrawn.
bool blendOperator(const std::string& mode, cairo_operator_t& op) {
  static const std::pair<const char*, cairo_operator_t> table[] = {
      {"normal", CAIRO_OPERATOR_OVER},     {"none", CAIRO_OPERATOR_SOURCE},
      {"add", CAIRO_OPERATOR_ADD},         {"multiply", CAIRO_OPERATOR_MULTIPLY},
      {"screen", CAIRO_OPERATOR_SCREEN},   {"erase", CAIRO_OPERATOR_DEST_OUT},
      {"below", CAIRO_OPERATOR_DEST_OVER},
  };
  for (const auto& [name, o] : table)
    if (mode == name) {
      op = o;
      return true;
    }
  return false;
}

// The object drawn alone into a surface of the device area it covers plus the blur margin, filtered,
// then painted with the current operator.
void drawFiltered(cairo_t* cr, const DisplayObject& obj, const Matrix& m, double alpha) {
  // The drawing into the object's own surface leaves nothing on the frame.
  struct Pause {
    // Read before the constructor's body turns recording off, and put back on every way out, the
    // early returns included.
    bool was = Stage::recordingDrawn();
    Pause() { Stage::recordDrawn(false); }
    ~Pause() { Stage::recordDrawn(was); }
  } pause;
  const BlurFilter& f = *obj.filter();
  // One scale for both directions, the square root of the area's growth: scaling by 2 and 8 gives
  // 4, so a blurX of 3 becomes a radius of 12 pixels.
  double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  int rx = int(std::lround(std::max(0.0, f.blurX) * scale)),
      ry = int(std::lround(std::max(0.0, f.blurY) * scale));
  rx = std::min(rx, 256), ry = std::min(ry, 256);
  Rectangle b = obj.boundsIn(m);
  if (b.isEmpty()) return;
  double cx1, cy1, cx2, cy2;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_restore(cr);
  // Room for the blur on each side: radii 5 and 3 give 11 pixels.
  int pad = std::max(rx, ry) * 2 + 1;
  // The origin is rounded down to a whole pixel, and the extra pixel of size makes up for that
  // shift. With x 10.4, width 20.3 and pad 11 the area runs from -1 to 43, past the padded right
  // edge at 41.7.
  Rectangle area{std::floor(b.x) - pad, std::floor(b.y) - pad, std::ceil(b.width) + 2.0 * pad + 1,
                 std::ceil(b.height) + 2.0 * pad + 1};
  double ox = f.offsetX * scale, oy = f.offsetY * scale;
  // The clip is widened by the margin and the shadow's offset on both sides, because pixels
  // outside the clip can be blurred or shifted into it.
  Rectangle visible{cx1 - pad - std::fabs(ox), cy1 - pad - std::fabs(oy),
                    cx2 - cx1 + 2.0 * pad + 2 * std::fabs(ox), cy2 - cy1 + 2.0 * pad + 2 * std::fabs(oy)};
  area = area.intersection(visible);
  // Too large an area is not drawn at all, rather than drawn in part.
  if (area.isEmpty() || area.width > 8192 || area.height > 8192) return;
  int w = int(area.width), h = int(area.height);
  cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sub = cairo_create(plain);
  // Drawn at full alpha, with the area's corner moved to (0, 0); the real alpha is applied once,
  // when the finished layers are painted.
  obj.render(sub, Matrix::translation(-area.x, -area.y) * m, 1.0);
  cairo_destroy(sub);
  // Finishes cairo's pending drawing before the pixels are read directly; the mark_dirty call
  // below tells cairo of the direct writes in turn.
  cairo_surface_flush(plain);
  cairo_surface_t* blurred = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  int stride = cairo_image_surface_get_stride(plain);
  unsigned char* src = cairo_image_surface_get_data(plain);
  unsigned char* dst = cairo_image_surface_get_data(blurred);
  // The filter works on a copy, since the modes with two layers still need the plain picture.
  // Format and width are the same, so one stride fits both surfaces.
  std::copy(src, src + size_t(stride) * size_t(h), dst);
  fl::PixelBuffer px{dst, w, h, stride};
  f.transformPixels(px);
  if (f.uniform) {
    double ua = std::clamp(f.uniformAlpha, 0.0, 1.0);
    uint32_t cr8 = (f.uniformColor >> 16) & 0xFF, cg8 = (f.uniformColor >> 8) & 0xFF,
             cb8 = f.uniformColor & 0xFF;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(dst + y * stride);
      for (int x = 0; x < w; ++x) {
        // Keeps only the shape's alpha and gives it one colour, premultiplied as the surface
        // requires. Alpha 128 at uniformAlpha 0.5 gives 64; with colour 0xFF8000 the channels
        // become 64, 32 and 0.
        double a = double(row[x] >> 24) * ua;
        auto ch = [&](uint32_t c) { return fl::roundHalfUp(c * a / 255.0); };
        row[x] = (fl::roundHalfUp(a) << 24) | (ch(cr8) << 16) | (ch(cg8) << 8) | ch(cb8);
      }
    }
  }
  // Comes after the recolouring, so the blur softens the edges of the coloured shape too.
  fl::blurPixels(px, rx, ry);
  cairo_surface_mark_dirty(blurred);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Each layer paints only over its own rectangle: an operator that clears what it does not cover
  // ("none") must not clear the rest of the frame.
  auto paint = [&](cairo_t* to, cairo_surface_t* s, double dx, double dy, double a) {
    cairo_save(to);
    cairo_rectangle(to, area.x + dx, area.y + dy, w, h);
    cairo_clip(to);
    cairo_set_source_surface(to, s, area.x + dx, area.y + dy);
    fl::FrameRecord::paint(to, a);
    cairo_paint_with_alpha(to, a);
    cairo_restore(to);
  };
  if (f.mode == BlurFilter::MODE_BELOW || f.mode == BlurFilter::MODE_ABOVE) {
    // The layer painted first lies beneath: the blurred one for MODE_BELOW, the plain one for
    // MODE_ABOVE. Only the blurred layer is shifted by the offset.
    cairo_surface_t* first = f.mode == BlurFilter::MODE_BELOW ? blurred : plain;
    cairo_surface_t* second = first == blurred ? plain : blurred;
    double fx = first == blurred ? ox : 0, fy = first == blurred ? oy : 0;
    double sx = second == blurred ? ox : 0, sy = second == blurred ? oy : 0;
    // SOURCE replaces what is there, so the second layer would wipe out the first wherever it is
    // transparent. The new context below starts with OVER and joins them properly.
    if (cairo_get_operator(cr) == CAIRO_OPERATOR_SOURCE) {
      // The two layers are one output: laid together first, then put in place as one.
      Rectangle out = Rectangle{area.x + fx, area.y + fy, double(w), double(h)}.united(
          {area.x + sx, area.y + sy, double(w), double(h)});
      cairo_surface_t* both = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(out.width)),
                                                         int(std::ceil(out.height)));
      cairo_t* lay = cairo_create(both);
      cairo_translate(lay, -out.x, -out.y);
      paint(lay, first, fx, fy, 1.0);
      paint(lay, second, sx, sy, 1.0);
      cairo_destroy(lay);
      cairo_rectangle(cr, out.x, out.y, out.width, out.height);
      cairo_clip(cr);
      cairo_set_source_surface(cr, both, out.x, out.y);
      fl::FrameRecord::paint(cr, alpha);
      cairo_paint_with_alpha(cr, alpha);
      cairo_surface_destroy(both);
    } else {
      paint(cr, first, fx, fy, alpha);
      paint(cr, second, sx, sy, alpha);
    }
  } else {
    paint(cr, blurred, ox, oy, alpha);
  }
  cairo_restore(cr);
  cairo_surface_destroy(blurred);
  cairo_surface_destroy(plain);
}

}  // namespace

// The operator is set inside a save and restore, so it reaches the child and its descendants but
// not the next sibling. A mode outside the table leaves cairo's operator alone, which is how the
// parent's is inherited.
void DisplayObjectContainer::drawChild(cairo_t* cr, const DisplayObject& c, const Matrix& m, double alpha) {
  if (!c.visible()) return;
  double a = alpha * c.alpha();
  if (a <= 0) return;
  Matrix cm = m * c.transformationMatrix();
  // A child squeezed flat (a scale of 0, equal skews of 45 degrees) covers nothing, and cairo would
  // refuse its matrix.
  if (!fl::drawableTransform(cm)) return;
  cairo_operator_t op;
  bool blended = blendOperator(c.blendMode(), op);
  if (blended) {
    cairo_save(cr);
    cairo_set_operator(cr, op);
  }
  if (c.filter()) {
    drawFiltered(cr, c, cm, a);
  } else {
    c.render(cr, cm, a);
  }
  if (blended) cairo_restore(cr);
}

void DisplayObjectContainer::childLeaving(const DisplayObject& child) {
  DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  // Runs on the container, not the child, so it works while this container is still in its tree.
  // The child's last rectangle must be handed over now, as takeDamage() skips objects that have
  // left the stage.
  if (top->isStage_) static_cast<Stage*>(top)->noteLeft(child);
}

// Empties the container without events or disposal. The areas and counts are settled first; the
// swap then takes the children out of the list before any of them can be destroyed, and frees the
// list's storage.
void DisplayObjectContainer::clearChild() {
  for (auto& c : children_) childLeaving(*c);
  for (auto& c : children_) childLinked(*c, false);
  for (auto& c : children_) c->parent_ = nullptr;
  std::vector<std::shared_ptr<DisplayObject>>().swap(children_);
}

// Links the child at the end without events or a validation request. A child that is already here
// is taken out first and so moves to the top.
void DisplayObjectContainer::addQuickChild(const std::shared_ptr<DisplayObject>& child) {
  if (!child) return;
  if (child->parent_) child->parent_->removeQuickChild(child.get());
  children_.push_back(child);
  child->parent_ = this;
  childLinked(*child, true);
  child->pictureChanged();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addQuickChildAt(
    const std::shared_ptr<DisplayObject>& child, int index) {
  if (index < 0 || index > numChildren()) throwInvalidIndex();
  if (!child) return child;
  if (this->isDescendantOf(child.get()))
    throw rt::Error("An object cannot be added as a child to itself or one of its children", 2150,
                    "ArgumentError");
  if (child->parent_) child->parent_->removeQuickChild(child.get());
  // The child may have come from this very container: with three children and index 3, its removal
  // leaves two, and the index is cut to 2.
  index = std::min(index, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  childLinked(*child, true);
  child->pictureChanged();
  return child;
}

void DisplayObjectContainer::removeQuickChild(const DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) return;
  childLeaving(*children_[size_t(i)]);
  childLinked(*children_[size_t(i)], false);
  // The parent pointer is cleared before the erase, which may drop the last reference and destroy
  // the child.
  children_[size_t(i)]->parent_ = nullptr;
  children_.erase(children_.begin() + i);
}

void DisplayObjectContainer::dispose() {
  // A snapshot: a child's dispose may change the list.
  auto kids = children_;
  // Children are disposed before the container's own listeners go. They stay in the list;
  // dispose() itself unlinks nothing.
  for (const auto& c : kids) c->dispose();
  DisplayObject::dispose();
}

// ---------------------------------------------------------------- Sprite, Stage

const rt::ClassInfo& Sprite::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Sprite>("starling.display.Sprite", &DisplayObjectContainer::cls());
  return c;
}

void Sprite::setClipRect(std::optional<Rectangle> r) {
  if (r == clipRect_) return;
  clipRect_ = r;
  // Listing the sprite is enough: takeDamage() joins what it last left with its bounds under the
  // new clip, so both old and new edges are redrawn.
  pictureChanged();
}

DisplayObject* Sprite::hitTest(const Point& local, bool forTouch) {
  // The clip is in the sprite's own coordinates, and what it cuts off cannot be hit, for touches
  // or otherwise.
  if (clipRect_ && !clipRect_->contains(local.x, local.y)) return nullptr;
  return DisplayObjectContainer::hitTest(local, forTouch);
}

// The four corners are mapped one by one, so a turned rectangle clips to its true shape. The
// context is left with the identity matrix and a narrower clip, so callers wrap this in a save and
// restore.
void clipToRect(cairo_t* cr, const Matrix& m, const Rectangle& r) {
  const Point a = m.apply(r.x, r.y), b = m.apply(r.x + r.width, r.y), c = m.apply(r.x + r.width, r.y + r.height),
              d = m.apply(r.x, r.y + r.height);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_line_to(cr, c.x, c.y);
  cairo_line_to(cr, d.x, d.y);
  cairo_close_path(cr);
  cairo_clip(cr);
}

void Sprite::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (!clipRect_) {
    DisplayObjectContainer::render(cr, m, alpha);
    return;
  }
  cairo_save(cr);
  clipToRect(cr, m, *clipRect_);
  DisplayObjectContainer::render(cr, m, alpha);
  cairo_restore(cr);
}

Rectangle Sprite::damageBoundsIn(const Matrix& m) const {
  Rectangle all = DisplayObjectContainer::damageBoundsIn(m);
  // The clip also bounds a filtered child that reported the whole plane. For a turned clip this is
  // the upright box around it, which may be larger than the clip but never smaller.
  return clipRect_ ? all.intersection(m.transformRect(*clipRect_)) : all;
}

std::optional<Rectangle> Sprite::drawnBounds(const Matrix& m) const {
  // No value means no known limit, and render() then never leaves the sprite out for lying outside
  // the clip.
  if (!clipRect_) return std::nullopt;
  return m.transformRect(*clipRect_);
}

Rectangle Sprite::boundsIn(const Matrix& m) const {
  Rectangle all = DisplayObjectContainer::boundsIn(m);
  return clipRect_ ? all.intersection(m.transformRect(*clipRect_)) : all;
}

Stage::Stage(int width, int height, uint32_t color)
    : stageWidth_(width), stageHeight_(height), color_(color & 0xFFFFFF) {
  // The walks to the top test this flag and then cast to Stage without a check, so nothing but a
  // Stage may set it.
  isStage_ = true;
}

const rt::ClassInfo& Stage::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Stage>("starling.display.Stage", &DisplayObjectContainer::cls())
          .prop("stageWidth", &Stage::stageWidth, &Stage::setStageWidth)
          .prop("stageHeight", &Stage::stageHeight, &Stage::setStageHeight)
          .prop("color", &Stage::color, &Stage::setColor);
  return c;
}

DisplayObject* Stage::hitTest(const Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  // The right and bottom edges are outside: on a stage 800 wide, x 799.5 is inside and 800 is not.
  // Within the area a miss on every child falls back to the stage itself.
  if (local.x < 0 || local.y < 0 || local.x >= stageWidth_ || local.y >= stageHeight_) return nullptr;
  DisplayObject* hit = DisplayObjectContainer::hitTest(local, forTouch);
  return hit ? hit : this;
}

// The objects of a subtree that listen for frames, parents first (listed before any event is sent);
// subtrees where nothing may listen are passed over.
void DisplayObjectContainer::collectFrameListeners(DisplayObject* o, std::vector<std::shared_ptr<DisplayObject>>& out) {
  if (!o->frameListenersBelow_) return;
  if (o->listensForFrames_ && o->hasEventListener(Event::ENTER_FRAME)) out.push_back(o->self());
  // When the count is made up by this object alone, nothing below listens and the children need no
  // visit.
  if (o->frameListenersBelow_ == (o->listensForFrames_ ? 1 : 0)) return;
  if (auto* kids = o->childList())
    for (const auto& k : *kids) collectFrameListeners(k.get(), out);
}

void Stage::broadcastEnterFrame(double passedSeconds) {
  // The list is walked for again only when a tree or a frame listener changed since it was made: a tree
  // at rest is not searched every frame.
  if (frameListenersAt_ != frameListenersGeneration()) {
    std::vector<std::shared_ptr<DisplayObject>> all;
    collectFrameListeners(this, all);
    // Kept from frame to frame, but as weak references, so the list does not hold removed objects
    // alive.
    frameListening_.assign(all.begin(), all.end());
    frameListenersAt_ = frameListenersGeneration();
  }
  // Held for the whole broadcast, as a list made now would be: a listener may take others off the tree.
  std::vector<std::shared_ptr<DisplayObject>> all;
  all.reserve(frameListening_.size());
  for (const auto& w : frameListening_)
    if (auto d = w.lock()) all.push_back(std::move(d));
  for (const auto& d : all) {
    // An earlier listener may have removed this one's listeners. An object merely taken off the
    // tree during the broadcast still gets its event.
    if (!d->hasEventListener(Event::ENTER_FRAME)) continue;
    Event e(Event::ENTER_FRAME, false, passedSeconds);
    d->dispatchEvent(e);
  }
}

void Stage::listChanged(DisplayObject& o) {
  // The stamp lists an object once between two calls of takeDamage(), however often it changes;
  // that method raises the count, which makes every old stamp stale at once.
  if (o.listedAt_ == changeCount_ || changedTooMuch_) return;
  o.listedAt_ = changeCount_;
  // Past this many the whole frame costs less than their bounds.
  if (changed_.size() >= 4096) {
    changedTooMuch_ = true;
    changed_.clear();
    return;
  }
  auto held = o.weak_from_this().lock();
  if (!held) {
    changedTooMuch_ = true;  // an object being made or going: its place is not told
    return;
  }
  changed_.push_back(std::static_pointer_cast<DisplayObject>(held));
}

void Stage::noteLeft(const DisplayObject& o) {
  changeMark_ = true;
  // Gathers the areas of departed objects until takeDamage() collects them.
  left_ = left_.united(o.lastDrawn_);
}

// No value means that the whole frame must be drawn again; an empty rectangle means that nothing
// changed visibly. All the gathered state is reset before the first return, so each call starts a
// new round.
std::optional<Rectangle> Stage::takeDamage(const Matrix& toDevice) {
  auto listed = std::move(changed_);
  changed_.clear();
  ++changeCount_;
  Rectangle damage = std::exchange(left_, Rectangle{});
  const bool tooMuch = std::exchange(changedTooMuch_, false);
  if (tooMuch) return std::nullopt;
  for (const auto& w : listed) {
    auto o = w.lock();
    // Gone from this stage: the container it left is listed and holds its old place.
    if (!o || o->stage() != this) continue;
    if (o.get() == this) return std::nullopt;
    // A change under a filter spreads by the filter's reach; a hidden object shows nowhere now.
    bool shown = true;
    // The walk starts at the object itself, so its own filter and visibility count as well as its
    // ancestors'.
    for (const DisplayObject* a = o.get(); a; a = a->parent()) {
      if (a->filter()) return std::nullopt;
      shown = shown && a->visible();
    }
    // The old place is added even for a hidden object, which must be wiped from the frame. One
    // drawn at (0, 0, 10, 10) and moved to x 50 gives (0, 0, 60, 10).
    damage = damage.united(o->lastDrawn_);
    // The matrix up to the stage leaves out the stage's own, so toDevice has to lead from the
    // stage's coordinates to the device.
    if (shown) damage = damage.united(o->damageBoundsIn(toDevice * o->getTransformationMatrix(this)));
  }
  return damage;
}

void Stage::validateTree() {
  if (!validationDue_) return;
  // Cleared before the work, so a request made by a validate() call is kept for the next round.
  validationDue_ = false;
  std::vector<std::shared_ptr<DisplayObject>> all;
  collect(this, all);
  for (const auto& d : all)
    if (d->stage() == this) d->validate();  // still on this stage
}

}  // namespace gpu
