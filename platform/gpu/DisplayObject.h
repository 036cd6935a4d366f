// The GPU scene graph: display objects, containers, sprites and the stage.
//
// Objects live in std::shared_ptr; a container owns its children, a child knows its parent by plain
// pointer (cleared when it leaves). Every addChild goes through the virtual addChildAt, so a subclass
// that guards additions sees them all; adding a child that is already there moves it (on top, for
// addChild). "added" (bubbling) goes to the child, then "addedToStage" to its whole subtree, listed
// before the first one is sent; removal sends "removed" and "removedFromStage" the same way, before the
// child leaves. Rotation and skews are in radians; skews shear as on the display list (skewY turns the
// x axis, skewX the y axis, equal skews rotate) and the rotation adds to both. dispose() drops the
// listeners of the subtree and does not detach; removeFromParent(true) detaches and disposes.
//
// One drawing, bounds and hit path per class: render() draws the object's own content and (containers)
// its children, boundsIn() answers the bounds after a matrix, hitTest() the object under a local point
// (alpha plays no part in it). A container draws each child through drawChild(), which applies the
// child's blend mode and filter. A child whose transform squeezes it flat is not drawn, and a child whose
// drawing cairo refuses leaves the context of its siblings and parent unharmed (logged once).
//
// Blend modes by name, as cairo operators: "normal" over, "none" source, "add" add, "multiply",
// "screen", "erase" (clears what lies below, DEST_OUT), "below" (draws beneath what is there,
// DEST_OVER); "auto" (the default) keeps the mode its parent draws with. A filtered object applies its
// mode over the filter's output rectangle only.
//
// Quick child operations (the frame step of clips): clearChild, addQuickChild, addQuickChildAt and
// removeQuickChild move children without events; stage() follows the parent links, so it stays right.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fl/Geom.h"
#include "gpu/BlurFilter.h"
#include "gpu/Event.h"

namespace gpu {

using fl::Matrix;
using fl::Point;
using fl::Rectangle;

class DisplayObjectContainer;
class Stage;

class DisplayObject : public EventDispatcher {
 public:
  DisplayObject() = default;
  ~DisplayObject() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  std::shared_ptr<DisplayObject> self() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
  }

  // ---- transform ----
  // Position, pivot and skew setters are virtual: an object that keeps them in units of its own
  // converts whatever sets them, by name or through this type.
  double x() const { return x_; }
  virtual void setX(double v) { setTransformPart(x_, v); }
  double y() const { return y_; }
  virtual void setY(double v) { setTransformPart(y_, v); }
  double pivotX() const { return pivotX_; }
  virtual void setPivotX(double v) { setTransformPart(pivotX_, v); }
  double pivotY() const { return pivotY_; }
  virtual void setPivotY(double v) { setTransformPart(pivotY_, v); }
  double scaleX() const { return scaleX_; }
  void setScaleX(double v) { setTransformPart(scaleX_, v); }
  double scaleY() const { return scaleY_; }
  void setScaleY(double v) { setTransformPart(scaleY_, v); }
  // Radians, normalised to -pi..pi.
  double rotation() const { return rotation_; }
  void setRotation(double radians);
  double skewX() const { return skewX_; }
  virtual void setSkewX(double radians) { setTransformPart(skewX_, radians); }
  double skewY() const { return skewY_; }
  virtual void setSkewY(double radians) { setTransformPart(skewY_, radians); }
  // To the parent's coordinates.
  const Matrix& transformationMatrix() const;

  // The size in the parent's coordinates; setting one changes the scale to match (controls keep a
  // size of their own instead).
  virtual double width() const;
  virtual void setWidth(double w);
  virtual double height() const;
  virtual void setHeight(double h);

  double alpha() const { return alpha_; }
  void setAlpha(double a) { changePicture(alpha_, a < 0 ? 0 : (a > 1 ? 1 : a)); }
  bool visible() const { return visible_; }
  // Virtual: an object that shows through others (a button and its skin) follows every write, by
  // name too.
  virtual void setVisible(bool v) { changePicture(visible_, v); }
  bool touchable() const { return touchable_; }
  void setTouchable(bool v) { touchable_ = v; }
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }
  const std::string& blendMode() const { return blendMode_; }
  // A name outside the known modes is kept and draws as "auto".
  void setBlendMode(const std::string& m) { changePicture(blendMode_, m); }
  // The filter slot (null: none).
  const std::shared_ptr<BlurFilter>& filter() const { return filter_; }
  void setFilter(std::shared_ptr<BlurFilter> f) { changePicture(filter_, std::move(f)); }

  DisplayObjectContainer* parent() const { return parent_; }
  // The top of the object's tree (itself when it has no parent).
  DisplayObject* base();
  // The stage, when the object's tree hangs on one.
  Stage* stage();

  // ---- coordinates ----
  // This object's coordinates to those of target (null: the top of the tree).
  Matrix getTransformationMatrix(const DisplayObject* target) const;
  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;
  // Bounds in target's coordinates (null: the top of the tree).
  Rectangle getBounds(const DisplayObject* target) const;
  // Whether this object is other or lies inside it.
  bool isDescendantOf(const DisplayObject* other) const;

  // ---- the one path per class ----
  // Bounds of the content and children after m (local -> target).
  virtual Rectangle boundsIn(const Matrix& m) const;
  // Bounds of the own content, local coordinates (empty for none).
  virtual Rectangle localBounds() const { return {}; }
  // The object under a local point: by default this one when the point lies in its bounds. A touch
  // test skips invisible and untouchable objects.
  virtual DisplayObject* hitTest(const Point& local, bool forTouch = false);
  // Draws the own content and the children with m (local -> device) and the accumulated alpha.
  virtual void render(cairo_t* cr, const Matrix& m, double alpha) const;
  // A rectangle after m (local -> device) that holds all render() draws, when the class knows one
  // (null: not known). A container leaves a child out when that rectangle lies outside the clip.
  virtual std::optional<Rectangle> drawnBounds(const Matrix& /*m*/) const { return std::nullopt; }
  // Brings the object up to date before a frame is drawn (controls draw themselves here); called on
  // the stage's tree, parents first, when something asked for it.
  virtual void validate() {}
  // A rectangle after m (local -> device) that holds every pixel render() may touch, subtree and
  // filters' spread included: what a frame redraws when the object changes. By default the bounds;
  // a class that draws outside them answers everywhere().
  virtual Rectangle damageBoundsIn(const Matrix& m) const { return boundsIn(m); }
  // A rectangle larger than any device.
  static Rectangle everywhere() { return {-1e7, -1e7, 2e7, 2e7}; }

  // A container's children, in drawing order (null for an object that holds none): walks of the tree
  // ask this rather than cast.
  virtual const std::vector<std::shared_ptr<DisplayObject>>* childList() const { return nullptr; }

  // Detaches, then disposes when asked.
  virtual void removeFromParent(bool dispose = false);
  // Drops the listeners (containers: of the whole subtree); does not detach.
  virtual void dispose();

  EventDispatcher* bubbleParent() const override;

 protected:
  friend class DisplayObjectContainer;
  // Tells the stage that a validation is due (controls call it when they change).
  void requestValidation();
  // A write that changes what the object draws: the stage its tree hangs on keeps the change mark for
  // its next frame (a tree off any stage keeps none; adding it to one marks). Subclasses call it, or
  // changePicture(), from every setter of what their render() reads.
  void pictureChanged();
  // Stores v and marks the picture when it differs from what is there (the same value marks nothing).
  template <class T, class V>
  void changePicture(T& field, V&& v) {
    if (field == v) return;
    field = std::forward<V>(v);
    pictureChanged();
  }
  void frameListenersTouched() override;

 private:
  // Adds n to the count of frame listeners below this object and each of its containers.
  void countFrameListeners(int64_t n);
  void setTransformPart(double& part, double v) {
    if (part == v) return;
    part = v, dirty_ = true;
    pictureChanged();
  }

  double x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0, scaleX_ = 1, scaleY_ = 1;
  double rotation_ = 0, skewX_ = 0, skewY_ = 0;
  mutable Matrix matrix_;
  mutable bool dirty_ = false;
  double alpha_ = 1;
  bool visible_ = true, touchable_ = true;
  // Damaged-area redraw: the device rectangle that holds what the object left on the frame it was last
  // drawn into (empty: nothing), and the stage's change count when it was last listed as changed.
  friend class Stage;
  Rectangle lastDrawn_;
  uint64_t listedAt_ = 0;
  std::string name_;
  std::string blendMode_ = "auto";
  std::shared_ptr<BlurFilter> filter_;
  DisplayObjectContainer* parent_ = nullptr;
  // Whether the object may listen for frames (it took a listener for "enterFrame" and has not been
  // seen without one since), and how many objects of its subtree, itself among them, may: a subtree
  // where none does is neither searched for the frame's listeners nor changes their list when it moves.
  bool listensForFrames_ = false;
  int64_t frameListenersBelow_ = 0;

 protected:
  // The change mark; only a stage keeps it (see Stage::pictureChangedSinceTaken).
  bool isStage_ = false, changeMark_ = true;
};

class DisplayObjectContainer : public DisplayObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  ~DisplayObjectContainer() override;

  // Goes through addChildAt(child, numChildren); a container that keeps its children elsewhere appends
  // them there.
  virtual std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
  // An index outside 0..numChildren raises a RangeError; a null child is answered unchanged.
  virtual std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
  // A child of another container is answered unchanged.
  std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child,
                                             bool dispose = false);
  std::shared_ptr<DisplayObject> removeChildAt(int index, bool dispose = false);
  void removeChildren(int begin = 0, int end = -1, bool dispose = false);
  std::shared_ptr<DisplayObject> getChildAt(int index) const;
  std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
  bool contains(const DisplayObject* child) const { return child && child->isDescendantOf(this); }
  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  const std::vector<std::shared_ptr<DisplayObject>>* childList() const final { return &children_; }

  // A touch group takes the touches of its whole subtree as its own: a hit on any child answers the
  // container.
  bool touchGroup() const { return touchGroup_; }
  void setTouchGroup(bool v) { touchGroup_ = v; }

  // Without events: every child's parent link is cleared and the list emptied.
  void clearChild();
  // Without events: takes child out of its parent (removeQuickChild), appends it here.
  void addQuickChild(const std::shared_ptr<DisplayObject>& child);
  // Without events; index 0..numChildren ("Invalid child index" outside); refuses to make an object
  // its own ancestor. Answers child.
  std::shared_ptr<DisplayObject> addQuickChildAt(const std::shared_ptr<DisplayObject>& child, int index);
  // Without events; nothing when child is not here.
  void removeQuickChild(const DisplayObject* child);

  Rectangle boundsIn(const Matrix& m) const override;
  DisplayObject* hitTest(const Point& local, bool forTouch = false) override;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override;
  void dispose() override;

  // Draws child with m (the child's parent -> device) and the parent's alpha, in the child's blend
  // mode and through its filter.
  static void drawChild(cairo_t* cr, const DisplayObject& child, const Matrix& m, double alpha);
  // Visible children's damage bounds (a filtered child's: everywhere).
  Rectangle damageBoundsIn(const Matrix& m) const override;
  // Whether render() draws the children one after another in their order, so that a later child
  // paints over an earlier one: then a child wholly covered by later opaque pictures is left out
  // (gpu/CoverPlan.h). A container that draws them otherwise answers false.
  virtual bool drawsChildrenInOrder() const { return true; }

 protected:
  // The scene graph's own insertion (what overrides of addChildAt end in).
  std::shared_ptr<DisplayObject> doAddChildAt(std::shared_ptr<DisplayObject> child, int index);
  // A child about to leave: the stage (when the tree hangs on one) marks its old place.
  void childLeaving(const DisplayObject& child);
  // Appends the objects of o's subtree that listen for "enterFrame", parents first.
  static void collectFrameListeners(DisplayObject* o, std::vector<std::shared_ptr<DisplayObject>>& out);


 private:
  // A child joined (in) or left this container: the frame listeners of its subtree go with it.
  void childLinked(const DisplayObject& child, bool in);

  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool touchGroup_ = false;
};

// flatten() marks a sprite as drawn from one cached batch until unflatten(). The mark is kept for the
// code that asks (isFlattened); drawing always shows the live tree, so a change made while flattened
// shows at once.
//
// clipRect (local coordinates, none by default) limits both the drawing and the hits of the sprite's
// children to that rectangle.
// Clips cr to the rectangle r of the space m maps to the device. The corners go in as device points, with
// cairo's matrix set to identity (a sibling drawn before leaves its own): call it between save and restore.
void clipToRect(cairo_t* cr, const Matrix& m, const Rectangle& r);

class Sprite : public DisplayObjectContainer {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::optional<Rectangle>& clipRect() const { return clipRect_; }
  void setClipRect(std::optional<Rectangle> r);
  DisplayObject* hitTest(const Point& local, bool forTouch = false) override;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override;
  Rectangle boundsIn(const Matrix& m) const override;
  Rectangle damageBoundsIn(const Matrix& m) const override;
  // With a clip rectangle: nothing is drawn outside it.
  std::optional<Rectangle> drawnBounds(const Matrix& m) const override;

  void flatten() { flattened_ = true; }
  void unflatten() { flattened_ = false; }
  bool isFlattened() const { return flattened_; }

 private:
  bool flattened_ = false;
  std::optional<Rectangle> clipRect_;
};

// The top of the GPU tree: a logical size (960 x 640 in the game) and a colour. A touch inside the
// stage that no child takes goes to the stage itself.
class Stage : public DisplayObjectContainer {
 public:
  Stage(int width = 960, int height = 640, uint32_t color = 0);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int stageWidth() const { return stageWidth_; }
  void setStageWidth(int w) { changePicture(stageWidth_, w); }
  int stageHeight() const { return stageHeight_; }
  void setStageHeight(int h) { changePicture(stageHeight_, h); }
  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { changePicture(color_, c & 0xFFFFFF); }

  // Whether a write changed the picture of this tree since the last call (set at first); clears the mark.
  bool pictureChangedSinceTaken() { return std::exchange(changeMark_, false); }
  bool pictureChangeMarked() const { return changeMark_; }

  DisplayObject* hitTest(const Point& local, bool forTouch = false) override;
  // "enterFrame" (data: the seconds passed) to every object of the tree that listens, listed first.
  void broadcastEnterFrame(double passedSeconds);
  // Validates the tree, parents first, when something asked for it since the last time.
  void validateTree();
  void requestValidation() { validationDue_ = true; }

  // Damaged-area redraw. Every object whose picture changed is listed (pictureChanged); takeDamage()
  // answers the device rectangle (toDevice: stage -> device) that holds the old places of the listed
  // objects (what they left on the last frame drawn with recordDrawn on) and their new ones, and clears
  // the list; nothing when it cannot be told (the stage itself changed, a change under a filter, too
  // many changes): the whole frame is to be drawn.
  std::optional<Rectangle> takeDamage(const Matrix& toDevice);
  void listChanged(DisplayObject& o);
  // An object left the tree: what it left on the frame is damaged.
  void noteLeft(const DisplayObject& o);
  // While on, drawing the stage's tree notes on each object drawn what it left on the frame (the frame's
  // own drawing turns it on; drawings into other surfaces never do).
  static void recordDrawn(bool on);
  static bool recordingDrawn();

 private:
  int stageWidth_, stageHeight_;
  uint32_t color_;
  bool validationDue_ = true;
  // The objects that listened for frames when frameListenersGeneration() was frameListenersAt_.
  std::vector<std::weak_ptr<DisplayObject>> frameListening_;
  uint64_t frameListenersAt_ = 0;
  std::vector<std::weak_ptr<DisplayObject>> changed_;
  Rectangle left_;
  uint64_t changeCount_ = 1;
  bool changedTooMuch_ = false;
};

}  // namespace gpu
