/*
 * Lays out and draws one box of text for the scene graph, either through an inner fl::TextField or
 * glyph by glyph from a registered bitmap font. Setters that affect layout or text colour store
 * the value and call relayout(), which pushes the whole state into the inner field and, when the
 * box sizes itself, reads the box back. Drawing looks the font name up among the bitmap fonts
 * first. Otherwise the inner field draws, straight to the target or, when there are filters,
 * through an offscreen surface. The bitmap font table is shared by the whole process.
 */
#include "gpu/TextField.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "fl/Filters.h"
#include "fl/FrameRecord.h"
#include "fl/Render.h"
#include "fl/TextField.h"
#include "gpu/BitmapFont.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"

namespace gpu {

namespace {
constexpr double kGutter = 2;  // the display list's text inset, on each side

// Being a function static, the table is built on first use, so a font can be registered during
// static initialisation elsewhere.
std::map<std::string, std::shared_ptr<BitmapFont>>& bitmapFonts() {
  static std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
  return fonts;
}

// The code points of UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::vector<int> codePoints(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 matches no case and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9 it is 0x1F, leaving 3; the loop then
    // makes (3 << 6) | 0x29 = 0xE9.
    int cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((n >> 6) != 2) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a broken sequence only the lead byte is skipped, so a valid character right behind it
    // is still decoded.
    i += ok ? size_t(len) : 1;
  }
  return out;
}
}  // namespace

void TextField::registerBitmapFont(std::shared_ptr<BitmapFont> font, const std::string& name) {
  if (!font) return;
  // std::move is only a cast here: the key is worked out before the assignment empties font, so
  // font->name() is still valid.
  bitmapFonts()[name.empty() ? font->name() : name] = std::move(font);
}

void TextField::unregisterBitmapFont(const std::string& name) { bitmapFonts().erase(name); }

std::shared_ptr<BitmapFont> TextField::getBitmapFont(const std::string& name) {
  auto it = bitmapFonts().find(name);
  return it == bitmapFonts().end() ? nullptr : it->second;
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

// Multiplies the text colour by the tint channel by channel, rounding down. Colour 0x808080 under
// tint 0xFF8000 gives 128, 128 * 128 / 255 = 64 and 0, that is 0x804000. A white tint returns the
// colour unchanged.
uint32_t TextField::shownColor() const {
  if (tint_ == 0xFFFFFF) return color_;
  auto mul = [&](int shift) {
    return (((color_ >> shift) & 0xFF) * ((tint_ >> shift) & 0xFF) / 255) << shift;
  };
  return mul(16) | mul(8) | mul(0);
}

// Brings the inner field in line with the members; a setter that changes layout must end here. The
// format is set as the default before the text goes in and applied again afterwards, so it also
// covers the characters just set. Auto-sizing is switched off first, so each call starts from the
// same state whichever mode was in force before.
void TextField::relayout() {
  pictureChanged();
  uint32_t shown = shownColor();
  fl::TextFormat f(fontName_, fontSize_, shown, bold_, italic_, false, hAlign_);
  field_->setAutoSize("none");
  field_->setDefaultTextFormat(f);
  field_->setText(text_);
  field_->setTextFormat(f);
  if (autoSize_ == "bothDirections") {
    field_->setAutoSize("left");
    // The box takes the measured size, so a width or height assigned in this mode is overwritten
    // by the relayout it triggers.
    boxW_ = field_->width();
    boxH_ = field_->height();
  } else if (autoSize_ == "horizontal") {
    field_->setAutoSize("left");
    boxW_ = field_->width();
    // The width is read while auto-sizing is on; it is then turned off so that the height can be
    // set from the box.
    field_->setAutoSize("none");
    field_->setHeight(boxH_);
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
  if (fontSize_ == (s)) return;
  fontSize_ = s;
  relayout();
}
void TextField::setColor(uint32_t c) {
  if (color_ == (c & 0xFFFFFF)) return;
  color_ = c & 0xFFFFFF;
  relayout();
}
void TextField::setBold(bool b) {
  if (bold_ == (b)) return;
  bold_ = b;
  relayout();
}
void TextField::setItalic(bool b) {
  if (italic_ == (b)) return;
  italic_ = b;
  relayout();
}
void TextField::setTint(uint32_t c) {
  if (tint_ == (c & 0xFFFFFF)) return;
  tint_ = c & 0xFFFFFF;
  relayout();
}
void TextField::setHAlign(const std::string& a) {
  if (hAlign_ == (a)) return;
  hAlign_ = a;
  relayout();
}
void TextField::setAutoSize(const std::string& v) {
  // Unknown values are folded to "none" before the comparison, so replacing one with another
  // causes no relayout.
  const std::string kind = v == "horizontal" || v == "bothDirections" ? v : "none";
  if (autoSize_ == kind) return;
  autoSize_ = kind;
  relayout();
}
void TextField::setWidth(double w) {
  if (boxW_ == (w)) return;
  boxW_ = w;
  relayout();
}
void TextField::setHeight(double h) {
  if (boxH_ == (h)) return;
  boxH_ = h;
  relayout();
}

// With a registered bitmap font the text is laid out by that font (see drawBitmapText), not by the
// text engine.
double TextField::textWidth() const {
  if (auto font = getBitmapFont(fontName_)) {
    const BitmapLines lines = bitmapLines(*font);
    return lines.widths.empty() ? 0 : *std::max_element(lines.widths.begin(), lines.widths.end());
  }
  return field_->textWidth();
}
double TextField::textHeight() const {
  if (auto font = getBitmapFont(fontName_)) {
    // bitmapLines() gives one line even for empty text, which would otherwise count as one line
    // height.
    if (text_.empty()) return 0;
    const BitmapLines lines = bitmapLines(*font);
    return lines.lineHeight * double(lines.chars.size());
  }
  return field_->textHeight();
}

// Splits the text at "\n" and measures each line in box units. With a font of size 32 and a field
// of size 16 the scale is 0.5, so an advance of 20 adds 10. chars and widths start with one empty
// entry and grow together, so an index into one is valid in the other; "a\n\nb" gives three lines.
// Characters the font lacks are dropped and take no width.
TextField::BitmapLines TextField::bitmapLines(const BitmapFont& font) const {
  BitmapLines out;
  out.scale = fontSize_ / font.size();
  out.lineHeight = font.lineHeight() * out.scale;
  out.chars.resize(1);
  out.widths.assign(1, 0);
  for (int cp : codePoints(text_)) {
    if (cp == '\n') {
      out.chars.emplace_back();
      out.widths.push_back(0);
      continue;
    }
    auto ch = font.getChar(cp);
    if (!ch) continue;
    out.chars.back().push_back(ch);
    out.widths.back() += ch->xAdvance() * out.scale;
  }
  return out;
}

std::vector<std::shared_ptr<fl::BitmapFilter>> TextField::nativeFilters() const {
  return fl::cloneFilters(nativeFilters_);
}

// Filters do not touch the layout, so the picture is marked changed without a relayout.
void TextField::setNativeFilters(const std::vector<std::shared_ptr<fl::BitmapFilter>>& f) {
  nativeFilters_ = fl::cloneFilters(f);
  pictureChanged();
}

Rectangle TextField::damageBoundsIn(const Matrix& m) const {
  if (boxW_ <= 0 || boxH_ <= 0) return {};
  // The text is not clipped to its box: a text larger than the box reaches past it on either side
  // (by its alignment), glyphs overhang their advance, and the filters spread around it.
  double w = boxW_, h = boxH_;
  if (!text_.empty()) {
    w = std::max(w, field_->textWidth() + 4.0);
    h = std::max(h, field_->textHeight() + 4.0);
  }
  double pad = fontSize_ / 2 + 1;
  for (const auto& f : nativeFilters_) pad += f ? f->padding() : 0;
  pad = std::min(pad, 1024.0);
  // The whole excess is added on both sides, since alignment may push it all to one. A box 100
  // wide with text measuring 146 at size 12 and no filters gives 150 - 100 + 7 = 57 on each side.
  const double ox = w - boxW_ + pad, oy = h - boxH_ + pad;
  return m.transformRect({-ox, -oy, boxW_ + 2 * ox, boxH_ + 2 * oy});
}

void TextField::render(cairo_t* cr, const Matrix& m, double alpha) const {
  if (text_.empty()) return;
  if (auto font = getBitmapFont(fontName_)) {
    drawBitmapText(*font, cr, m, alpha);
    return;
  }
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
  // The extra pixel makes up for rounding position and size apart: from 0.9 with width 10 the text
  // ends at 10.9, but floor and ceil alone would stop at 10.
  Rectangle area{std::floor(b.x) - pad, std::floor(b.y) - pad, std::ceil(b.width) + 2.0 * pad + 1,
                 std::ceil(b.height) + 2.0 * pad + 1};
  // Only what can show: the visible area with the filters' margin.
  double cx1, cy1, cx2, cy2;
  cairo_save(cr);
  // Under the identity matrix the clip extents come out in device pixels, the same space as area.
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  cairo_restore(cr);
  area = area.intersection({std::floor(cx1) - pad, std::floor(cy1) - pad,
                            std::ceil(cx2 - cx1) + 2.0 * pad + 1, std::ceil(cy2 - cy1) + 2.0 * pad + 1});
  if (area.isEmpty() || area.width > 16384 || area.height > 16384) return;
  int w = int(area.width), h = int(area.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* sub = cairo_create(s);
  // The translation applies after m and moves area's corner to the surface's origin. Alpha stays 1
  // here because it is applied once, when the filtered result is painted.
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
  fl::FrameRecord::paint(cr, alpha);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(s);
}

void TextField::drawText(cairo_t* cr, const Matrix& m, double alpha) const {
  double dy = 0;
  // Negative when the text is taller than the box: height 20 with text of 30 gives 20 - 34 = -14,
  // so centring moves it up by 7.
  double spare = boxH_ - (field_->textHeight() + 2 * kGutter);
  if (vAlign_ == "center") dy = spare / 2;
  if (vAlign_ == "bottom") dy = spare;
  fl::RenderState rs{Matrix()};
  field_->drawContent(rs, cr, dy == 0 ? m : m * Matrix::translation(0, dy), alpha);
}

// Draws each character as an image with one reused glyph object, which takes the new texture's
// size after every change of texture. Offsets and advances are multiplied by the scale by hand,
// since the scaling matrix acts only on the glyph itself. A character without a texture draws
// nothing but still moves x on.
void TextField::drawBitmapText(const BitmapFont& font, cairo_t* cr, const Matrix& m, double alpha) const {
  const BitmapLines laid = bitmapLines(font);
  const double scale = laid.scale, lineH = laid.lineHeight;
  const auto& lines = laid.chars;
  const auto& widths = laid.widths;
  double total = lineH * double(lines.size());
  double y = vAlign_ == "top" ? 0 : vAlign_ == "bottom" ? boxH_ - total : (boxH_ - total) / 2;
  Image glyph;
  glyph.setColor(shownColor());
  for (size_t l = 0; l < lines.size(); ++l, y += lineH) {
    double x = hAlign_ == "left" ? 0 : hAlign_ == "right" ? boxW_ - widths[l] : (boxW_ - widths[l]) / 2;
    for (const auto& ch : lines[l]) {
      if (ch->texture()) {
        glyph.setTexture(ch->texture());
        glyph.readjustSize();
        glyph.render(cr,
                     m * Matrix::translation(x + ch->xOffset() * scale, y + ch->yOffset() * scale) *
                         Matrix::scaling(scale, scale),
                     alpha);
      }
      x += ch->xAdvance() * scale;
    }
  }
}

}  // namespace gpu
