#include "fl/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fl/Render.h"

namespace fl {

namespace {

uint32_t premultiply(uint32_t argb, bool transparent) {
  uint32_t a = transparent ? argb >> 24 : 0xFF;
  if (a == 0xFF) return argb | 0xFF000000u;
  auto ch = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

uint32_t unpremultiply(uint32_t p, bool transparent) {
  if (!transparent) return p | 0xFF000000u;
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 0xFF) return p;
  auto ch = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

struct PngReader {
  const std::string& bytes;
  size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->pos + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

const rt::ClassInfo& BitmapData::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<BitmapData>("flash.display.BitmapData", &rt::Object::cls())
          .prop("width", &BitmapData::width, nullptr)
          .prop("height", &BitmapData::height, nullptr)
          .prop("transparent", &BitmapData::transparent, nullptr);
  return c;
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(std::clamp(width, 0, 8191)), height_(std::clamp(height, 0, 8191)), transparent_(transparent) {
  surface_ =
      cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_);
  fillRect(rect(), fillColor);
}

BitmapData::~BitmapData() { dispose(); }

std::shared_ptr<BitmapData> BitmapData::fromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  auto fmt = cairo_image_surface_get_format(surface);
  if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return nullptr;
  std::shared_ptr<BitmapData> b(new BitmapData());
  b->surface_ = cairo_surface_reference(surface);
  b->width_ = cairo_image_surface_get_width(surface);
  b->height_ = cairo_image_surface_get_height(surface);
  b->transparent_ = fmt == CAIRO_FORMAT_ARGB32;
  return b;
}

std::shared_ptr<BitmapData> BitmapData::loadPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  auto b = fromSurface(s);
  cairo_surface_destroy(s);
  return b;
}

std::shared_ptr<BitmapData> BitmapData::decodePng(const std::string& bytes) {
  PngReader r{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &r);
  auto b = fromSurface(s);
  cairo_surface_destroy(s);
  return b;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return unpremultiply(reinterpret_cast<const uint32_t*>(row)[x], transparent_);
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cairo_surface_flush(surface_);
  auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  reinterpret_cast<uint32_t*>(row)[x] = premultiply(argb, transparent_);
  cairo_surface_mark_dirty(surface_);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  if (!surface_) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  double a = transparent_ ? (argb >> 24) / 255.0 : 1.0;
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, a);
  cairo_rectangle(cr, std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void BitmapData::draw(const DisplayObject& source, const std::optional<Matrix>& matrix,
                      const std::optional<Rectangle>& clip, bool /*smoothing*/) {
  if (!surface_) return;
  cairo_t* cr = cairo_create(surface_);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  Matrix m = matrix.value_or(Matrix());
  RenderState rs{m * source.concatenatedMatrix().inverted()};
  if (source.visible()) Renderer::renderAt(rs, cr, source, m, 1.0, false);
  cairo_destroy(cr);
}

void BitmapData::draw(const BitmapData& source, const std::optional<Matrix>& matrix) {
  if (!surface_ || !source.surface_) return;
  cairo_t* cr = cairo_create(surface_);
  Renderer::setMatrix(cr, matrix.value_or(Matrix()));
  cairo_set_source_surface(cr, source.surface_, 0, 0);
  cairo_rectangle(cr, 0, 0, source.width_, source.height_);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& dest) {
  if (!surface_ || !source.surface_) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source.surface_, dest.x - sourceRect.x, dest.y - sourceRect.y);
  cairo_rectangle(cr, dest.x, dest.y, sourceRect.width, sourceRect.height);
  cairo_fill(cr);
  cairo_destroy(cr);
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
  auto b = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
  if (surface_) b->copyPixels(*this, rect(), {0, 0});
  return b;
}

void BitmapData::dispose() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = 0;
}

bool BitmapData::writePng(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// ---------------------------------------------------------------- Bitmap

const rt::ClassInfo& Bitmap::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Bitmap>("flash.display.Bitmap", &DisplayObject::cls())
          .prop("smoothing", &Bitmap::smoothing, &Bitmap::setSmoothing)
          .prop("pixelSnapping", &Bitmap::pixelSnapping, &Bitmap::setPixelSnapping)
          .raw("bitmapData", rt::Property{[](const rt::Object& o) {
                                            return rt::Value(static_cast<const Bitmap&>(o).bitmapData());
                                          },
                                          [](rt::Object& o, const rt::Value& v) {
                                            static_cast<Bitmap&>(o).setBitmapData(v.as<BitmapData>());
                                          }});
  return c;
}

Rectangle Bitmap::ownBounds() const {
  if (!data_) return {};
  return data_->rect();
}

void Bitmap::drawContent(RenderState&, cairo_t* cr, const Matrix& m, double alpha) const {
  if (!data_ || !data_->surface()) return;
  Renderer::setMatrix(cr, m);
  cairo_set_source_surface(cr, data_->surface(), 0, 0);
  // Unscaled, unrotated bitmaps at whole pixels need no filtering.
  bool plain = m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0;
  cairo_pattern_set_filter(cairo_get_source(cr),
                           smoothing_ && !plain ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  if (alpha >= 1) {
    cairo_fill(cr);
  } else {
    cairo_save(cr);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }
  cairo_identity_matrix(cr);
}

void Bitmap::addOwnPath(cairo_t* cr, const Matrix& m) const {
  if (!data_) return;
  Renderer::setMatrix(cr, m);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  cairo_identity_matrix(cr);
}

}  // namespace fl
