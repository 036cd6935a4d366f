/*
 * Gives the scene graph drawable pictures: a root texture holds pixels, and a region texture shows
 * a rectangle of its parent's pixels and keeps that parent alive. Drawing takes the root's cairo
 * pattern, created on first use, and maps the region onto it. PNG bytes may wait undecoded until
 * pixels are first needed. The pattern is shared by all regions of a root, so each draw sets its
 * matrix and filter again before use.
 */
#include "gpu/Texture.h"

#include <algorithm>
#include <cmath>

#include "fl/Picture.h"
#include "fl/Render.h"
#include "gpu/Atf.h"
#include "gpu/Log.h"
#include "gpu/SampledFill.h"

namespace gpu {

// Width and height are given no setter, so they can be read by name but not written.
const rt::ClassInfo& Texture::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Texture>("starling.textures.Texture", &rt::Object::cls())
                                     .prop("width", &Texture::width, nullptr)
                                     .prop("height", &Texture::height, nullptr);
  return c;
}

Texture::~Texture() {
  if (pattern_) cairo_pattern_destroy(pattern_);
}

// Wraps pixels as a root covering all of them. data must not be null, and its size is read before
// the pointer is moved away.
std::shared_ptr<Texture> Texture::adopt(std::shared_ptr<fl::BitmapData> data) {
  std::shared_ptr<Texture> t(new Texture());
  t->region_ = {0, 0, double(data->width()), double(data->height())};
  t->data_ = std::move(data);
  return t;
}

// Makes this object a root whose pixels can be drawn into later. drawnInto_ keeps regionOpaque()
// from reporting, or caching, an answer that the next drawing could change.
void Texture::initRoot(std::shared_ptr<fl::BitmapData> data, bool mipMaps, double scale,
                       const std::string& format, bool repeat) {
  region_ = {0, 0, double(data->width()), double(data->height())};
  data_ = std::move(data);
  mipMapping_ = mipMaps;
  optimizedForRenderTexture_ = true;
  scale_ = scale > 0 ? scale : 1;
  format_ = format;
  repeat_ = repeat;
  drawnInto_ = true;
}

// Returns null for missing or disposed data, or when it cannot be shared. A scale of zero or less
// becomes 1.
std::shared_ptr<Texture> Texture::fromBitmapData(const std::shared_ptr<fl::BitmapData>& data,
                                                 bool generateMipMaps, bool optimizeForRenderToTexture,
                                                 double scale, const std::string& format, bool repeat) {
  if (!data || data->disposed()) return nullptr;
  auto share = data->share();
  if (!share) return nullptr;
  auto t = adopt(std::move(share));
  t->mipMapping_ = generateMipMaps;
  t->optimizedForRenderTexture_ = optimizeForRenderToTexture;
  t->scale_ = scale > 0 ? scale : 1;
  t->format_ = format;
  t->repeat_ = repeat;
  return t;
}

std::shared_ptr<Texture> Texture::fromBitmap(const fl::Bitmap& bitmap, bool generateMipMaps,
                                             bool optimizeForRenderToTexture, double scale,
                                             const std::string& format, bool repeat) {
  return fromBitmapData(bitmap.bitmapData(), generateMipMaps, optimizeForRenderToTexture, scale, format,
                        repeat);
}

// Postpones the decoding of a PNG whose size can be read from its header, since the region needs
// only that size. Other pictures are decoded at once. A texture returned for a PNG may therefore
// still fail to decode later, in pixels().
std::shared_ptr<Texture> Texture::fromPng(std::string bytes, const std::string& what) {
  if (fl::pictureFormat(bytes) == fl::PictureFormat::Png)
    if (auto size = fl::pngPictureSize(bytes)) {
      std::shared_ptr<Texture> t(new Texture());
      t->region_ = {0, 0, double(size->width), double(size->height)};
      t->png_ = std::make_unique<PendingPng>(PendingPng{std::move(bytes), what});
      return t;
    }
  std::string why;
  auto data = fl::decodePicture(bytes, &why);
  if (!data) {
    log("Texture: " + (what.empty() ? std::string("the picture") : what) + " does not decode: " + why);
    return nullptr;
  }
  return adopt(std::move(data));
}

// Logs a failure itself, whereas fromAtfData() only hands the reason to its caller.
std::shared_ptr<Texture> Texture::fromAtf(const std::string& bytes, const std::string& what) {
  std::string error;
  auto t = fromAtfData(bytes, 1, false, false, &error);
  if (!t) log("Texture: " + (what.empty() ? std::string("the ATF texture") : what) + " refused: " + error);
  return t;
}

std::shared_ptr<Texture> Texture::fromAtfData(const std::string& bytes, double scale, bool useMipMaps,
                                              bool repeat, std::string* why) {
  std::string error;
  auto data = atf::decode(bytes, &error);
  if (!data) {
    // why may be null when the caller does not want the reason.
    if (why) *why = error;
    return nullptr;
  }
  auto t = adopt(std::move(data));
  t->mipMapping_ = useMipMaps;
  t->scale_ = scale > 0 ? scale : 1;
  t->repeat_ = repeat;
  t->premultipliedAlpha_ = false;
  return t;
}

std::shared_ptr<Texture> Texture::fromTexture(std::shared_ptr<Texture> parent, const fl::Rectangle& region,
                                              const std::optional<fl::Rectangle>& frame) {
  if (!parent) return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  // The parent's region already counts from the root's corner, so nested regions add up: (10, 5)
  // inside a region at (64, 32) is stored as (74, 37). Drawing can then go to the root without
  // walking the chain.
  t->region_ = {parent->region_.x + region.x, parent->region_.y + region.y, region.width, region.height};
  t->frame_ = frame;
  t->parent_ = std::move(parent);
  return t;
}

// Decodes a waiting PNG on first use. The bytes are moved out before decoding, so a failure is
// logged once and not tried again; data_ then stays null and disposed() turns true. The reference
// returned can therefore hold a null pointer.
const std::shared_ptr<fl::BitmapData>& Texture::pixels() const {
  if (png_) {
    auto png = std::move(png_);
    std::string why;
    data_ = fl::decodePicture(png->bytes, &why);
    if (!data_)
      log("Texture: " + (png->what.empty() ? std::string("the picture") : png->what) +
          " does not decode: " + why);
  }
  return data_;
}

cairo_surface_t* Texture::basePixels() const {
  if (disposed()) return nullptr;
  const auto& data = root().pixels();
  return data ? data->surface() : nullptr;
}

// Turns coordinates within the region, 0 to 1, into coordinates within the root. For a region at
// (64, 32) of 128 by 64 in a root of 256 by 128, (1, 0) becomes ((64 + 128) / 256, 32 / 128) =
// (0.75, 0.25). An empty root returns uv unchanged, which avoids dividing by zero.
fl::Point Texture::adjustTexCoords(const fl::Point& uv) const {
  const Texture& r = root();
  double w = r.region_.width, h = r.region_.height;
  if (w <= 0 || h <= 0) return uv;
  return {(region_.x - r.region_.x + uv.x * region_.width) / w,
          (region_.y - r.region_.y + uv.y * region_.height) / h};
}

// Tells whether every pixel the region touches has full alpha. The scan runs once; a negative
// regionOpaque_ means it has not been done. Edges are rounded outwards, so a region from 10.5 to
// 15.5 checks columns 10 to 15. A region that is empty or reaches past the surface counts as not
// opaque, which also keeps the loop inside the pixel data.
bool Texture::regionOpaque() const {
  if (root().drawnInto_ || disposed()) return false;
  if (regionOpaque_ >= 0) return regionOpaque_ == 1;
  cairo_surface_t* s = basePixels();
  if (!s) return false;
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int x0 = int(std::floor(region_.x));
  int y0 = int(std::floor(region_.y));
  const int x1 = int(std::ceil(region_.right())), y1 = int(std::ceil(region_.bottom()));
  const cairo_format_t format = cairo_image_surface_get_format(s);
  bool opaque = (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && x0 >= 0 && y0 >= 0 &&
                x1 <= w && y1 <= h && x0 < x1 && y0 < y1;
  // Pixels without alpha are opaque throughout.
  if (format == CAIRO_FORMAT_RGB24) y0 = y1;
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = y0; opaque && y < y1; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    uint32_t all = 0xFF000000u;
    // ANDing the row leaves the alpha byte at 0xFF only if every pixel has it; a single alpha of
    // 0xFE clears a bit.
    for (int x = x0; x < x1; ++x) all &= row[x];
    opaque = (all & 0xFF000000u) == 0xFF000000u;
  }
  regionOpaque_ = opaque ? 1 : 0;
  return opaque;
}

// A region is disposed when it or any ancestor is. A waiting PNG counts as live, so callers that
// pass this test must still allow for a decode that fails.
bool Texture::disposed() const {
  if (disposed_) return true;
  if (parent_) return parent_->disposed();
  if (png_) return false;
  return !data_ || data_->disposed();
}

// On a root this disposes the pixels, and with them every region that shows them. A region has no
// pixels of its own, so its parent stays usable.
void Texture::dispose() {
  if (disposed_) return;
  disposed_ = true;
  png_.reset();
  if (pattern_) {
    cairo_pattern_destroy(pattern_);
    pattern_ = nullptr;
  }
  if (data_) data_->dispose();
}

// The texture owns the pattern, so callers must not destroy it. pixels() has to run before data_
// is read, as it may be what fills it; the result is null when there is nothing to show.
cairo_pattern_t* Texture::pattern() const {
  if (!pattern_ && pixels() && data_->surface()) {
    pattern_ = cairo_pattern_create_for_surface(data_->surface());
    if (repeat_) cairo_pattern_set_extend(pattern_, CAIRO_EXTEND_REPEAT);
  }
  return pattern_;
}

void Texture::draw(cairo_t* cr, double alpha, bool smoothing) const {
  if (alpha <= 0 || disposed()) return;
  cairo_pattern_t* p = root().pattern();
  if (!p) return;
  // Pattern space is the root's pixels: local (0, 0) is the region's corner.
  cairo_matrix_t pm;
  cairo_matrix_init_translate(&pm, region_.x, region_.y);
  cairo_pattern_set_matrix(p, &pm);
  cairo_pattern_set_filter(p, smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, region_.width, region_.height);
  // Turned and scaled pictures go through the own sampler where it can draw; the rest through cairo.
  if (smoothing && !root().repeat_ && sampledDraw(cr, root().data_->surface(), region_, alpha)) return;
  fl::Renderer::fillWithAlpha(cr, alpha);
}

// Copies the region, tinted if asked, into a new surface that the caller must destroy. Sizes are
// rounded up and at least 1 pixel.
cairo_surface_t* Texture::copyPixels(uint32_t tint) const {
  if (disposed()) return nullptr;
  cairo_pattern_t* p = root().pattern();
  if (!p) return nullptr;
  int w = std::max(1, int(std::ceil(region_.width))), h = std::max(1, int(std::ceil(region_.height)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_matrix_t pm;
  cairo_matrix_init_translate(&pm, region_.x, region_.y);
  cairo_pattern_set_matrix(p, &pm);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_destroy(cr);
  if ((tint & 0xFFFFFF) != 0xFFFFFF) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
      for (int x = 0; x < w; ++x) {
        uint32_t px = row[x];
        // ARGB32 colours are premultiplied by alpha. Scaling them by at most 1 keeps them within
        // it, so alpha needs no undoing: 0x80804020 under tint 0x80FFFF gives red 128 * 128 / 255
        // = 64, thus 0x80404020.
        uint32_t r = ((px >> 16) & 0xFF) * tr / 255, g = ((px >> 8) & 0xFF) * tg / 255,
                 b = (px & 0xFF) * tb / 255;
        row[x] = (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
    }
    cairo_surface_mark_dirty(s);
  }
  return s;
}

}  // namespace gpu

namespace gpu {

// Draws a triangle of the texture onto a local one by building the affine map between them. uv
// runs from 0 to 1 within the region, not the root.
void Texture::drawTriangle(cairo_t* cr, const fl::Point (&local)[3], const fl::Point (&uv)[3], double alpha,
                           bool smoothing, uint32_t tint) const {
  if (alpha <= 0 || disposed()) return;
  // A tinted texture draws from a tinted copy of its region, which starts at (0, 0).
  cairo_surface_t* tinted = (tint & 0xFFFFFF) != 0xFFFFFF ? copyPixels(tint) : nullptr;
  cairo_pattern_t* p = tinted ? cairo_pattern_create_for_surface(tinted) : root().pattern();
  if (!p) return;
  double ox = tinted ? 0 : region_.x, oy = tinted ? 0 : region_.y;
  // Frees the tinted copy and its pattern on every return below. Without a tint, surface is null
  // and the root's shared pattern is left alone.
  struct Release {
    cairo_surface_t* surface;
    cairo_pattern_t* pattern;
    ~Release() {
      if (!surface) return;
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(surface);
    }
  } release{tinted, p};
  // The unit triangle to the local one, and to the texture one in the root's (or the copy's) pixels.
  auto at = [&](const fl::Point& q) {
    return fl::Point{ox + q.x * region_.width, oy + q.y * region_.height};
  };
  fl::Point t0 = at(uv[0]), t1 = at(uv[1]), t2 = at(uv[2]);
  cairo_matrix_t toLocal, toTexture, map;
  cairo_matrix_init(&toLocal, local[1].x - local[0].x, local[1].y - local[0].y, local[2].x - local[0].x,
                    local[2].y - local[0].y, local[0].x, local[0].y);
  cairo_matrix_init(&toTexture, t1.x - t0.x, t1.y - t0.y, t2.x - t0.x, t2.y - t0.y, t0.x, t0.y);
  if (cairo_matrix_invert(&toLocal) != CAIRO_STATUS_SUCCESS) return;  // a flat triangle covers nothing
  // The inverse takes a local point to the unit triangle, and toTexture takes that to pixels, the
  // direction a pattern matrix needs. With local corners (0, 0), (10, 0), (0, 10) and texture
  // corners (0, 0), (20, 0), (0, 20), the point (5, 5) goes to (0.5, 0.5) and then (10, 10).
  cairo_matrix_multiply(&map, &toLocal, &toTexture);
  // A texture triangle squeezed to a line or a point maps nothing back: no pixels to show.
  cairo_matrix_t check = map;
  // The test runs on a copy because cairo_matrix_invert overwrites its argument, and map itself is
  // still needed.
  if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return;
  cairo_pattern_set_matrix(p, &map);
  cairo_pattern_set_filter(p, smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Saving and restoring keeps the antialias setting and the source from leaking into later
  // drawing.
  cairo_save(cr);
  // Without edge smoothing two triangles that share an edge cover each pixel on it once, as a GPU draws
  // them; smoothed edges would leave a seam.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source(cr, p);
  cairo_move_to(cr, local[0].x, local[0].y);
  cairo_line_to(cr, local[1].x, local[1].y);
  cairo_line_to(cr, local[2].x, local[2].y);
  cairo_close_path(cr);
  fl::Renderer::fillWithAlpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace gpu
