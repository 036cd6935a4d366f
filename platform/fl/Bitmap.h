// Pixel data (BitmapData) and its display object (Bitmap).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fl/DisplayObject.h"

namespace fl {

// Changes to pixels that drawings show (bitmap data, textures), counted for the whole process: a frame
// drawn at an earlier count may show stale pixels. Every change through BitmapData counts; code that
// draws into pixels by other means calls pixelsChanged().
uint64_t pixelsGeneration();
void pixelsChanged();

// Writes an image surface's pixels to path as a PNG of the pixels cairo_surface_write_to_png writes,
// rows unfiltered at zlib's fastest level (see BitmapData::writePngFast). False when it cannot.
bool writePngFast(cairo_surface_t* surface, const std::string& path);

// Pixels in a cairo image surface (premultiplied ARGB; opaque data has no alpha channel). Colours in
// and out are straight (not premultiplied) 0xAARRGGBB.
// Pixels may be shared (share()): the first change through this class's own operations then copies
// them, so a sharer never sees it. surface() is for reading, and for drawing into data of one's own
// making that nobody shares.
class BitmapData : public rt::Object {
 public:
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData() override;
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // A PNG file, or null when it cannot be read.
  static std::shared_ptr<BitmapData> loadPng(const std::string& path);
  // A PNG in memory, or null when it is not one.
  static std::shared_ptr<BitmapData> decodePng(const std::string& bytes);
  // Takes a reference on the surface (image surface, ARGB32 or RGB24).
  static std::shared_ptr<BitmapData> fromSurface(cairo_surface_t* surface);

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
  bool disposed() const { return surface_ == nullptr; }

  uint32_t getPixel32(int x, int y) const;
  uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  void setPixel32(int x, int y, uint32_t argb);
  void fillRect(const Rectangle& r, uint32_t argb);
  // Draws a display object (its own transform is not applied; matrix places it).
  void draw(const DisplayObject& source, const std::optional<Matrix>& matrix = std::nullopt,
            const std::optional<Rectangle>& clip = std::nullopt, bool smoothing = false);
  void draw(const BitmapData& source, const std::optional<Matrix>& matrix = std::nullopt);
  void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& dest);
  std::shared_ptr<BitmapData> clone() const;
  // New bitmap data over the same pixels (no copy until either side changes them); null when disposed.
  std::shared_ptr<BitmapData> share() const;
  // Frees the pixels; the object is 0 x 0 afterwards and drawing with it draws nothing.
  void dispose();
  bool writePng(const std::string& path) const;
  // Writes the same pixels as writePng, rows unfiltered at zlib's fastest level: in about a third of
  // writePng's time, the file about half as big again (the run driver's screenshots, many a run).
  bool writePngFast(const std::string& path) const;

  cairo_surface_t* surface() const { return surface_; }

 private:
  BitmapData() = default;
  // Copies the pixels first when they are shared.
  void own();
  cairo_surface_t* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  bool transparent_ = true;
};

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, std::string pixelSnapping = "auto",
                  bool smoothing = false)
      : data_(std::move(data)), pixelSnapping_(std::move(pixelSnapping)), smoothing_(smoothing) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
  void setBitmapData(std::shared_ptr<BitmapData> d) { changePicture(data_, std::move(d)); }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool v) { changePicture(smoothing_, v); }
  const std::string& pixelSnapping() const { return pixelSnapping_; }
  void setPixelSnapping(const std::string& v) { changePicture(pixelSnapping_, v); }

  Rectangle ownBounds() const override;
  // A bitmap takes hits over its whole rectangle, transparent pixels included.
  bool hitOwn(double x, double y) const override { return ownBounds().contains(x, y); }
  void drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const override;
  void addOwnPath(cairo_t* cr, const Matrix& m) const override;

 private:
  std::shared_ptr<BitmapData> data_;
  std::string pixelSnapping_;
  bool smoothing_;
};

}  // namespace fl
