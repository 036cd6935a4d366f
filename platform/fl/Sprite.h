// Vector drawing (Graphics) and the objects that carry it: Shape and Sprite.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/DisplayObject.h"

namespace fl {

class BitmapData;

// A drawing made of fills and lines. Each beginFill starts a fill; the shapes drawn until endFill (or
// the next beginFill) make one path, filled with the even-odd rule. A fill with alpha 0 draws nothing
// but still takes hits.
class Graphics {
 public:
  // The object that draws it hears of every change (its stage keeps the change mark).
  explicit Graphics(const DisplayObject* owner = nullptr) : owner_(owner) {}
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  void clear();
  void beginFill(uint32_t color, double alpha = 1.0);
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, std::optional<Matrix> matrix = std::nullopt,
                       bool repeat = true, bool smooth = false);
  void endFill();
  // thickness NaN or negative: no line. Lines are drawn without pixel hinting and scale with the object
  // whatever the hinting and scale mode asked; caps are flat unless "round" or "square" is named, joints
  // pointed (limit 10) unless "round" or "bevel" is named; an explicit "miter" takes miterLimit.
  void lineStyle(double thickness = -1, uint32_t color = 0, double alpha = 1.0, bool pixelHinting = false,
                 const std::string& scaleMode = "normal", const std::string& caps = "",
                 const std::string& joints = "", double miterLimit = 3);
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double ellipseWidth, double ellipseHeight = NAN);
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double w, double h);

  bool empty() const { return paths_.empty(); }
  Rectangle bounds() const;
  bool hit(double x, double y) const;
  void draw(cairo_t* cr, const Matrix& m, double alpha) const;
  void addPath(cairo_t* cr, const Matrix& m) const;

 private:
  enum class Op : uint8_t { Move, Line, Curve, Rect, RoundRect, Ellipse };
  struct Seg {
    Op op;
    double v[6];
  };
  struct Path {
    enum class Fill : uint8_t { None, Solid, Bitmap } fill = Fill::None;
    uint32_t color = 0;
    double alpha = 1;
    std::shared_ptr<BitmapData> bitmap;
    Matrix bitmapMatrix;
    bool repeat = true, smooth = false;
    double lineWidth = -1;
    uint32_t lineColor = 0;
    double lineAlpha = 1;
    uint8_t caps = 0, joints = 0;  // caps: 1 round, 2 square; joints: 1 round, 2 bevel, 3 miter
    double miterLimit = 3;
    std::vector<Seg> segs;
  };
  Path& current();
  void takeLine(Path& p) const;
  void add(Op op, std::initializer_list<double> v);
  static void trace(cairo_t* cr, const Path& p);

  const DisplayObject* owner_;
  std::vector<Path> paths_;
  bool open_ = false;  // the last path still takes shapes
  double lineWidth_ = -1;
  uint32_t lineColor_ = 0;
  double lineAlpha_ = 1;
  uint8_t caps_ = 0, joints_ = 0;
  double miterLimit_ = 3;
  mutable std::optional<Rectangle> bounds_;
};

class Shape : public DisplayObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  Rectangle ownBounds() const override { return graphics_.bounds(); }
  bool hitOwn(double x, double y) const override { return graphics_.hit(x, y); }
  void drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const override;
  void addOwnPath(cairo_t* cr, const Matrix& m) const override { graphics_.addPath(cr, m); }

 private:
  Graphics graphics_{this};
};

class Sprite : public DisplayObjectContainer {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }
  bool buttonMode() const { return buttonMode_; }
  void setButtonMode(bool v) { buttonMode_ = v; }
  bool useHandCursor() const { return useHandCursor_; }
  void setUseHandCursor(bool v) { useHandCursor_ = v; }

  // Another object whose shape takes the presses for this sprite (visible or not; held weakly); the
  // caller keeps that object from taking presses itself (mouseEnabled false).
  void setHitArea(const std::shared_ptr<DisplayObject>& area) { hitArea_ = area; }
  std::shared_ptr<DisplayObject> hitAreaObject() const { return hitArea_.lock(); }
  // With a hit area: whether the point (in this sprite's space) falls on the area's shape.
  bool hitArea(double x, double y) const override;

  Rectangle ownBounds() const override { return graphics_.bounds(); }
  bool hitOwn(double x, double y) const override { return graphics_.hit(x, y); }
  void drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const override;
  void addOwnPath(cairo_t* cr, const Matrix& m) const override { graphics_.addPath(cr, m); }

 private:
  Graphics graphics_{this};
  std::weak_ptr<DisplayObject> hitArea_;
  bool buttonMode_ = false;
  bool useHandCursor_ = true;
};

}  // namespace fl
