#include "gpu/Texture.h"

#include <algorithm>
#include <cmath>

#include "fl/Render.h"
#include "gpu/Atf.h"
#include "gpu/Log.h"

namespace gpu {

const rt::ClassInfo& Texture::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Texture>("starling.textures.Texture", &rt::Object::cls())
                                     .prop("width", &Texture::width, nullptr)
                                     .prop("height", &Texture::height, nullptr);
  return c;
}

Texture::~Texture() {
  if (pattern_) cairo_pattern_destroy(pattern_);
}

std::shared_ptr<Texture> Texture::fromBitmapData(std::shared_ptr<fl::BitmapData> data) {
  if (!data || data->disposed()) return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  t->region_ = {0, 0, double(data->width()), double(data->height())};
  t->data_ = std::move(data);
  return t;
}

std::shared_ptr<Texture> Texture::fromPng(const std::string& bytes, const std::string& what) {
  auto data = fl::BitmapData::decodePng(bytes);
  if (!data) {
    log("Texture: " + (what.empty() ? std::string("the picture") : what) + " is not a PNG that decodes");
    return nullptr;
  }
  return fromBitmapData(std::move(data));
}

std::shared_ptr<Texture> Texture::fromAtf(const std::string& bytes, const std::string& what) {
  std::string error;
  auto data = atf::decode(bytes, &error);
  if (!data) {
    log("Texture: " + (what.empty() ? std::string("the ATF texture") : what) + " refused: " + error);
    return nullptr;
  }
  return fromBitmapData(std::move(data));
}

std::shared_ptr<Texture> Texture::fromTexture(std::shared_ptr<Texture> parent, const fl::Rectangle& region) {
  if (!parent) return nullptr;
  std::shared_ptr<Texture> t(new Texture());
  t->region_ = {parent->region_.x + region.x, parent->region_.y + region.y, region.width, region.height};
  t->parent_ = std::move(parent);
  return t;
}

bool Texture::disposed() const {
  if (disposed_) return true;
  if (parent_) return parent_->disposed();
  return !data_ || data_->disposed();
}

void Texture::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (pattern_) {
    cairo_pattern_destroy(pattern_);
    pattern_ = nullptr;
  }
  if (data_) data_->dispose();
}

cairo_pattern_t* Texture::pattern() const {
  if (!pattern_ && data_ && data_->surface()) pattern_ = cairo_pattern_create_for_surface(data_->surface());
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
  cairo_pattern_set_filter(p, smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, region_.width, region_.height);
  fl::Renderer::fillWithAlpha(cr, alpha);
}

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
