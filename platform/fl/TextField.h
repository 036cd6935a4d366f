// Text: formats, fonts and the text field. Layout and drawing use pango over cairo, with fixed font
// options, so a text measures the same on every machine that has the same font files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/DisplayObject.h"

typedef struct _PangoLayout PangoLayout;

namespace fl {

// A character format; unset fields are left as they are when the format is applied.
struct TextFormat {
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<uint32_t> color;
  std::optional<bool> bold, italic, underline;
  std::optional<std::string> align;  // "left", "center", "right", "justify"
  std::optional<double> leading, letterSpacing, leftMargin, rightMargin, indent;

  TextFormat() = default;
  TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
             std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
             std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
             std::optional<std::string> align = std::nullopt)
      : font(std::move(font)),
        size(size),
        color(color),
        bold(bold),
        italic(italic),
        underline(underline),
        align(std::move(align)) {}
  // Copies the set fields of other over this.
  void merge(const TextFormat& other);
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// Fonts known to the runtime by name. An embedded font maps a name ("fzltdhk") to a font family
// installed on the machine; text fields with embedFonts draw with it.
class Font : public rt::Object {
 public:
  Font(std::string name, std::string family) : name_(std::move(name)), family_(std::move(family)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static void registerFont(const std::string& name, const std::string& family);
  static void unregisterAll();
  // The registered (embedded) fonts, in registration order.
  static std::vector<std::shared_ptr<Font>> enumerateFonts();
  static std::shared_ptr<Font> find(const std::string& name);

  const std::string& fontName() const { return name_; }
  const std::string& family() const { return family_; }
  std::string fontStyle() const { return "regular"; }
  std::string fontType() const { return "embedded"; }
  // Whether the font file has every character of text.
  bool hasGlyphs(const std::string& text) const;

 private:
  std::string name_, family_;
};

class TextField : public InteractiveObject {
 public:
  TextField();
  ~TextField() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();
  // Makes the font map that every field lays out with, which starts reading the system's font
  // configuration on a thread of its own: called early, the first field laid out need not wait for it.
  static void prepareFonts();

  // Setting text gives the whole text the default format. Line breaks are kept as "\r".
  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void appendText(const std::string& t);
  // Tags: <font face size color>, <b>, <i>, <u>, <br>, <p align>; entities &lt; &gt; &amp; &quot; &apos;.
  std::string htmlText() const;
  void setHtmlText(const std::string& html);
  int length() const;

  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  void setDefaultTextFormat(const TextFormat& f);
  // Applies the set fields of f to the characters [begin, end); -1 for begin means the whole text,
  // -1 for end one character from begin.
  void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
  // The format shared by the characters [begin, end) (fields that differ are unset).
  TextFormat getTextFormat(int begin = -1, int end = -1) const;

  // "none", "left", "center", "right".
  const std::string& autoSize() const { return autoSize_; }
  void setAutoSize(const std::string& a);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  bool multiline() const { return multiline_; }
  void setMultiline(bool v) { multiline_ = v; }
  bool embedFonts() const { return embedFonts_; }
  void setEmbeddedFonts(bool v) { setEmbedFonts(v); }
  void setEmbedFonts(bool v);
  const std::string& antiAliasType() const { return antiAliasType_; }
  void setAntiAliasType(const std::string& v) { antiAliasType_ = v; }
  // "dynamic" or "input".
  const std::string& type() const { return type_; }
  void setType(const std::string& v) { type_ = v; }
  bool selectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  int maxChars() const { return maxChars_; }
  void setMaxChars(int v) { maxChars_ = v; }
  bool displayAsPassword() const { return password_; }
  void setDisplayAsPassword(bool v);
  uint32_t textColor() const;
  void setTextColor(uint32_t c);
  bool border() const { return border_; }
  void setBorder(bool v) { changePicture(border_, v); }
  uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(uint32_t v) { changePicture(borderColor_, v); }
  bool background() const { return background_; }
  void setBackground(bool v) { changePicture(background_, v); }
  uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(uint32_t v) { changePicture(backgroundColor_, v); }

  // Size of the laid-out text in pixels.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;

  // The field's box (a text field's width and height size the box, not the scale).
  double width() const override { return boxW_ * scaleX(); }
  void setWidth(double w) override;
  double height() const override { return boxH_ * scaleY(); }
  void setHeight(double h) override;

  // Typing into an input field: inserts at the end (within maxChars) and sends "change".
  void typeText(const std::string& t);
  // Input fields take the focus on a press and the text typed while they have it.
  bool takesFocusOnPress() const override { return type_ == "input"; }
  void textTyped(const std::string& t) override {
    if (type_ == "input") typeText(t);
  }

  Rectangle ownBounds() const override { return {0, 0, boxW_, boxH_}; }
  bool hitOwn(double x, double y) const override { return x >= 0 && y >= 0 && x < boxW_ && y < boxH_; }
  void drawContent(RenderState& rs, cairo_t* cr, const Matrix& m, double alpha) const override;
  void addOwnPath(cairo_t* cr, const Matrix& m) const override;

 private:
  struct Run {
    size_t begin, end;  // byte offsets
    TextFormat format;  // every field set
    friend bool operator==(const Run&, const Run&) = default;
  };
  void changed();
  void autoSizeNow();
  PangoLayout* layout() const;
  size_t byteOffset(int chars) const;
  std::string resolvedFamily(const TextFormat& f) const;

  std::string text_;
  std::vector<Run> runs_;
  TextFormat defaultFormat_;
  std::string autoSize_ = "none";
  bool wordWrap_ = false, multiline_ = false, embedFonts_ = false, selectable_ = true, password_ = false;
  std::string antiAliasType_ = "normal";
  std::string type_ = "dynamic";
  int maxChars_ = 0;
  bool border_ = false, background_ = false;
  uint32_t borderColor_ = 0, backgroundColor_ = 0xFFFFFF;
  double boxW_ = 100, boxH_ = 100;
  mutable PangoLayout* layout_ = nullptr;
};

}  // namespace fl
