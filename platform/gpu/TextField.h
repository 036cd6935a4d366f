// A text field of the GPU scene graph: plain text (never markup) in a box, centred both ways by
// default, drawn with the display list's fonts (a name registered as an embedded font draws with its
// family). The laid-out text is kept until the text or its format changes. Rasterisation filters of
// the display list (glow, drop shadow, blur) apply to the drawn text in list order; a tint (white at
// first) multiplies the text colour, as the colour of an image does. A font name registered as a
// bitmap font (registerBitmapFont) draws that font's character textures instead (BitmapFont.h), one
// line per "\n", aligned in the box like other text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gpu/DisplayObject.h"

namespace fl {
class TextField;
class BitmapFilter;
}  // namespace fl

namespace gpu {

class BitmapFont;
class BitmapChar;

class TextField : public DisplayObject {
 public:
  TextField(double width = 100, double height = 20, const std::string& text = "",
            const std::string& fontName = "Verdana", double fontSize = 12, uint32_t color = 0,
            bool bold = false);
  ~TextField() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // Bitmap fonts by name, for the whole process: name empty takes the font's own name. A later
  // registration under a name replaces the earlier one.
  static void registerBitmapFont(std::shared_ptr<BitmapFont> font, const std::string& name = "");
  static void unregisterBitmapFont(const std::string& name);
  static std::shared_ptr<BitmapFont> getBitmapFont(const std::string& name);

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const std::string& fontName() const { return fontName_; }
  void setFontName(const std::string& f);
  double fontSize() const { return fontSize_; }
  void setFontSize(double s);
  uint32_t color() const { return color_; }
  void setColor(uint32_t c);
  bool bold() const { return bold_; }
  void setBold(bool b);
  bool italic() const { return italic_; }
  void setItalic(bool b);
  uint32_t tint() const { return tint_; }
  void setTint(uint32_t c);
  // Copies of the filters in force: changing one changes nothing until the list is assigned again.
  std::vector<std::shared_ptr<fl::BitmapFilter>> nativeFilters() const;
  // Keeps copies of the filters given.
  void setNativeFilters(const std::vector<std::shared_ptr<fl::BitmapFilter>>& f);
  // "left", "center", "right" / "top", "center", "bottom".
  const std::string& hAlign() const { return hAlign_; }
  void setHAlign(const std::string& a);
  const std::string& vAlign() const { return vAlign_; }
  void setVAlign(const std::string& a) { changePicture(vAlign_, a); }
  // How the box follows the laid-out text: "none" (the box stays), "horizontal" (the width follows the
  // text on one line, the height stays) or "bothDirections"; any other value counts as "none".
  const std::string& autoSize() const { return autoSize_; }
  void setAutoSize(const std::string& v);

  // The box; setting width or height resizes it (no scale).
  double width() const override { return boxW_ * scaleX(); }
  void setWidth(double w) override;
  double height() const override { return boxH_ * scaleY(); }
  void setHeight(double h) override;
  // Size of the laid-out text.
  double textWidth() const;
  double textHeight() const;

  Rectangle localBounds() const override { return {0, 0, boxW_, boxH_}; }
  // The box with the filters' spread.
  Rectangle damageBoundsIn(const Matrix& m) const override;
  void render(cairo_t* cr, const Matrix& m, double alpha) const override;

 private:
  void relayout();
  void drawText(cairo_t* cr, const Matrix& m, double alpha) const;
  void drawBitmapText(const BitmapFont& font, cairo_t* cr, const Matrix& m, double alpha) const;
  // The text's lines in a bitmap font: the characters the font has, each line's width in the box's
  // units, the line height and the scale from the font's size to the field's.
  struct BitmapLines {
    std::vector<std::vector<std::shared_ptr<BitmapChar>>> chars;
    std::vector<double> widths;
    double lineHeight = 0, scale = 1;
  };
  BitmapLines bitmapLines(const BitmapFont& font) const;
  uint32_t shownColor() const;

  std::string text_, fontName_;
  double fontSize_;
  uint32_t color_;
  bool bold_;
  bool italic_ = false;
  uint32_t tint_ = 0xFFFFFF;
  std::vector<std::shared_ptr<fl::BitmapFilter>> nativeFilters_;
  std::string hAlign_ = "center", vAlign_ = "center";
  std::string autoSize_ = "none";
  double boxW_, boxH_;
  std::shared_ptr<fl::TextField> field_;  // lays out and draws the text
};

}  // namespace gpu
