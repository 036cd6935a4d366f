// Textures: pixels in an fl::BitmapData, and regions of them. A sub-texture shares its parent's pixels
// (no copy); every texture cut from one root draws through the root's one cairo pattern.
// dispose() may be called more than once; a disposed texture (or one whose root was disposed) draws
// nothing.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "fl/Bitmap.h"
#include "fl/Geom.h"
#include "rt/Object.h"

namespace gpu {

class Texture : public rt::Object {
 public:
  ~Texture() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // A texture of the bitmap data's pixels (shared, not copied); null for null or disposed data.
  static std::shared_ptr<Texture> fromBitmapData(std::shared_ptr<fl::BitmapData> data);
  // A texture of PNG bytes; bytes that do not decode are logged (with what, e.g. the file name) and
  // give null.
  static std::shared_ptr<Texture> fromPng(const std::string& bytes, const std::string& what = "");
  // A texture of an ATF container (gpu/Atf.h); one that is refused is logged with why and gives null.
  static std::shared_ptr<Texture> fromAtf(const std::string& bytes, const std::string& what = "");
  // The region of parent (in parent's points), sharing its pixels.
  static std::shared_ptr<Texture> fromTexture(std::shared_ptr<Texture> parent, const fl::Rectangle& region);

  double width() const { return region_.width; }
  double height() const { return region_.height; }
  // The region in the root's pixels.
  const fl::Rectangle& region() const { return region_; }
  const std::shared_ptr<Texture>& parent() const { return parent_; }
  bool disposed() const;
  // Frees the pixels of a root texture; a sub-texture only stops drawing.
  void dispose();

  // Fills the local rectangle (0, 0, width, height) with the texture, cr's matrix being local ->
  // device. Draws nothing once disposed.
  void draw(cairo_t* cr, double alpha, bool smoothing = true) const;
  // The texture's pixels in a new image surface of its size (whole pixels), each colour multiplied by
  // tint (0xFFFFFF: unchanged); null once disposed. The caller destroys it.
  cairo_surface_t* copyPixels(uint32_t tint = 0xFFFFFF) const;

 private:
  Texture() = default;
  const Texture& root() const { return parent_ ? parent_->root() : *this; }
  cairo_pattern_t* pattern() const;

  std::shared_ptr<fl::BitmapData> data_;  // roots only
  std::shared_ptr<Texture> parent_;       // sub-textures only
  fl::Rectangle region_;
  bool disposed_ = false;
  mutable cairo_pattern_t* pattern_ = nullptr;  // roots only
};

}  // namespace gpu
