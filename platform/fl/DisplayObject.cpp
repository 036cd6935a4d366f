/*
 * Keeps the display tree: where objects lie, how large they are, which points they cover, and how
 * children are added, removed and reordered. Position, scale and skew are stored as separate
 * numbers, and matrix() rebuilds the transform from them when matrixDirty_ is set. Bounds and hit
 * tests walk down through childList(); stage coordinates come from walking up the parent pointers.
 * Adding and removing run event handlers that may change the tree themselves, so parent, stage and
 * index are checked again after a dispatch.
 */
#include "fl/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fl/Filters.h"
#include "fl/Frames.h"
#include "fl/Stage.h"
#include "rt/Error.h"

namespace fl {

namespace {

// Radians per degree: callers speak degrees, while the skews are stored in radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// filters() hands out copies, so editing an entry of this array changes nothing until the array is
// assigned back.
rt::Value filtersToValue(const DisplayObject& o) {
  rt::Value list = rt::Value::array();
  for (const auto& f : o.filters()) list.push(rt::Value(std::static_pointer_cast<rt::Object>(f)));
  return list;
}

// Items that are not filters are skipped, so an array without a single filter clears the list.
void filtersFromValue(DisplayObject& o, const rt::Value& v) {
  std::vector<std::shared_ptr<BitmapFilter>> out;
  for (const auto& item : v.items())
    if (auto f = item.as<BitmapFilter>()) out.push_back(std::move(f));
  o.setFilters(std::move(out));
}

// Collects the subtree (this object first, then children depth first).
void collect(const std::shared_ptr<DisplayObject>& o, std::vector<std::shared_ptr<DisplayObject>>& out) {
  // The list holds a reference to each object, which keeps them alive while event handlers take
  // the tree apart.
  out.push_back(o);
  if (auto list = o->childList())
    for (const auto& c : *list) collect(c, out);
}

}  // namespace

// ---------------------------------------------------------------- DisplayObject

const rt::ClassInfo& DisplayObject::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<DisplayObject>("flash.display.DisplayObject", &rt::EventDispatcher::cls())
          .prop("x", &DisplayObject::x, &DisplayObject::setX)
          .prop("y", &DisplayObject::y, &DisplayObject::setY)
          .prop("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
          .prop("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
          .prop("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
          .prop("width", &DisplayObject::width, &DisplayObject::setWidth)
          .prop("height", &DisplayObject::height, &DisplayObject::setHeight)
          .prop("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
          .prop("visible", &DisplayObject::visible, &DisplayObject::setVisible)
          .prop("name", &DisplayObject::name, &DisplayObject::setName)
          .prop("mouseX", &DisplayObject::mouseX, nullptr)
          .prop("mouseY", &DisplayObject::mouseY, nullptr)
          .raw("filters", rt::Property{[](const rt::Object& o) {
                                         return filtersToValue(static_cast<const DisplayObject&>(o));
                                       },
                                       [](rt::Object& o, const rt::Value& v) {
                                         filtersFromValue(static_cast<DisplayObject&>(o), v);
                                       }})
          .raw("mask", rt::Property{[](const rt::Object& o) {
                                      return rt::Value(static_cast<const DisplayObject&>(o).mask());
                                    },
                                    [](rt::Object& o, const rt::Value& v) {
                                      static_cast<DisplayObject&>(o).setMask(v.as<DisplayObject>());
                                    }})
          .raw("parent", rt::Property{[](const rt::Object& o) -> rt::Value {
                                        auto* p = static_cast<const DisplayObject&>(o).parent();
                                        if (!p) return rt::Value(nullptr);
                                        // The parent is a plain pointer; locking its weak
                                        // reference gives null, not an exception, when no
                                        // shared_ptr owns the parent.
                                        return rt::Value(p->weak_from_this().lock());
                                      },
                                      nullptr});
  return c;
}

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
  // The frame list was given a plain pointer to this object, so the entry has to go before the
  // object does.
  if (frameListener_) frames::removeListener(this);
  // The mask may outlive this object; without this step its isMask() would stay true.
  if (mask_) mask_->maskUsers_--;
}

// Only marks the matrix as stale, so several setters in a row cost one rebuild, at the next
// matrix() call. The other position and scale setters work the same way.
void DisplayObject::setX(double v) {
  if (v == x_) return;
  x_ = v;
  matrixDirty_ = true;
  pictureChanged();
}
void DisplayObject::setY(double v) {
  if (v == y_) return;
  y_ = v;
  matrixDirty_ = true;
  pictureChanged();
}
// The scale is stored apart from the skew, so scaling to 0 and back loses no rotation.
void DisplayObject::setScaleX(double v) {
  if (v == scaleX_) return;
  scaleX_ = v;
  matrixDirty_ = true;
  pictureChanged();
}
void DisplayObject::setScaleY(double v) {
  if (v == scaleY_) return;
  scaleY_ = v;
  matrixDirty_ = true;
  pictureChanged();
}

// The stored skew can grow past a full turn; the remainder brings it back, so 270 reads as -90. A
// half turn can come out as -180 and is then reported as 180, giving it a single answer.
double DisplayObject::rotation() const {
  double r = std::remainder(skewY_ / kDeg, 360.0);
  return r == -180.0 ? 180.0 : r;
}

void DisplayObject::setRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  // Both skews turn by the same amount, which keeps the slant between them: with skews of 10 (x)
  // and 30 (y) degrees, a rotation of 50 adds 20 to each and leaves 30 and 50.
  double delta = degrees * kDeg - skewY_;
  if (delta == 0) return;
  skewX_ += delta;
  skewY_ += delta;
  matrixDirty_ = true;
  pictureChanged();
}

void DisplayObject::setSkew(double skewXDegrees, double skewYDegrees) {
  if (skewX_ == skewXDegrees * kDeg && skewY_ == skewYDegrees * kDeg) return;
  skewX_ = skewXDegrees * kDeg;
  skewY_ = skewYDegrees * kDeg;
  matrixDirty_ = true;
  pictureChanged();
}

// Const because it only refreshes the mutable cache. Without skew the sines and cosines are not
// needed. With scales of 2 and 1 and both skews at 90 degrees, a and d are about 0, b is 2 and c
// is -1.
void DisplayObject::updateMatrix() const {
  if (skewX_ == 0 && skewY_ == 0) {
    matrix_ = {scaleX_, 0, 0, scaleY_, x_, y_};
  } else {
    matrix_ = {scaleX_ * std::cos(skewY_),
               scaleX_ * std::sin(skewY_),
               -scaleY_ * std::sin(skewX_),
               scaleY_ * std::cos(skewX_),
               x_,
               y_};
  }
  matrixDirty_ = false;
}

const Matrix& DisplayObject::matrix() const {
  if (matrixDirty_) updateMatrix();
  return matrix_;
}

// Splits the matrix back into the separate numbers and writes the fields directly, so overrides of
// setX() and the like are not called. The scales are lengths and never negative; a mirror goes
// into the skew instead: a = -1, d = 1 gives scaleX 1 and a y skew of 180 degrees. The matrix is
// kept as given, free of rounding until another setter marks it stale.
void DisplayObject::setMatrix(const Matrix& m) {
  if (m == matrix()) return;
  pictureChanged();
  x_ = m.tx;
  y_ = m.ty;
  scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
  scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
  skewY_ = std::atan2(m.b, m.a);
  skewX_ = std::atan2(-m.c, m.d);
  matrix_ = m;
  matrixDirty_ = false;
}

double DisplayObject::width() const { return boundsIn(matrix()).width; }
double DisplayObject::height() const { return boundsIn(matrix()).height; }

void DisplayObject::setWidth(double w) {
  // Measured without the object's own matrix, so the present scale does not matter: content 50
  // wide set to 100 gets scaleX 2. With no width there is nothing to divide by, and the scale
  // stays.
  double w0 = boundsIn(Matrix()).width;
  if (w0 <= 0 || !std::isfinite(w)) return;
  setScaleX(w / w0);
}

void DisplayObject::setHeight(double h) {
  double h0 = boundsIn(Matrix()).height;
  if (h0 <= 0 || !std::isfinite(h)) return;
  setScaleY(h / h0);
}

std::vector<std::shared_ptr<BitmapFilter>> DisplayObject::filters() const { return cloneFilters(filters_); }

void DisplayObject::setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& f) {
  // Only empty to empty counts as no change; any other assignment replaces the copies and marks
  // the picture.
  if (filters_.empty() && f.empty()) return;
  filters_ = cloneFilters(f);
  pictureChanged();
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
  if (m == mask_) return;
  pictureChanged();
  // A count rather than a flag, since one object may mask several others. The old mask is released
  // from it before the pointer is overwritten.
  if (mask_) mask_->maskUsers_--;
  mask_ = std::move(m);
  if (mask_) mask_->maskUsers_++;
}

namespace {

// The content of an object with a scroll rectangle is drawn shifted back by the rectangle's corner.
Matrix scrolled(const DisplayObject& o) {
  const auto& sr = o.scrollRect();
  return sr ? Matrix::translation(-sr->x, -sr->y) : Matrix();
}

}  // namespace

// The rightmost factor applies first: the object's own matrix, then for each ancestor its scroll
// shift and its matrix.
Matrix DisplayObject::frameMatrix() const {
  Matrix m = matrix();
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->matrix() * scrolled(*p) * m;
  return m;
}

Matrix DisplayObject::concatenatedMatrix() const { return frameMatrix() * scrolled(*this); }

Point DisplayObject::localToGlobal(const Point& p) const { return concatenatedMatrix().apply(p); }
Point DisplayObject::globalToLocal(const Point& p) const { return concatenatedMatrix().inverted().apply(p); }

Rectangle DisplayObject::boundsIn(const Matrix& m) const {
  // Under a scroll rectangle the viewport alone counts, at the frame's origin: a rectangle at (30,
  // 0) of 100 x 50 gives a 100 x 50 box, however far the children reach.
  if (scrollRect_) return m.transformRect({0, 0, scrollRect_->width, scrollRect_->height});
  // The whole matrix is passed down to each child, so a child's box is taken once, in the target's
  // coordinates; boxing boxes again would enlarge them under rotation. Invisible children count
  // too.
  Rectangle r = m.transformRect(ownBounds());
  if (auto kids = childList())
    for (const auto& c : *kids) r = r.united(c->boundsIn(m * c->matrix()));
  return r;
}

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
  if (!target || target == this) return boundsIn(Matrix());
  // From the object's frame to the stage, then back into target. The frame matrix is used because
  // boundsIn() deals with this object's own scroll rectangle.
  Matrix m = target->concatenatedMatrix().inverted() * frameMatrix();
  return boundsIn(m);
}

// The point comes in the object's frame. The scroll step turns it into content coordinates, which
// the tests after it expect: with a rectangle at (10, 0), point (5, 5) becomes (15, 5). The right
// and bottom edges lie outside.
bool DisplayObject::hitShape(double x, double y) const {
  if (!visible_) return false;
  if (scrollRect_) {
    if (x < 0 || y < 0 || x >= scrollRect_->width || y >= scrollRect_->height) return false;
    x += scrollRect_->x;
    y += scrollRect_->y;
  }
  if (mask_) {
    // The mask has its own place in the tree, so the point reaches it by way of stage coordinates.
    Point g = concatenatedMatrix().apply(x, y);
    Point ml = mask_->globalToLocal(g);
    if (!mask_->hitShape(ml.x, ml.y)) return false;
  }
  if (hitOwn(x, y)) return true;
  if (auto kids = childList()) {
    for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
      const auto& c = *it;
      if (c->isMask() || c->matrix().determinant() == 0) continue;  // scaled to nothing: covers no point
      // Undoes the child's placement: for a child at x = 100 with scale 2, x = 120 becomes 10.
      Point l = c->matrix().inverted().apply(x, y);
      if (c->hitShape(l.x, l.y)) return true;
    }
  }
  return false;
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
  if (shapeFlag) {
    // Leaves out the object's own scroll offset, because hitShape() adds it; the concatenated
    // matrix would count it twice.
    Point l = frameMatrix().inverted().apply(x, y);
    return hitShape(l.x, l.y);
  }
  // The bounding box in stage coordinates: a rotated object answers true in the corners of its box.
  Rectangle b = boundsIn(frameMatrix());
  return x >= b.x && x <= b.right() && y >= b.y && y <= b.bottom();
}

double DisplayObject::mouseX() const {
  // An object off the stage reads the mouse of the main stage.
  Stage* s = stage_ ? stage_ : Stage::main().get();
  return globalToLocal({s->mouseX(), s->mouseY()}).x;
}

double DisplayObject::mouseY() const {
  Stage* s = stage_ ? stage_ : Stage::main().get();
  return globalToLocal({s->mouseX(), s->mouseY()}).y;
}

rt::EventDispatcher* DisplayObject::propagationParent() const { return parent_; }

void DisplayObject::addEventListener(const std::string& type, rt::EventListener listener, bool useCapture,
                                     int priority, bool useWeakReference) {
  rt::EventDispatcher::addEventListener(type, std::move(listener), useCapture, priority, useWeakReference);
  // The flag keeps the object in the frame list once, however many enterFrame listeners it has.
  if (!frameListener_ && type == rt::Event::ENTER_FRAME) {
    frameListener_ = true;
    frames::addListener(this);
  }
}

void DisplayObject::removeEventListener(const std::string& type, const rt::EventListener& listener,
                                        bool useCapture) {
  rt::EventDispatcher::removeEventListener(type, listener, useCapture);
  // Asked after the base class has removed the listener, so the object leaves the frame list with
  // its last enterFrame listener.
  if (frameListener_ && type == rt::Event::ENTER_FRAME && !hasEventListener(type)) {
    frameListener_ = false;
    frames::removeListener(this);
  }
}

// ---------------------------------------------------------------- InteractiveObject

const rt::ClassInfo& InteractiveObject::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<InteractiveObject>("flash.display.InteractiveObject", &DisplayObject::cls())
          .prop("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
          .prop("doubleClickEnabled", &InteractiveObject::doubleClickEnabled,
                &InteractiveObject::setDoubleClickEnabled);
  return c;
}

// ---------------------------------------------------------------- DisplayObjectContainer

const rt::ClassInfo& DisplayObjectContainer::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<DisplayObjectContainer>(
                                     "flash.display.DisplayObjectContainer", &InteractiveObject::cls())
                                     .prop("mouseChildren", &DisplayObjectContainer::mouseChildren,
                                           &DisplayObjectContainer::setMouseChildren)
                                     .prop("numChildren", &DisplayObjectContainer::numChildren, nullptr);
  return c;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  int index = numChildren();
  // A child already here does not raise the count, so its top index is one lower: with three
  // children, 2 for one of them and 3 for a newcomer.
  if (child && child->parent_ == this) index--;
  return doAddChildAt(std::move(child), index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
  return doAddChildAt(std::move(child), index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::doAddChildAt(std::shared_ptr<DisplayObject> child,
                                                                    int index) {
  if (!child) rt::throwNullParameter("child");
  // A loop in the tree would make every walk up the parents endless.
  for (const DisplayObject* p = this; p; p = p->parent_)
    if (p == child.get()) rt::throwAddedToItself();
  // Already a child: only the order changes, no events are sent, and the index must be an existing
  // one. A new child may also go at numChildren(), the end.
  if (child->parent_ == this) {
    if (index < 0 || index >= numChildren()) rt::throwIndexOutOfBounds();
    setChildIndex(child, index);
    return child;
  }
  if (index < 0 || index > numChildren()) rt::throwIndexOutOfBounds();
  if (DisplayObjectContainer* old = child->parent_) {
    int at = old->getChildIndex(child.get());
    if (at >= 0) old->doRemoveChildAt(at);
    // Handlers run by the removal may have shrunk this container, and an index past the end would
    // break the insert.
    index = std::min(index, numChildren());
  }
  auto self = weak_from_this().lock();  // handlers may drop the last outside reference
  children_.insert(children_.begin() + index, child);
  // Linked before the event is sent, so handlers find the child in place and the event can bubble
  // through this container.
  child->parent_ = this;
  pictureChanged();
  rt::Event added(rt::Event::ADDED, true);
  child->dispatchEvent(added);
  // A handler of the event may have moved the child away or already brought it onto the stage;
  // then there is nothing left to announce.
  if (stage_ && child->parent_ == this && !child->stage_) {
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    collect(child, subtree);
    // The whole subtree gets its stage before the first event, so a parent's handler already sees
    // its descendants on the stage.
    for (auto& o : subtree) o->stage_ = stage_;
    for (auto& o : subtree) {
      // An earlier handler may have taken this object off again.
      if (o->stage_ != stage_) continue;
      rt::Event e(rt::Event::ADDED_TO_STAGE);
      o->dispatchEvent(e);
    }
  }
  return child;
}

DisplayObjectContainer::~DisplayObjectContainer() {
  const bool isStage = stage_ == this;
  for (auto& c : children_) {
    if (c->parent_ == this) c->parent_ = nullptr;
    if (isStage) {
      std::vector<std::shared_ptr<DisplayObject>> subtree;
      collect(c, subtree);
      // Descendants at any depth hold the stage pointer, not just direct children; those that
      // belong to another stage keep theirs.
      for (auto& o : subtree)
        if (o->stage_ == this) o->stage_ = nullptr;
    }
  }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(std::shared_ptr<DisplayObject> child) {
  // Null takes the same path as a stranger: index -1 and the not-a-child error.
  int index = child ? getChildIndex(child.get()) : -1;
  if (index < 0) rt::throwNotAChild();
  return doRemoveChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  return doRemoveChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::doRemoveChildAt(int index) {
  if (index < 0 || index >= numChildren()) rt::throwIndexOutOfBounds();
  auto self = weak_from_this().lock();  // null while a constructor builds its children
  std::shared_ptr<DisplayObject> child = children_[static_cast<size_t>(index)];
  rt::Event removed(rt::Event::REMOVED, true);
  // Both events go out while the child is still linked, so they can bubble and handlers can still
  // read its parent and stage.
  child->dispatchEvent(removed);
  if (child->stage_) {
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    collect(child, subtree);
    for (auto& o : subtree) {
      if (!o->stage_) continue;
      rt::Event e(rt::Event::REMOVED_FROM_STAGE);
      o->dispatchEvent(e);
    }
  }
  // Handlers may have moved the child already.
  if (child->parent_ == this) {
    // Looked up again because handlers may have reordered the children.
    int at = getChildIndex(child.get());
    if (at >= 0) children_.erase(children_.begin() + at);
    pictureChanged();
    child->parent_ = nullptr;
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    // Collected afresh, since handlers may have changed the subtree after the first walk.
    collect(child, subtree);
    for (auto& o : subtree) o->stage_ = nullptr;
  }
  return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
  // The end is inclusive, and the default clamps to the last child. An empty container gives -1
  // and returns; a bad range does nothing rather than raise an error.
  end = std::min(end, numChildren() - 1);
  if (begin < 0 || begin > end) return;
  // From the back, so a removal does not shift the indices still to come. The count is checked
  // each time because handlers may remove children too.
  for (int i = end; i >= begin; --i)
    if (i < numChildren()) doRemoveChildAt(i);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) rt::throwIndexOutOfBounds();
  return children_[static_cast<size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
  // With duplicate names the lowest child wins.
  for (const auto& c : children_)
    if (c->name() == name) return c;
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
  int at = getChildIndex(child.get());
  if (at < 0) rt::throwNotAChild();
  if (index < 0 || index >= numChildren()) rt::throwIndexOutOfBounds();
  if (at == index) return;
  // Holds the child through the erase, as the parameter may refer to the very slot being erased.
  // The index is the final position: moving A to 2 in A B C D gives B C A D.
  auto keep = children_[static_cast<size_t>(at)];
  children_.erase(children_.begin() + at);
  children_.insert(children_.begin() + index, std::move(keep));
  pictureChanged();
}

void DisplayObjectContainer::swapChildren(const std::shared_ptr<DisplayObject>& a,
                                          const std::shared_ptr<DisplayObject>& b) {
  // Something that is not a child has index -1, which swapChildrenAt() reports as out of bounds.
  swapChildrenAt(getChildIndex(a.get()), getChildIndex(b.get()));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) rt::throwIndexOutOfBounds();
  if (a == b) return;
  std::swap(children_[static_cast<size_t>(a)], children_[static_cast<size_t>(b)]);
  pictureChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  // Climbs from the child, so the cost is its depth, not the size of the tree. The container
  // contains itself; null gives false.
  for (const DisplayObject* p = child; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

}  // namespace fl
