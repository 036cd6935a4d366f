// Texts in the game's embedded font: views set the texts of their fields through these helpers,
// which put the text in and switch the field to the embedded font (the application configuration's
// FONT_NAME unless another is named).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "fl/TextField.h"
#include "gpu/TextField.h"
#include "rt/Value.h"

class CFontUtils {
 public:
  using MissFunction = std::function<void(const std::string& font, const std::string& txt)>;

  // The default miss handler: writes "Miss Font", the font name and the text.
  static void _missFunc(const std::string& param1, const std::string& txt);
  // Called with (font name, text) when the font lacks characters of a text; may be replaced.
  static inline MissFunction missFunc = [](const std::string& f, const std::string& t) { _missFunc(f, t); };
  // The embedded fonts by name, read on the first fontCanDisplay and never again.
  static inline std::optional<std::map<std::string, std::shared_ptr<fl::Font>>> fonts;

  // Registers the embedded font FONT_NAME with the runtime, drawn with the installed family of the
  // setting "font.embeddedFamily" (default "WenQuanYi Micro Hei"). Start-up calls it once.
  static void registerEmbeddedFont();

  // txt null: the field's current text; font null or empty: FONT_NAME.
  static void setEmbeddedFonts(const std::shared_ptr<fl::TextField>& tf, const rt::Value& txt = nullptr,
                               const rt::Value& font = nullptr);
  // The same for an HTML text; the first face "FZLanTingHei-EB-GBK" of the result becomes the font.
  static void setEmbeddedFontsForHtmlTxt(const std::shared_ptr<fl::TextField>& tf,
                                         const rt::Value& txt = nullptr, const rt::Value& font = nullptr);
  // The same for a GPU text field: sets the text, then the font name ("宋体", a device font, when
  // fontCanDisplay answers false).
  static void setStarlingEmbeddedFonts(const std::shared_ptr<gpu::TextField>& tf,
                                       const rt::Value& txt = nullptr, const rt::Value& font = nullptr);
  // Gives the text now in the field the size (the field's default format keeps its size).
  static void setFontSize(const std::shared_ptr<fl::TextField>& tf, double size);
  // Whether the embedded font has every character of txt (line breaks and spaces aside). A miss is
  // reported to missFunc; the answer is true all the same, so fields keep the embedded font.
  static bool fontCanDisplay(const std::string& txt, const std::string& font);
  // The text without its CR LF pairs.
  static std::string fixNewlines(const std::string& text);
};
