#include "fl/TextField.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "fl/FrameRecord.h"
#include "fl/Render.h"
#include "fl/Stage.h"

namespace fl {

namespace {

constexpr double kGutter = 2;

// One font map and context for every field, with fixed options: no hinting, unrounded positions.
PangoContext* pangoContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, opt);
    cairo_font_options_destroy(opt);
    pango_cairo_context_set_resolution(c, 72);
    pango_context_set_round_glyph_positions(c, FALSE);
    return c;
  }();
  return ctx;
}

}  // namespace

void TextField::prepareFonts() { pangoContext(); }

namespace {

TextFormat baseFormat() {
  TextFormat f("Times New Roman", 12.0, 0u, false, false, false, "left");
  f.leading = 0, f.letterSpacing = 0, f.leftMargin = 0, f.rightMargin = 0, f.indent = 0;
  return f;
}

std::string normaliseBreaks(const std::string& t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      out += '\r';
      ++i;
    } else if (t[i] == '\n') {
      out += '\r';
    } else {
      out += t[i];
    }
  }
  return out;
}

size_t countChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// UTF-16 code units of the character led by c: 2 beyond the BMP (a 4-byte sequence), else 1.
size_t unitsOfLead(unsigned char c) { return c >= 0xF0 ? 2 : 1; }

size_t countUnits(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += unitsOfLead(c);
  return n;
}

std::string hex6(uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", c & 0xFFFFFF);
  return buf;
}

std::string escapeHtml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string decodeEntities(const std::string& s) {
  static const std::map<std::string, std::string> named = {
      {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      size_t semi = s.find(';', i);
      if (semi != std::string::npos && semi - i <= 8) {
        std::string name = s.substr(i + 1, semi - i - 1);
        auto it = named.find(name);
        if (it != named.end()) {
          out += it->second;
          i = semi;
          continue;
        }
        if (!name.empty() && name[0] == '#') {
          long code = name.size() > 1 && (name[1] == 'x' || name[1] == 'X')
                          ? std::strtol(name.c_str() + 2, nullptr, 16)
                          : std::strtol(name.c_str() + 1, nullptr, 10);
          if (code > 0 && code < 0x110000) {
            char buf[8];
            int n = g_unichar_to_utf8(gunichar(code), buf);
            out.append(buf, size_t(n));
            i = semi;
            continue;
          }
        }
      }
    }
    out += s[i];
  }
  return out;
}

std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Attributes of a tag body ("font face='x' size=12").
std::map<std::string, std::string> attributes(const std::string& body) {
  std::map<std::string, std::string> out;
  size_t i = body.find_first_of(" \t\r\n");
  while (i != std::string::npos && i < body.size()) {
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    size_t eq = body.find('=', i);
    if (eq == std::string::npos) break;
    std::string name = lower(body.substr(i, eq - i));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    size_t v = eq + 1;
    while (v < body.size() && std::isspace(static_cast<unsigned char>(body[v]))) ++v;
    std::string value;
    if (v < body.size() && (body[v] == '"' || body[v] == '\'')) {
      size_t close = body.find(body[v], v + 1);
      if (close == std::string::npos) close = body.size();
      value = body.substr(v + 1, close - v - 1);
      i = close + 1;
    } else {
      size_t end = body.find_first_of(" \t\r\n", v);
      if (end == std::string::npos) end = body.size();
      value = body.substr(v, end - v);
      i = end;
    }
    out[name] = decodeEntities(value);
  }
  return out;
}

uint32_t parseColor(const std::string& s, uint32_t fallback) {
  std::string t = s;
  if (!t.empty() && t[0] == '#') t = t.substr(1);
  if (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0) t = t.substr(2);
  if (t.empty()) return fallback;
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str(), &end, 16);
  return end && *end == 0 ? uint32_t(v & 0xFFFFFF) : fallback;
}

PangoAlignment alignOf(const std::string& a) {
  if (a == "center") return PANGO_ALIGN_CENTER;
  if (a == "right") return PANGO_ALIGN_RIGHT;
  return PANGO_ALIGN_LEFT;
}

struct FontRegistry {
  std::vector<std::shared_ptr<Font>> fonts;
};
FontRegistry& fontRegistry() {
  static FontRegistry r;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- TextFormat

void TextFormat::merge(const TextFormat& o) {
  if (o.font) font = o.font;
  if (o.size) size = o.size;
  if (o.color) color = o.color;
  if (o.bold) bold = o.bold;
  if (o.italic) italic = o.italic;
  if (o.underline) underline = o.underline;
  if (o.align) align = o.align;
  if (o.leading) leading = o.leading;
  if (o.letterSpacing) letterSpacing = o.letterSpacing;
  if (o.leftMargin) leftMargin = o.leftMargin;
  if (o.rightMargin) rightMargin = o.rightMargin;
  if (o.indent) indent = o.indent;
}

// ---------------------------------------------------------------- Font

const rt::ClassInfo& Font::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<Font>("flash.text.Font", &rt::Object::cls())
                                     .prop("fontName", &Font::fontName, nullptr)
                                     .prop("fontStyle", &Font::fontStyle, nullptr)
                                     .prop("fontType", &Font::fontType, nullptr);
  return c;
}

void Font::registerFont(const std::string& name, const std::string& family) {
  auto& list = fontRegistry().fonts;
  for (auto& f : list)
    if (f->name_ == name) {
      f->family_ = family;
      return;
    }
  list.push_back(std::make_shared<Font>(name, family));
}

void Font::unregisterAll() { fontRegistry().fonts.clear(); }

std::vector<std::shared_ptr<Font>> Font::enumerateFonts() { return fontRegistry().fonts; }

std::shared_ptr<Font> Font::find(const std::string& name) {
  for (const auto& f : fontRegistry().fonts)
    if (f->name_ == name) return f;
  return nullptr;
}

bool Font::hasGlyphs(const std::string& text) const {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family_.c_str());
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  PangoContext* ctx = pangoContext();
  PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(ctx), ctx, desc);
  pango_font_description_free(desc);
  if (!font) return false;
  bool all = true;
  const char* p = text.c_str();
  const char* end = p + text.size();
  if (!g_utf8_validate(p, gssize(text.size()), nullptr)) all = false;
  while (all && p < end) {
    gunichar ch = g_utf8_get_char(p);
    if (!pango_font_has_char(font, ch)) all = false;
    p = g_utf8_next_char(p);
  }
  g_object_unref(font);
  return all;
}

// ---------------------------------------------------------------- TextField

const rt::ClassInfo& TextField::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<TextField>("flash.text.TextField", &InteractiveObject::cls())
          .prop("text", &TextField::text, &TextField::setText)
          .prop("htmlText", &TextField::htmlText, &TextField::setHtmlText)
          .prop("autoSize", &TextField::autoSize, &TextField::setAutoSize)
          .prop("wordWrap", &TextField::wordWrap, &TextField::setWordWrap)
          .prop("multiline", &TextField::multiline, &TextField::setMultiline)
          .prop("embedFonts", &TextField::embedFonts, &TextField::setEmbedFonts)
          .prop("antiAliasType", &TextField::antiAliasType, &TextField::setAntiAliasType)
          .prop("type", &TextField::type, &TextField::setType)
          .prop("selectable", &TextField::selectable, &TextField::setSelectable)
          .prop("maxChars", &TextField::maxChars, &TextField::setMaxChars)
          .prop("displayAsPassword", &TextField::displayAsPassword, &TextField::setDisplayAsPassword)
          .prop("textColor", &TextField::textColor, &TextField::setTextColor)
          .prop("border", &TextField::border, &TextField::setBorder)
          .prop("borderColor", &TextField::borderColor, &TextField::setBorderColor)
          .prop("background", &TextField::background, &TextField::setBackground)
          .prop("backgroundColor", &TextField::backgroundColor, &TextField::setBackgroundColor)
          .prop("textWidth", &TextField::textWidth, nullptr)
          .prop("textHeight", &TextField::textHeight, nullptr)
          .prop("numLines", &TextField::numLines, nullptr)
          .prop("length", &TextField::length, nullptr);
  return c;
}

TextField::TextField() { setText(""); }

TextField::~TextField() {
  if (layout_) g_object_unref(layout_);
}

void TextField::changed() {
  pictureChanged();
  if (layout_) {
    g_object_unref(layout_);
    layout_ = nullptr;
  }
  autoSizeNow();
}

void TextField::setText(const std::string& t) {
  std::string text = normaliseBreaks(t);
  TextFormat f = baseFormat();
  f.merge(defaultFormat_);
  Run run{0, text.size(), f};
  // The same text in the same format: nothing changes (the layout stays).
  if (text == text_ && runs_.size() == 1 && runs_.front() == run) return;
  text_ = std::move(text);
  runs_.assign(1, run);
  changed();
}

void TextField::appendText(const std::string& t) {
  std::string add = normaliseBreaks(t);
  if (add.empty()) return;
  TextFormat f = runs_.empty() ? baseFormat() : runs_.back().format;
  size_t begin = text_.size();
  text_ += add;
  if (!runs_.empty() && runs_.back().format == f && runs_.back().end == begin)
    runs_.back().end = text_.size();
  else
    runs_.push_back(Run{begin, text_.size(), f});
  changed();
}

void TextField::typeText(const std::string& t) {
  // The backspace key rubs out the last character.
  if (t == "\b") {
    if (text_.empty()) return;
    size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
    setText(text_.substr(0, end));
    rt::Event e(rt::Event::CHANGE, true);
    dispatchEvent(e);
    return;
  }
  std::string add = normaliseBreaks(t);
  if (maxChars_ > 0) {
    // maxChars counts UTF-16 code units; a character never goes in halfway.
    size_t room = size_t(std::max(0, maxChars_ - length()));
    size_t units = 0, i = 0;
    for (; i < add.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(add[i]);
      if ((c & 0xC0) != 0x80) {
        if (units + unitsOfLead(c) > room) break;
        units += unitsOfLead(c);
      }
    }
    add.resize(i);
  }
  if (add.empty()) return;
  appendText(add);
  rt::Event e(rt::Event::CHANGE, true);
  dispatchEvent(e);
}

int TextField::length() const { return int(countUnits(text_)); }

size_t TextField::byteOffset(int chars) const {  // chars: UTF-16 code units
  if (chars <= 0) return 0;
  int n = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text_[i]);
    if ((c & 0xC0) != 0x80) {
      if (n >= chars) return i;  // an index inside a pair of units stands after its character
      n += int(unitsOfLead(c));
    }
  }
  return text_.size();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
  defaultFormat_ = baseFormat();
  defaultFormat_.merge(f);
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
  int len = length();
  if (begin < 0) {
    begin = 0;
    end = len;
  } else if (end < 0) {
    end = begin + 1;
  }
  begin = std::clamp(begin, 0, len);
  end = std::clamp(end, begin, len);
  if (begin == end) return;
  size_t b = byteOffset(begin), e = byteOffset(end);
  std::vector<Run> out;
  for (const Run& r : runs_) {
    if (r.end <= b || r.begin >= e) {
      out.push_back(r);
      continue;
    }
    if (r.begin < b) out.push_back(Run{r.begin, b, r.format});
    Run mid{std::max(r.begin, b), std::min(r.end, e), r.format};
    mid.format.merge(f);
    out.push_back(mid);
    if (r.end > e) out.push_back(Run{e, r.end, r.format});
  }
  // Join neighbours of equal format.
  runs_.clear();
  for (auto& r : out) {
    if (r.begin == r.end && !(out.size() == 1)) continue;
    if (!runs_.empty() && runs_.back().format == r.format && runs_.back().end == r.begin)
      runs_.back().end = r.end;
    else
      runs_.push_back(r);
  }
  changed();
}

TextFormat TextField::getTextFormat(int begin, int end) const {
  int len = length();
  if (begin < 0) begin = 0, end = len;
  if (end < 0) end = begin + 1;
  size_t b = byteOffset(begin), e = byteOffset(std::max(end, begin + 1));
  std::optional<TextFormat> acc;
  for (const Run& r : runs_) {
    if (r.end <= b || r.begin >= e) {
      if (!(r.begin == r.end && b == r.begin)) continue;
    }
    if (!acc) {
      acc = r.format;
      continue;
    }
    TextFormat& a = *acc;
    const TextFormat& f = r.format;
    if (a.font != f.font) a.font.reset();
    if (a.size != f.size) a.size.reset();
    if (a.color != f.color) a.color.reset();
    if (a.bold != f.bold) a.bold.reset();
    if (a.italic != f.italic) a.italic.reset();
    if (a.underline != f.underline) a.underline.reset();
    if (a.align != f.align) a.align.reset();
    if (a.leading != f.leading) a.leading.reset();
    if (a.letterSpacing != f.letterSpacing) a.letterSpacing.reset();
  }
  if (!acc) {
    TextFormat f = baseFormat();
    f.merge(defaultFormat_);
    return f;
  }
  return *acc;
}

std::string TextField::htmlText() const {
  std::string out;
  size_t pos = 0;
  auto formatAt = [&](size_t byte) -> const TextFormat& {
    for (const Run& r : runs_)
      if (byte >= r.begin && byte < r.end) return r.format;
    return runs_.empty() ? defaultFormat_ : runs_.back().format;
  };
  do {
    size_t stop = text_.find('\r', pos);
    if (stop == std::string::npos) stop = text_.size();
    const TextFormat& pf = formatAt(pos);
    std::string align = pf.align.value_or("left");
    for (auto& c : align) c = char(std::toupper(static_cast<unsigned char>(c)));
    out += "<P ALIGN=\"" + align + "\">";
    size_t at = pos;
    bool any = false;
    while (at < stop || (!any && at == stop)) {
      const TextFormat& f = formatAt(at);
      size_t runEnd = stop;
      for (const Run& r : runs_)
        if (at >= r.begin && at < r.end) runEnd = std::min(stop, r.end);
      out += "<FONT FACE=\"" + escapeHtml(f.font.value_or("")) + "\" SIZE=\"" +
             rt::numberToText(f.size.value_or(12)) + "\" COLOR=\"" + hex6(f.color.value_or(0)) +
             "\" LETTERSPACING=\"" + rt::numberToText(f.letterSpacing.value_or(0)) + "\" KERNING=\"0\">";
      if (f.bold.value_or(false)) out += "<B>";
      if (f.italic.value_or(false)) out += "<I>";
      if (f.underline.value_or(false)) out += "<U>";
      out += escapeHtml(text_.substr(at, runEnd - at));
      if (f.underline.value_or(false)) out += "</U>";
      if (f.italic.value_or(false)) out += "</I>";
      if (f.bold.value_or(false)) out += "</B>";
      out += "</FONT>";
      any = true;
      if (runEnd == at) break;
      at = runEnd;
    }
    out += "</P>";
    pos = stop + 1;
  } while (pos <= text_.size() && pos - 1 < text_.size());
  return out;
}

void TextField::setHtmlText(const std::string& html) {
  TextFormat base = baseFormat();
  base.merge(defaultFormat_);
  std::vector<std::pair<std::string, TextFormat>> stack;  // open tags
  TextFormat cur = base;
  std::string text;
  std::vector<Run> runs;
  auto emit = [&](const std::string& s) {
    if (s.empty()) return;
    size_t b = text.size();
    text += s;
    if (!runs.empty() && runs.back().format == cur && runs.back().end == b)
      runs.back().end = text.size();
    else
      runs.push_back(Run{b, text.size(), cur});
  };
  size_t i = 0;
  bool paragraphOpen = false;
  while (i < html.size()) {
    if (html[i] != '<') {
      size_t next = html.find('<', i);
      if (next == std::string::npos) next = html.size();
      emit(normaliseBreaks(decodeEntities(html.substr(i, next - i))));
      i = next;
      continue;
    }
    size_t close = html.find('>', i);
    if (close == std::string::npos) {
      emit(decodeEntities(html.substr(i)));
      break;
    }
    std::string body = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool closing = !body.empty() && body[0] == '/';
    if (closing) body = body.substr(1);
    bool selfClosing = !body.empty() && body.back() == '/';
    if (selfClosing) body.pop_back();
    size_t nameEnd = body.find_first_of(" \t\r\n");
    std::string name = lower(body.substr(0, nameEnd));
    if (name == "br") {
      emit("\r");
      continue;
    }
    if (closing) {
      for (size_t k = stack.size(); k-- > 0;) {
        if (stack[k].first == name) {
          cur = stack[k].second;
          stack.resize(k);
          break;
        }
      }
      if (name == "p") paragraphOpen = false, emit("\r");
      continue;
    }
    if (selfClosing) continue;
    TextFormat next = cur;
    auto attrs = attributes(body);
    if (name == "font") {
      if (attrs.count("face")) next.font = attrs["face"];
      if (attrs.count("size")) {
        double s = rt::parseFloat(attrs["size"]);
        if (std::isfinite(s) && s > 0) next.size = s;
      }
      if (attrs.count("color")) next.color = parseColor(attrs["color"], cur.color.value_or(0));
      if (attrs.count("letterspacing")) next.letterSpacing = rt::parseFloat(attrs["letterspacing"]);
    } else if (name == "b") {
      next.bold = true;
    } else if (name == "i") {
      next.italic = true;
    } else if (name == "u") {
      next.underline = true;
    } else if (name == "p") {
      if (paragraphOpen) emit("\r");
      paragraphOpen = true;
      if (attrs.count("align")) next.align = lower(attrs["align"]);
    } else if (name == "textformat") {
      if (attrs.count("leading")) next.leading = rt::parseFloat(attrs["leading"]);
    } else if (name != "a" && name != "span") {
      continue;  // unknown tags are left out
    }
    stack.emplace_back(name, cur);
    cur = next;
  }
  // A closing paragraph at the very end adds no empty line.
  if (!text.empty() && text.back() == '\r' && html.size() >= 4 &&
      lower(html.substr(html.size() - 4)) == "</p>") {
    text.pop_back();
    while (!runs.empty() && runs.back().end > text.size()) {
      runs.back().end = text.size();
      if (runs.back().begin >= runs.back().end) runs.pop_back();
    }
  }
  text_ = text;
  runs_ = runs.empty() ? std::vector<Run>{Run{0, 0, base}} : runs;
  changed();
}

void TextField::setAutoSize(const std::string& a) {
  autoSize_ = (a == "left" || a == "center" || a == "right") ? a : "none";
  pictureChanged();
  autoSizeNow();
}

void TextField::setWordWrap(bool v) {
  wordWrap_ = v;
  changed();
}

void TextField::setEmbedFonts(bool v) {
  embedFonts_ = v;
  changed();
}

void TextField::setDisplayAsPassword(bool v) {
  password_ = v;
  changed();
}

// The first character's colour; a field without text (as the art leaves one) has its default format's.
uint32_t TextField::textColor() const {
  const uint32_t byDefault = defaultFormat_.color.value_or(0);
  return text_.empty() || runs_.empty() ? byDefault : runs_.front().format.color.value_or(byDefault);
}

void TextField::setTextColor(uint32_t c) {
  for (auto& r : runs_) r.format.color = c & 0xFFFFFF;
  defaultFormat_.color = c & 0xFFFFFF;
  changed();
}

void TextField::setWidth(double w) {
  if (!std::isfinite(w) || w < 0) return;
  boxW_ = w;
  changed();
}

void TextField::setHeight(double h) {
  if (!std::isfinite(h) || h < 0) return;
  boxH_ = h;
  changed();
}

std::string TextField::resolvedFamily(const TextFormat& f) const {
  std::string name = f.font.value_or("Times New Roman");
  if (embedFonts_) {
    if (auto font = Font::find(name)) return font->family();
  }
  return name;
}

PangoLayout* TextField::layout() const {
  if (layout_) return layout_;
  layout_ = pango_layout_new(pangoContext());
  std::string shown = text_;
  if (password_) {
    shown.clear();
    for (unsigned char c : text_)
      if ((c & 0xC0) != 0x80) shown += c == '\r' ? '\r' : '*';
  }
  pango_layout_set_text(layout_, shown.c_str(), int(shown.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  auto mapByte = [&](size_t b) -> guint {
    if (!password_) return guint(b);
    return guint(countChars(text_.substr(0, b)));  // one byte per shown character
  };
  double leading = 0;
  for (const Run& r : runs_) {
    guint b = mapByte(r.begin), e = mapByte(r.end);
    auto put = [&](PangoAttribute* a) {
      a->start_index = b;
      a->end_index = e;
      pango_attr_list_insert(attrs, a);
    };
    const TextFormat& f = r.format;
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolvedFamily(f).c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, f.size.value_or(12)) * PANGO_SCALE);
    pango_font_description_set_weight(desc, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc,
                                     f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    put(pango_attr_font_desc_new(desc));
    pango_font_description_free(desc);
    uint32_t c = f.color.value_or(0);
    put(pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                  guint16((c & 0xFF) * 257)));
    if (f.underline.value_or(false)) put(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f.letterSpacing.value_or(0) != 0)
      put(pango_attr_letter_spacing_new(int(f.letterSpacing.value_or(0) * PANGO_SCALE)));
    leading = std::max(leading, f.leading.value_or(0));
  }
  if (text_.empty() && !runs_.empty()) {
    // The empty field still has the line height of its format.
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, resolvedFamily(runs_.front().format).c_str());
    pango_font_description_set_absolute_size(desc, runs_.front().format.size.value_or(12) * PANGO_SCALE);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
  }
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_spacing(layout_, int(leading * PANGO_SCALE));
  if (wordWrap_) {
    pango_layout_set_width(layout_, int(std::max(1.0, boxW_ - 2 * kGutter) * PANGO_SCALE));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  return layout_;
}

double TextField::textWidth() const {
  if (text_.empty()) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(layout(), nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

double TextField::textHeight() const {
  if (text_.empty()) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(layout(), nullptr, &logical);
  return double(logical.height) / PANGO_SCALE;
}

int TextField::numLines() const { return pango_layout_get_line_count(layout()); }

void TextField::autoSizeNow() {
  if (autoSize_ == "none") return;
  double h = std::ceil(textHeight() + 2 * kGutter);
  if (!wordWrap_) {
    double w = std::ceil(textWidth() + 2 * kGutter);
    double oldW = boxW_ * scaleX(), newW = w * scaleX();
    if (autoSize_ == "center") setX(x() + (oldW - newW) / 2);
    if (autoSize_ == "right") setX(x() + oldW - newW);
    boxW_ = w;
  }
  boxH_ = h;
}

void TextField::drawContent(RenderState&, cairo_t* cr, const Matrix& m, double alpha) const {
  Renderer::setMatrix(cr, m);
  if (background_) {
    cairo_rectangle(cr, 0, 0, boxW_, boxH_);
    uint32_t c = backgroundColor_;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          alpha);
    FrameRecord::fill(cr);
    cairo_fill(cr);
  }
  if (border_) {
    cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxW_ - 1), std::max(0.0, boxH_ - 1));
    uint32_t c = borderColor_;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                          alpha);
    cairo_set_line_width(cr, 1);
    FrameRecord::stroke(cr);
    cairo_stroke(cr);
  }
  // The caret of an input field that has the focus: a line of the text's colour after its last character.
  const bool caret = type_ == "input" && stage() && stage()->focus().get() == this;
  double caretX = kGutter, caretY = kGutter, caretH = boxH_ - 2 * kGutter;
  if (!text_.empty()) {
    PangoLayout* lay = layout();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, boxW_, boxH_);
    cairo_clip(cr);
    if (alpha < 1) cairo_push_group(cr);
    double avail = boxW_ - 2 * kGutter;
    PangoLayoutIter* it = pango_layout_get_iter(lay);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      double lineW = double(logical.width) / PANGO_SCALE;
      // Alignment of the paragraph the line belongs to.
      int index = pango_layout_iter_get_index(it);
      std::string align = "left";
      for (const Run& r : runs_)
        if (size_t(index) >= r.begin && size_t(index) < r.end) align = r.format.align.value_or("left");
      double dx = 0;
      switch (alignOf(align)) {
        case PANGO_ALIGN_CENTER:
          dx = (avail - lineW) / 2;
          break;
        case PANGO_ALIGN_RIGHT:
          dx = avail - lineW;
          break;
        default:
          break;
      }
      if (wordWrap_) dx -= double(logical.x) / PANGO_SCALE;  // pango placed the line already
      double baseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
      cairo_move_to(cr, kGutter + dx + double(logical.x) / PANGO_SCALE, kGutter + baseline);
      caretX = kGutter + dx + double(logical.x) / PANGO_SCALE + lineW;
      caretY = kGutter + double(logical.y) / PANGO_SCALE;
      caretH = double(logical.height) / PANGO_SCALE;
      FrameRecord::text(cr, line);
      pango_cairo_show_layout_line(cr, line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (alpha < 1) {
      cairo_identity_matrix(cr);
      cairo_pop_group_to_source(cr);
      FrameRecord::paint(cr, alpha);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }
  if (caret) {
    const uint32_t c = textColor();
    const double x = std::min(std::floor(caretX) + 1.5, std::max(0.5, boxW_ - 1.5));
    cairo_move_to(cr, x, std::max(0.0, caretY));
    cairo_line_to(cr, x, std::min(boxH_, caretY + std::max(1.0, caretH)));
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, alpha);
    cairo_set_line_width(cr, 1);
    FrameRecord::stroke(cr);
    cairo_stroke(cr);
  }
  cairo_identity_matrix(cr);
}

void TextField::addOwnPath(cairo_t* cr, const Matrix& m) const {
  Renderer::setMatrix(cr, m);
  cairo_rectangle(cr, 0, 0, boxW_, boxH_);
  cairo_identity_matrix(cr);
}

}  // namespace fl

// The font library keeps its caches for the life of the process, and so does the system bus library
// that the window's library talks through; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpangoft2\nleak:libpango-1.0\nleak:libharfbuzz\nleak:libdbus-1\n";
}
// Those suppressed caches are expected: no summary of them on the error stream.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
