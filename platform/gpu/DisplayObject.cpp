#include "gpu/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rt/Error.h"

namespace gpu {

namespace {

[[noreturn]] void throwInvalidIndex() { throw rt::Error("Invalid child index", 2006, "RangeError"); }

// The objects of a subtree, parents first (the list is made before any event is sent).
void collect(DisplayObject* o, std::vector<std::shared_ptr<DisplayObject>>& out) {
  out.push_back(o->self());
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(o))
    for (const auto& k : c->children()) collect(k.get(), out);
}

void broadcast(DisplayObject* o, const char* type) {
  std::vector<std::shared_ptr<DisplayObject>> all;
  collect(o, all);
  for (const auto& d : all) {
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
          .prop("name", &DisplayObject::name, &DisplayObject::setName);
  return c;
}

DisplayObject::~DisplayObject() = default;

void DisplayObject::setRotation(double r) {
  constexpr double pi = std::numbers::pi;
  r = std::fmod(r, 2 * pi);
  if (r < -pi) r += 2 * pi;
  if (r > pi) r -= 2 * pi;
  rotation_ = r;
  dirty_ = true;
}

const Matrix& DisplayObject::transformationMatrix() const {
  if (!dirty_) return matrix_;
  dirty_ = false;
  if (skewX_ == 0 && skewY_ == 0 && rotation_ == 0) {
    matrix_ = {scaleX_, 0, 0, scaleY_, x_ - pivotX_ * scaleX_, y_ - pivotY_ * scaleY_};
    return matrix_;
  }
  double a = std::cos(rotation_ + skewY_) * scaleX_, b = std::sin(rotation_ + skewY_) * scaleX_;
  double c = -std::sin(rotation_ - skewX_) * scaleY_, d = std::cos(rotation_ - skewX_) * scaleY_;
  matrix_ = {a, b, c, d, x_ - pivotX_ * a - pivotY_ * c, y_ - pivotX_ * b - pivotY_ * d};
  return matrix_;
}

double DisplayObject::width() const { return boundsIn(transformationMatrix()).width; }
double DisplayObject::height() const { return boundsIn(transformationMatrix()).height; }

void DisplayObject::setWidth(double w) {
  if (scaleX_ == 0) setScaleX(1);
  double actual = width();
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

Stage* DisplayObject::stage() { return dynamic_cast<Stage*>(base()); }

void DisplayObject::requestValidation() {
  if (Stage* s = stage()) s->requestValidation();
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* target) const {
  Matrix up;  // this -> top of the tree
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (o == target) return up;
    up = o->transformationMatrix() * up;
  }
  if (!target) return up;
  Matrix targetUp;
  for (const DisplayObject* o = target; o; o = o->parent_) targetUp = o->transformationMatrix() * targetUp;
  return targetUp.inverted() * up;
}

Point DisplayObject::localToGlobal(const Point& p) const { return getTransformationMatrix(nullptr).apply(p); }
Point DisplayObject::globalToLocal(const Point& p) const {
  return getTransformationMatrix(nullptr).inverted().apply(p);
}

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
  return boundsIn(getTransformationMatrix(target));
}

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
    parent_->removeChild(self(), dispose);
  } else if (dispose) {
    this->dispose();
  }
}

void DisplayObject::dispose() { removeEventListeners(); }

EventDispatcher* DisplayObject::bubbleParent() const { return parent_; }

// ---------------------------------------------------------------- DisplayObjectContainer

const rt::ClassInfo& DisplayObjectContainer::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<DisplayObjectContainer>(
      "starling.display.DisplayObjectContainer", &DisplayObject::cls());
  return c;
}

DisplayObjectContainer::~DisplayObjectContainer() {
  for (auto& c : children_) c->parent_ = nullptr;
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
    setChildIndex(child, std::min(index, numChildren() - 1));
    return child;
  }
  if (this->isDescendantOf(child.get()))
    throw rt::Error("An object cannot be added as a child to itself or one of its children", 2150,
                    "ArgumentError");
  child->removeFromParent();
  index = std::min(index, numChildren());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  child->dispatchEventWith(Event::ADDED, true);
  if (Stage* s = stage()) {
    s->requestValidation();
    broadcast(child.get(), Event::ADDED_TO_STAGE);
  }
  return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(
    const std::shared_ptr<DisplayObject>& child, bool dispose) {
  int i = getChildIndex(child.get());
  if (i < 0) return child;
  return removeChildAt(i, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index, bool dispose) {
  if (index < 0 || index >= numChildren()) throwInvalidIndex();
  std::shared_ptr<DisplayObject> child = children_[size_t(index)];
  child->dispatchEventWith(Event::REMOVED, true);
  if (stage()) broadcast(child.get(), Event::REMOVED_FROM_STAGE);
  // The listeners may have moved it meanwhile.
  int now = getChildIndex(child.get());
  if (now >= 0) {
    children_.erase(children_.begin() + now);
    child->parent_ = nullptr;
  }
  if (dispose) child->dispose();
  return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose) {
  if (end < 0 || end >= numChildren()) end = numChildren() - 1;
  for (int i = begin; i <= end && begin < numChildren(); ++i) removeChildAt(begin, dispose);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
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

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
  int old = getChildIndex(child.get());
  if (old < 0) throw rt::Error("Not a child of this container", 2025, "ArgumentError");
  if (index < 0 || index >= numChildren()) throwInvalidIndex();
  if (old == index) return;
  children_.erase(children_.begin() + old);
  children_.insert(children_.begin() + index, child);
}

Rectangle DisplayObjectContainer::boundsIn(const Matrix& m) const {
  Rectangle r;
  bool any = false;
  for (const auto& c : children_) {
    Rectangle b = c->boundsIn(m * c->transformationMatrix());
    if (!any) {
      r = b;
      any = true;
    } else {
      r = r.united(b);
    }
  }
  if (!any) {
    Point p = m.apply(0, 0);
    return {p.x, p.y, 0, 0};
  }
  return r;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject& c = **it;
    if (!c.visible() && forTouch) continue;
    Point p = c.transformationMatrix().inverted().apply(local);
    if (DisplayObject* hit = c.hitTest(p, forTouch)) return hit;
  }
  return nullptr;
}

void DisplayObjectContainer::render(cairo_t* cr, const Matrix& m, double alpha) const {
  for (const auto& c : children_) {
    if (!c->visible()) continue;
    double a = alpha * c->alpha();
    if (a <= 0) continue;
    c->render(cr, m * c->transformationMatrix(), a);
  }
}

void DisplayObjectContainer::dispose() {
  // A snapshot: a child's dispose may change the list.
  auto kids = children_;
  for (const auto& c : kids) c->dispose();
  DisplayObject::dispose();
}

// ---------------------------------------------------------------- Sprite, Stage

const rt::ClassInfo& Sprite::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Sprite>("starling.display.Sprite", &DisplayObjectContainer::cls());
  return c;
}

Stage::Stage(int width, int height, uint32_t color)
    : stageWidth_(width), stageHeight_(height), color_(color & 0xFFFFFF) {}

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
  if (local.x < 0 || local.y < 0 || local.x >= stageWidth_ || local.y >= stageHeight_) return nullptr;
  DisplayObject* hit = DisplayObjectContainer::hitTest(local, forTouch);
  return hit ? hit : this;
}

void Stage::broadcastEnterFrame(double passedSeconds) {
  std::vector<std::shared_ptr<DisplayObject>> all;
  collect(this, all);
  for (const auto& d : all) {
    if (!d->hasEventListener(Event::ENTER_FRAME)) continue;
    Event e(Event::ENTER_FRAME, false, passedSeconds);
    d->dispatchEvent(e);
  }
}

void Stage::validateTree() {
  if (!validationDue_) return;
  validationDue_ = false;
  std::vector<std::shared_ptr<DisplayObject>> all;
  collect(this, all);
  for (const auto& d : all)
    if (d->stage() == this) d->validate();  // still on this stage
}

}  // namespace gpu
