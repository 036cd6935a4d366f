#include "gpu/TextField.h"

#include <algorithm>
#include <cmath>

#include "fl/Filters.h"
#include "fl/Render.h"
#include "fl/TextField.h"

namespace gpu {

namespace {
constexpr double kGutter = 2;  // the display list's text inset, on each side
}

const rt::ClassInfo& TextField::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<TextField>("starling.text.TextField", &DisplayObject::cls())
          .prop("text", &TextField::text, &TextField::setText)
          .prop("fontName", &TextField::fontName, &TextField::setFontName)
          .prop("fontSize", &TextField::fontSize, &TextField::setFontSize)
          .prop("color", &TextField::color, &TextField::setColor)
          .prop("bold", &TextField::bold, &TextField::setBold)
          .prop("italic", &TextField::italic, &TextField::setItalic)
          .prop("hAlign", &TextField::hAlign, &TextField::setHAlign)
          .prop("vAlign", &TextField::vAlign, &TextField::setVAlign)
          .prop("autoSize", &TextField::autoSize, &TextField::setAutoSize);
  return c;
}

TextField::TextField(double width, double height, const std::string& text, const std::string& fontName,
                     double fontSize, uint32_t color, bool bold)
    : text_(text),
      fontName_(fontName),
      fontSize_(fontSize),
      color_(color & 0xFFFFFF),
      bold_(bold),
      boxW_(width),
      boxH_(height),
      field_(std::make_shared<fl::TextField>()) {
  field_->setEmbedFonts(true);  // registered names draw with their family, others by name
  relayout();
}

TextField::~TextField() = default;

void TextField::relayout() {
  uint32_t shown = color_;
  if (tint_ != 0xFFFFFF) {
    auto mul = [&](int shift) {
      return (((color_ >> shift) & 0xFF) * ((tint_ >> shift) & 0xFF) / 255) << shift;
    };
    shown = mul(16) | mul(8) | mul(0);
  }
  fl::TextFormat f(fontName_, fontSize_, shown, bold_, italic_, false, hAlign_);
  field_->setAutoSize("none");
  field_->setDefaultTextFormat(f);
  field_->setText(text_);
  field_->setTextFormat(f);
  if (autoSize_) {
    field_->setAutoSize("left");
    boxW_ = field_->width();
    boxH_ = field_->height();
  } else {
    field_->setWidth(boxW_);
    field_->setHeight(boxH_);
  }
}

void TextField::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  relayout();
}
void TextField::setFontName(const std::string& f) {
  if (f == fontName_) return;
  fontName_ = f;
  relayout();
}
void TextField::setFontSize(double s) {
  fontSize_ = s;
  relayout();
}
void TextField::setColor(uint32_t c) {
  color_ = c & 0xFFFFFF;
  relayout();
}
void TextField::setBold(bool b) {
  bold_ = b;
  relayout();
}
void TextField::setItalic(bool b) {
  italic_ = b;
  relayout();
}
void TextField::setTint(uint32_t c) {
  tint_ = c & 0xFFFFFF;
  relayout();
}
void TextField::setHAlign(const std::string& a) {
  hAlign_ = a;
  relayout();
}
void TextField::setAutoSize(bool v) {
  autoSize_ = v;
  relayout();
}
void TextField::setWidth(double w) {
  boxW_ = w;
  relayout();
}
void TextField::setHeight(double h) {
  boxH_ = h;
  relayout();
}

double TextField::textWidth() const { return field_->textWidth(); }
double TextField::textHeight() const { return field_->textHeight(); }

void TextField::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (text_.empty()) return;
  if (nativeFilters_.empty()) {
    drawText(cr, m, alpha);
    return;
  }
  // The text drawn alone, with room for the filters, then filtered.
  int pad = 0;
  for (const auto& f : nativeFilters_) pad += f ? f->padding() : 0;
  pad = std::min(pad, 512);
  Rectangle b = m.transformRect(localBounds());
  if (b.isEmpty()) return;
  Rectangle area{std::floor(b.x) - pad, std::floor(b.y) - pad, std::ceil(b.width) + 2.0 * pad + 1,
                 std::ceil(b.height) + 2.0 * pad + 1};
  // Only what can show: the visible area with the filters' margin.
  double cx1, cy1, cx2, cy2;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_restore(cr);
  area = area.intersection({std::floor(cx1) - pad, std::floor(cy1) - pad,
                            std::ceil(cx2 - cx1) + 2.0 * pad + 1, std::ceil(cy2 - cy1) + 2.0 * pad + 1});
  if (area.isEmpty() || area.width > 16384 || area.height > 16384) return;
  int w = int(area.width), h = int(area.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sub = cairo_create(s);
  drawText(sub, Matrix::translation(-area.x, -area.y) * m, 1.0);
  cairo_destroy(sub);
  cairo_surface_flush(s);
  fl::PixelBuffer px{cairo_image_surface_get_data(s), w, h, cairo_image_surface_get_stride(s)};
  for (const auto& f : nativeFilters_)
    if (f) f->apply(px);
  cairo_surface_mark_dirty(s);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Only over the filters' output: an operator that clears what it does not cover ("none") must not
  // clear the rest of the frame.
  cairo_rectangle(cr, area.x, area.y, w, h);
  cairo_clip(cr);
  cairo_set_source_surface(cr, s, area.x, area.y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

void TextField::drawText(cairo_t* cr, const Matrix& m, double alpha) const {
  double dy = 0;
  double spare = boxH_ - (field_->textHeight() + 2 * kGutter);
  if (vAlign_ == "center") dy = spare / 2;
  if (vAlign_ == "bottom") dy = spare;
  fl::RenderState rs{Matrix()};
  field_->drawContent(rs, cr, dy == 0 ? m : m * Matrix::translation(0, dy), alpha);
}

}  // namespace gpu
