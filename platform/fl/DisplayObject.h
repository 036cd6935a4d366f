// The display list: display objects, interactive objects and containers.
//
// Display objects live in std::shared_ptr. A container owns its children; a child knows its parent and
// its stage by plain pointer (cleared when it leaves). Events travel the parent chain (capture, target,
// bubble). Adding a subtree to the stage sends "addedToStage" to every object of it, parent first,
// before addChild returns; removing sends "removedFromStage" the same way, before the removal.
// "enterFrame" reaches every object that listens, on the stage or not.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fl/Geom.h"
#include "rt/Event.h"

namespace fl {

class DisplayObjectContainer;
class Stage;
class BitmapFilter;
struct RenderState;

class MouseEvent : public rt::Event {
 public:
  static constexpr const char* CLICK = "click";
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_OVER = "mouseOver";
  static constexpr const char* MOUSE_OUT = "mouseOut";

  explicit MouseEvent(std::string type, bool bubbles = true, double localX = 0, double localY = 0,
                      double stageX = 0, double stageY = 0, bool buttonDown = false)
      : rt::Event(std::move(type), bubbles, false),
        localX(localX),
        localY(localY),
        stageX(stageX),
        stageY(stageY),
        buttonDown(buttonDown) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<MouseEvent>(*this); }
  double localX, localY, stageX, stageY;
  bool buttonDown;
};

class DisplayObject : public rt::EventDispatcher {
 public:
  DisplayObject();
  ~DisplayObject() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  std::shared_ptr<DisplayObject> self() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
  }

  // ---- transform ----
  // The setters of x, y, the scales and visible may be overridden (a view that mirrors itself onto a
  // partner); writes by name (property tables, tweens) reach the override.
  double x() const { return x_; }
  virtual void setX(double v);
  double y() const { return y_; }
  virtual void setY(double v);
  double scaleX() const { return scaleX_; }
  virtual void setScaleX(double v);
  double scaleY() const { return scaleY_; }
  virtual void setScaleY(double v);
  // Degrees, -180 to 180.
  double rotation() const;
  void setRotation(double degrees);
  // Skews in degrees (symbol libraries place children with them); rotation is the skew of the y axis.
  void setSkew(double skewXDegrees, double skewYDegrees);
  // The transform to the parent's coordinates.
  const Matrix& matrix() const;
  void setMatrix(const Matrix& m);

  // Width and height in the parent's coordinates; setting one scales the object to it.
  virtual double width() const;
  virtual void setWidth(double w);
  virtual double height() const;
  virtual void setHeight(double h);

  double alpha() const { return alpha_; }
  void setAlpha(double a) { changePicture(alpha_, a); }
  bool visible() const { return visible_; }
  virtual void setVisible(bool v) { changePicture(visible_, v); }
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

  DisplayObjectContainer* parent() const { return parent_; }
  Stage* stage() const { return stage_; }

  // ---- look ----
  // Copies of the filters in force: changing one changes nothing until the list is assigned again.
  std::vector<std::shared_ptr<BitmapFilter>> filters() const;
  // Keeps copies of the filters given: later changes to them do not reach this object.
  void setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& f);
  // The filters in force, as drawing reads them.
  const std::vector<std::shared_ptr<BitmapFilter>>& drawnFilters() const { return filters_; }
  const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
  void setMask(std::shared_ptr<DisplayObject> m);
  const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
  void setScrollRect(std::optional<Rectangle> r) { changePicture(scrollRect_, r); }
  bool isMask() const { return maskUsers_ > 0; }

  // ---- coordinates ----
  // Local to global (stage) coordinates. Local coordinates are those of the content: under a scroll
  // rectangle (this object's or an ancestor's) they include the rectangle's offset, so the point at the
  // rectangle's corner is the one drawn at the object's origin.
  Matrix concatenatedMatrix() const;
  // The object's frame to the stage: the concatenated matrix without its own scroll offset (where its
  // scroll rectangle's viewport and bounds lie).
  Matrix frameMatrix() const;
  Point localToGlobal(const Point& p) const;
  Point globalToLocal(const Point& p) const;
  // Bounds of the content in the coordinates of target (null or this: own coordinates).
  Rectangle getBounds(const DisplayObject* target) const;
  Rectangle getRect(const DisplayObject* target) const { return getBounds(target); }
  // Global point test: by bounds, or by the drawn shape when shapeFlag is set.
  bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
  double mouseX() const;
  double mouseY() const;

  rt::EventDispatcher* propagationParent() const override;
  void addEventListener(const std::string& type, rt::EventListener listener, bool useCapture = false,
                        int priority = 0, bool useWeakReference = false) override;
  void removeEventListener(const std::string& type, const rt::EventListener& listener,
                           bool useCapture = false) override;

  // ---- for the renderer, the hit test and subclasses ----
  // Bounds of this object's content and children after m (local -> target).
  Rectangle boundsIn(const Matrix& m) const;
  // Bounds of the object's own drawing (not its children), local coordinates.
  virtual Rectangle ownBounds() const { return {}; }
  // Whether the own drawing covers a local point (alpha does not matter).
  virtual bool hitOwn(double /*x*/, double /*y*/) const { return false; }
  // Draws the own content with m (local -> device) and the accumulated alpha.
  virtual void drawContent(RenderState& /*rs*/, cairo_t* /*cr*/, const Matrix& /*m*/,
                           double /*alpha*/) const {}
  // Adds the own shape to the current path (used when this object is a mask).
  virtual void addOwnPath(cairo_t* /*cr*/, const Matrix& /*m*/) const {}
  // Shape test of a local point over the object and its subtree (visibility, masks and scroll
  // rectangles of the subtree honoured).
  bool hitShape(double x, double y) const;
  // The children, for containers (null for other objects).
  virtual const std::vector<std::shared_ptr<DisplayObject>>* childList() const { return nullptr; }
  // A write that changes what the object draws: the stage it is on keeps the change mark for the next
  // frame (an object off the stage marks nothing; adding it marks). Subclasses and the parts an object
  // draws (its graphics) call it, or changePicture(), from every setter of what the drawing reads.
  void pictureChanged() const;

 protected:
  friend class DisplayObjectContainer;
  friend class Stage;
  friend struct Renderer;
  // Stores v and marks the picture when it differs from what is there (the same value marks nothing).
  template <class T, class V>
  void changePicture(T& field, V&& v) {
    if (field == v) return;
    field = std::forward<V>(v);
    pictureChanged();
  }

 private:
  void updateMatrix() const;

  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1;
  double skewX_ = 0, skewY_ = 0;  // radians
  mutable Matrix matrix_;
  mutable bool matrixDirty_ = false;
  double alpha_ = 1;
  bool visible_ = true;
  std::string name_;
  DisplayObjectContainer* parent_ = nullptr;
  Stage* stage_ = nullptr;
  std::vector<std::shared_ptr<BitmapFilter>> filters_;
  std::shared_ptr<DisplayObject> mask_;
  std::optional<Rectangle> scrollRect_;
  int maskUsers_ = 0;
  bool frameListener_ = false;
};

// An object that can take the mouse. With mouseEnabled false it never becomes the target of a mouse
// event itself (its children still can); a press on it goes to the nearest ancestor that takes the
// mouse, unless something below it in the same container takes the press first.
class InteractiveObject : public DisplayObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  bool doubleClickEnabled() const { return doubleClickEnabled_; }
  void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }

  // ---- what the stage's input handling asks of the object ----
  // Subclasses (buttons, text fields, stand-ins for other trees) add their behaviour here; the stage
  // knows no subclass. Each notice comes just before the matching mouse event is sent.
  // Whether a local point falls on the area that takes the mouse: the own drawing unless overridden
  // (a button answers with its hit-test state). A container's children are searched by the stage.
  virtual bool hitArea(double x, double y) const { return hitOwn(x, y); }
  // A press went to this object.
  virtual void mousePressed() {}
  // The press that went to this object ended, wherever the mouse is now.
  virtual void mouseReleased() {}
  // The mouse came over the object (with the button down or not), or left it.
  virtual void rolledOver(bool /*buttonDown*/) {}
  virtual void rolledOut() {}
  // Whether a press on the object gives it the focus (a press elsewhere takes the focus away).
  virtual bool takesFocusOnPress() const { return false; }
  // Text typed while the object has the focus.
  virtual void textTyped(const std::string& /*text*/) {}

 private:
  bool mouseEnabled_ = true;
  bool doubleClickEnabled_ = false;
};

class DisplayObjectContainer : public InteractiveObject {
 public:
  // Children that outlive their container (held elsewhere) are left without a parent (and, when the
  // container was the stage, without a stage).
  ~DisplayObjectContainer() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // Adding a child that has a parent takes it from there first; adding one that is already a child
  // moves it on top (addChild) or to the index (addChildAt). Errors as the runtime raises them:
  // a null child, the container itself or one of its ancestors, an index out of range.
  virtual std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
  virtual std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
  // Removing something that is not a child raises an error.
  virtual std::shared_ptr<DisplayObject> removeChild(std::shared_ptr<DisplayObject> child);
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  void removeChildren(int begin = 0, int end = 0x7fffffff);
  std::shared_ptr<DisplayObject> getChildAt(int index) const;
  std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
  template <class T>
  std::shared_ptr<T> getChild(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(getChildByName(name));
  }
  int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
  void swapChildren(const std::shared_ptr<DisplayObject>& a, const std::shared_ptr<DisplayObject>& b);
  void swapChildrenAt(int a, int b);
  bool contains(const DisplayObject* child) const;
  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  // Typed helpers.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> child) {
    addChild(child);
    return child;
  }

  const std::vector<std::shared_ptr<DisplayObject>>* childList() const override { return &children_; }

 protected:
  // The runtime's own operations (what overrides of the virtual ones end in).
  std::shared_ptr<DisplayObject> doAddChildAt(std::shared_ptr<DisplayObject> child, int index);
  std::shared_ptr<DisplayObject> doRemoveChildAt(int index);

 private:
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool mouseChildren_ = true;
};

}  // namespace fl
