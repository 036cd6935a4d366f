// Bitmap filters: colour matrix, glow, drop shadow and blur. They work on the object's pixels after it
// is drawn. Their settings are properties by name (class tables), and filterByClassName makes one from
// its qualified class name ("flash.filters::GlowFilter") with default settings: only the classes of
// the table, nothing else is made from a name.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/Object.h"

namespace fl {

// Pixels of an ARGB32 image surface (premultiplied), as a filter receives them.
struct PixelBuffer {
  unsigned char* data;
  int width, height, stride;
};

// A value of 0 or more rounded to the nearest whole number, halves up: std::lround's result, without
// its library call in the filters' per-pixel loops.
inline uint32_t roundHalfUp(double v) {
  auto whole = uint32_t(v);
  return whole + (v - whole >= 0.5 ? 1 : 0);
}

// Box blur of all four channels, radius rx along x and ry along y (quality passes).
void blurPixels(PixelBuffer& px, int rx, int ry, int quality = 1);

class BitmapFilter : public rt::Object {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  // How far the filter draws beyond the object's bounds.
  virtual int padding() const { return 0; }
  virtual void apply(PixelBuffer& px) const = 0;
  // A filter of the same class and settings.
  virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

// Copies of the filters (a null entry stays null): what a filter list reads and keeps.
std::vector<std::shared_ptr<BitmapFilter>> cloneFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters);

// 4 rows of 5: weights of R, G, B, A and an offset (0-255), for red, green, blue and alpha.
class ColorMatrixFilter : public BitmapFilter {
 public:
  ColorMatrixFilter();
  explicit ColorMatrixFilter(std::vector<double> matrix) { setMatrix(std::move(matrix)); }
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  const std::array<double, 20>& matrix() const { return m_; }
  // Fewer than 20 numbers are completed from the identity.
  void setMatrix(std::vector<double> matrix);
  void apply(PixelBuffer& px) const override;
  std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<ColorMatrixFilter>(*this); }

 private:
  std::array<double, 20> m_{};
};

class GlowFilter : public BitmapFilter {
 public:
  explicit GlowFilter(uint32_t color = 0xFF0000, double alpha = 1.0, double blurX = 6.0, double blurY = 6.0,
                      double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
      : color(color),
        alpha(alpha),
        blurX(blurX),
        blurY(blurY),
        strength(strength),
        quality(quality),
        inner(inner),
        knockout(knockout) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  int padding() const override;
  void apply(PixelBuffer& px) const override;
  std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }

  uint32_t color;
  double alpha, blurX, blurY, strength;
  int quality;
  bool inner, knockout;
};

class DropShadowFilter : public BitmapFilter {
 public:
  // angle in degrees.
  explicit DropShadowFilter(double distance = 4, double angle = 45, uint32_t color = 0, double alpha = 1,
                            double blurX = 4, double blurY = 4, double strength = 1, int quality = 1,
                            bool inner = false, bool knockout = false, bool hideObject = false)
      : distance(distance),
        angle(angle),
        color(color),
        alpha(alpha),
        blurX(blurX),
        blurY(blurY),
        strength(strength),
        quality(quality),
        inner(inner),
        knockout(knockout),
        hideObject(hideObject) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  int padding() const override;
  void apply(PixelBuffer& px) const override;
  std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }

  double distance, angle;
  uint32_t color;
  double alpha, blurX, blurY, strength;
  int quality;
  bool inner, knockout, hideObject;
};

class BlurFilter : public BitmapFilter {
 public:
  explicit BlurFilter(double blurX = 4, double blurY = 4, int quality = 1)
      : blurX(blurX), blurY(blurY), quality(quality) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  int padding() const override;
  void apply(PixelBuffer& px) const override;
  std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }

  double blurX, blurY;
  int quality;
};

// A filter of the class of that qualified name ("flash.filters::GlowFilter", "flash.filters.GlowFilter"),
// with its defaults; null for a name outside the table.
std::shared_ptr<BitmapFilter> filterByClassName(const std::string& qualifiedName);

}  // namespace fl
