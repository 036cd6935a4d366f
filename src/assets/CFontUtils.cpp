/*
 * Puts texts into display-list and GPU fields and chooses their font. The setters resolve a
 * missing text to the field's current one and a missing font to the configured one, then consult a
 * shared glyph check before applying the font. That check fills its font table on first use, so
 * the embedded font has to be registered before any field is set; a font registered later is not
 * found.
 */
#include "assets/CFontUtils.h"

#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rt/System.h"

namespace {

constexpr const char* kAuthoringFace = "FZLanTingHei-EB-GBK";

std::string fontOrDefault(const rt::Value& font) {
  if (font.isNullish() || font.toString().empty()) return CApplicationConfig::o()->FONT_NAME.toString();
  return font.toString();
}

}  // namespace

void CFontUtils::registerEmbeddedFont() {
  fl::Font::registerFont(CApplicationConfig::o()->FONT_NAME.toString(),
                         rt::Settings::o().get("font.embeddedFamily", "WenQuanYi Micro Hei"));
}

void CFontUtils::setEmbeddedFonts(const std::shared_ptr<fl::TextField>& tf, const rt::Value& txt,
                                  const rt::Value& font) {
  if (!tf) return;
  std::string f = fontOrDefault(font);
  std::string t = txt.isNullish() ? tf->text() : txt.toString();
  // The text goes in before the format, because setTextFormat works on the characters already in
  // the field.
  tf->setText(t);
  if (fontCanDisplay(t, f)) {
    // Starting from the field's own default format keeps its size, colour and the rest; the font
    // alone changes. The default covers text set later, the -1, -1 range the whole present text.
    fl::TextFormat format = tf->defaultTextFormat();
    format.font = f;
    tf->setDefaultTextFormat(format);
    tf->setTextFormat(format, -1, -1);
    tf->setEmbedFonts(true);
    tf->setAntiAliasType("advanced");
  } else {
    tf->setEmbedFonts(false);
  }
}

void CFontUtils::setEmbeddedFontsForHtmlTxt(const std::shared_ptr<fl::TextField>& tf, const rt::Value& txt,
                                            const rt::Value& font) {
  if (!tf) return;
  std::string f = fontOrDefault(font);
  std::string t = txt.isNullish() ? tf->htmlText() : txt.toString();
  if (fontCanDisplay(t, f)) {
    fl::TextFormat format = tf->defaultTextFormat();
    format.font = f;
    tf->setDefaultTextFormat(format);
    tf->setEmbedFonts(true);
    tf->setAntiAliasType("advanced");
  } else {
    tf->setEmbedFonts(false);
  }
  tf->setHtmlText(t);
  // The markup is read back from the field, so the search runs on what the field made of t,
  // including faces it wrote itself. The changed markup then has to be set again to take effect.
  std::string html = tf->htmlText();
  auto at = html.find(kAuthoringFace);
  if (at != std::string::npos) html.replace(at, std::string(kAuthoringFace).size(), f);
  tf->setHtmlText(html);
}

void CFontUtils::setStarlingEmbeddedFonts(const std::shared_ptr<gpu::TextField>& tf, const rt::Value& txt,
                                          const rt::Value& font) {
  if (!tf) return;
  std::string f = fontOrDefault(font);
  std::string t = txt.isNullish() ? tf->text() : txt.toString();
  tf->setText(t);
  if (!fontCanDisplay(t, f)) f = "宋体";
  tf->setFontName(f);
}

// Call it after the text is set: text put in later takes the default format's size again.
void CFontUtils::setFontSize(const std::shared_ptr<fl::TextField>& tf, double size) {
  if (!tf) return;
  fl::TextFormat format = tf->defaultTextFormat();
  format.size = size;
  tf->setTextFormat(format, -1, -1);
}

bool CFontUtils::fontCanDisplay(const std::string& txt, const std::string& font) {
  if (!fonts) {
    fonts.emplace();
    for (const auto& f : fl::Font::enumerateFonts()) (*fonts)[f->fontName()] = f;
  }
  auto it = fonts->find(font);
  if (it != fonts->end()) {
    std::string rest;
    rest.reserve(txt.size());
    // Dropping single bytes is sound for UTF-8, where these three values never occur inside a
    // longer character. "a b\r\n" is checked as "ab".
    for (char c : txt)
      if (c != '\r' && c != '\n' && c != ' ') rest += c;
    if (it->second->hasGlyphs(rest)) return true;
  }
  // Reached for a font absent from the table as well as for missing glyphs; the handler gets the
  // full text, not the stripped one.
  if (missFunc) missFunc(font, txt);
  return true;
}

std::string CFontUtils::fixNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The pair vanishes entirely, while a lone CR or LF stays: "a\r\nb\nc" becomes "ab\nc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

void CFontUtils::_missFunc(const std::string& param1, const std::string& txt) {
  CToolLog::o()->info("Miss Font " + param1 + " " + txt);
}
