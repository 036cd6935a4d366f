#include "gpu/TextField.h"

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
  fl::TextFormat f(fontName_, fontSize_, color_, bold_, false, false, hAlign_);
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
  double dy = 0;
  double spare = boxH_ - (field_->textHeight() + 2 * kGutter);
  if (vAlign_ == "center") dy = spare / 2;
  if (vAlign_ == "bottom") dy = spare;
  fl::RenderState rs{Matrix()};
  field_->drawContent(rs, cr, dy == 0 ? m : m * Matrix::translation(0, dy), alpha);
}

}  // namespace gpu
