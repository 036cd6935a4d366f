// Textures: pixels in an fl::BitmapData, and regions of them. A sub-texture shares its parent's pixels
// (no copy); every texture cut from one root draws through the root's one cairo pattern.
// A texture made from bitmap data holds the pixels as they were (the upload): it shares them until the
// bitmap data changes, which then copies them once; the bitmap data stays the caller's, and disposing
// the texture leaves it alone. The creation
// flags are kept and can be read; mipmaps are not drawn, and a repeating root tiles where texture
// coordinates run past its edges (Image::setTexCoords).
// dispose() may be called more than once; a disposed texture (or one whose root was disposed) draws
// nothing.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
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

  // A texture of the bitmap data's pixels as they are now; null for null or disposed data.
  static std::shared_ptr<Texture> fromBitmapData(const std::shared_ptr<fl::BitmapData>& data,
                                                 bool generateMipMaps = true,
                                                 bool optimizeForRenderToTexture = false, double scale = 1,
                                                 const std::string& format = "bgra", bool repeat = false);
  // The same of the bitmap's data.
  static std::shared_ptr<Texture> fromBitmap(const fl::Bitmap& bitmap, bool generateMipMaps = true,
                                             bool optimizeForRenderToTexture = false, double scale = 1,
                                             const std::string& format = "bgra", bool repeat = false);
  // A texture of PNG or JPEG bytes (fl/Picture.h); bytes that do not decode are logged (with what, e.g.
  // the file name, and why) and give null. A PNG whose header and chunk list pass keeps its bytes and
  // decodes them when its pixels are first needed (drawn, copied or read): its size is the header's
  // from the start, and image data found damaged then is logged as above and leaves the texture
  // drawing nothing, as a disposed one. A JPEG is decoded at once.
  static std::shared_ptr<Texture> fromPng(std::string bytes, const std::string& what = "");
  // A texture of an ATF container (gpu/Atf.h), straight alpha, without mipmaps, at scale 1; one that is
  // refused is logged with why and gives null.
  static std::shared_ptr<Texture> fromAtf(const std::string& bytes, const std::string& what = "");
  // The same, read at once, with the creation flags; a refused container gives null and why in *why
  // (nothing logged).
  static std::shared_ptr<Texture> fromAtfData(const std::string& bytes, double scale = 1,
                                              bool useMipMaps = true, bool repeat = false,
                                              std::string* why = nullptr);
  // The region of parent (in parent's points), sharing its pixels. frame: where the region lies in the
  // untrimmed picture (a trimmed atlas region), if it was trimmed.
  static std::shared_ptr<Texture> fromTexture(std::shared_ptr<Texture> parent, const fl::Rectangle& region,
                                              const std::optional<fl::Rectangle>& frame = std::nullopt);

  double width() const { return region_.width; }
  double height() const { return region_.height; }
  // The region in the root's pixels.
  const fl::Rectangle& region() const { return region_; }
  const std::shared_ptr<Texture>& parent() const { return parent_; }
  bool disposed() const;
  // The creation flags (a sub-texture answers its root's).
  bool mipMapping() const { return root().mipMapping_; }
  bool optimizedForRenderTexture() const { return root().optimizedForRenderTexture_; }
  double scale() const { return root().scale_; }
  const std::string& format() const { return root().format_; }
  bool repeat() const { return root().repeat_; }
  // Whether the pixels hold colours multiplied by alpha (PNG and bitmap data do; ATF does not).
  bool premultipliedAlpha() const { return root().premultipliedAlpha_; }
  // The untrimmed rectangle of a trimmed region (x, y negative offsets), or none.
  const std::optional<fl::Rectangle>& frame() const { return frame_; }
  // The GPU base: the root texture that owns the pixels.
  const Texture& base() const { return root(); }
  // The base's pixels (premultiplied ARGB32), null once disposed.
  cairo_surface_t* basePixels() const;
  // Whether the base holds its pixels: false while a PNG's bytes wait for their first use.
  bool pixelsDecoded() const { return !root().png_; }
  // Texture coordinates relative to this texture (0..1 across its region) as coordinates of the base.
  fl::Point adjustTexCoords(const fl::Point& uv) const;
  // Frees the pixels of a root texture; a sub-texture only stops drawing.
  void dispose();

  // Whether every texel of the region (its whole pixels) is opaque: worked out once and kept, as the
  // pixels a texture holds do not change; a render texture, whose pixels are drawn into, answers false,
  // as does a disposed one or a region past the pixels' edges.
  bool regionOpaque() const;

  // Fills the local rectangle (0, 0, width, height) with the texture, cr's matrix being local ->
  // device. Draws nothing once disposed.
  void draw(cairo_t* cr, double alpha, bool smoothing = true) const;
  // Fills the triangle of the local points with the texture points at the relative coordinates uv
  // (0..1 across this texture's region), through the one affine map between the two triangles; tint
  // multiplies the colours as in copyPixels.
  void drawTriangle(cairo_t* cr, const fl::Point (&local)[3], const fl::Point (&uv)[3], double alpha,
                    bool smoothing = true, uint32_t tint = 0xFFFFFF) const;
  // The texture's pixels in a new image surface of its size (whole pixels), each colour multiplied by
  // tint (0xFFFFFF: unchanged); null once disposed. The caller destroys it.
  cairo_surface_t* copyPixels(uint32_t tint = 0xFFFFFF) const;

 protected:
  Texture() = default;
  // Makes this a root texture over data (kept, not copied) with the creation flags (render textures).
  void initRoot(std::shared_ptr<fl::BitmapData> data, bool mipMaps, double scale, const std::string& format,
                bool repeat);
  // The pixels of a root texture.
  const std::shared_ptr<fl::BitmapData>& rootData() const { return pixels(); }

 private:
  static std::shared_ptr<Texture> adopt(std::shared_ptr<fl::BitmapData> data);
  const Texture& root() const { return parent_ ? parent_->root() : *this; }
  cairo_pattern_t* pattern() const;
  // A root's pixels, decoding the PNG bytes it still waits on.
  const std::shared_ptr<fl::BitmapData>& pixels() const;

  struct PendingPng {
    std::string bytes, what;
  };
  mutable std::shared_ptr<fl::BitmapData> data_;  // roots only
  mutable std::unique_ptr<PendingPng> png_;       // roots made by fromPng, until the first use
  std::shared_ptr<Texture> parent_;               // sub-textures only
  fl::Rectangle region_;
  bool disposed_ = false;
  bool mipMapping_ = false, optimizedForRenderTexture_ = false, repeat_ = false, premultipliedAlpha_ = true;
  std::optional<fl::Rectangle> frame_;
  double scale_ = 1;
  std::string format_ = "bgra";
  mutable cairo_pattern_t* pattern_ = nullptr;  // roots only
  bool drawnInto_ = false;                      // roots of render textures
  mutable signed char regionOpaque_ = -1;       // unknown, no, yes
};

}  // namespace gpu
