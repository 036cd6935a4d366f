#include "fl/SymbolLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>

#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "rt/Base64.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/SymbolRecords.h"

namespace fl {

using rt::Value;

namespace {

LibraryLogSink& logSink() {
  static LibraryLogSink sink;
  return sink;
}

// "bdc" holds movie clips too; it is asked only for names that "mc" lacks.
constexpr const char* kTableKinds[] = {"mc", "bdc", "spr", "btn", "shape", "img"};
constexpr double kDeg = std::numbers::pi / 180;
// Bounds that keep a hostile file from building without end.
constexpr int kMaxInstances = 1024;  // instances of one symbol in one clip
constexpr size_t kMaxNesting = 64;   // symbols inside symbols
// Thrown inside a construction that goes past a total bound; the whole symbol is refused.
struct OverBudget {
  std::string what;
};

double num(const Value& v, double fallback) {
  if (!v.isNumber()) return fallback;
  double d = v.asNumber();
  return std::isfinite(d) ? d : fallback;
}

std::string str(const Value& v) { return v.isString() ? v.asString() : std::string(); }

// The transform of a child or frame record (skews in degrees).
Matrix placement(const rt::SymbolRecord& r, bool withScale) {
  double sx = withScale ? r.scaleX : 1, sy = withScale ? r.scaleY : 1;
  double kx = r.skewX * kDeg, ky = r.skewY * kDeg;
  if (kx == 0 && ky == 0) return {sx, 0, 0, sy, r.x, r.y};
  return {sx * std::cos(ky), sx * std::sin(ky), -sy * std::sin(kx), sy * std::cos(kx), r.x, r.y};
}

// A filter object: {"flash.filters::GlowFilter": {blurX, blurY, color, alpha}}. Unknown filter
// classes are ignored; of several known ones the last stays (all stay when keepAll is set).
std::vector<std::shared_ptr<BitmapFilter>> filtersOf(const Value& obj, bool keepAll) {
  std::vector<std::shared_ptr<BitmapFilter>> out;
  for (const auto& [key, p] : rt::filterEntries(obj)) {
    if (key != "flash.filters::GlowFilter") continue;
    auto glow = std::make_shared<GlowFilter>(p["color"].isNumber() ? p["color"].toUint() : 0xFF0000,
                                             num(p["alpha"], 1), num(p["blurX"], 6), num(p["blurY"], 6));
    if (p["strength"].isNumber()) glow->strength = num(p["strength"], 2);
    if (!keepAll) out.clear();
    out.push_back(std::move(glow));
  }
  return out;
}

}  // namespace

void setLibraryLogSink(LibraryLogSink sink) { logSink() = std::move(sink); }

void libraryLog(const std::string& line) {
  if (logSink()) {
    logSink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// ---------------------------------------------------------------- building

class SymbolLibrary::Builder {
 public:
  explicit Builder(const SymbolLibrary& lib) : lib_(lib) {}

  std::shared_ptr<DisplayObject> symbol(std::string kind, const std::string& name) {
    if (stack_.size() >= kMaxNesting || std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
      log("symbol " + name + " contains itself; an empty sprite stands in");
      return std::make_shared<Sprite>();
    }
    if (kind == "mc" || kind == "bdc") kind = hasRecord("mc", name) ? "mc" : "bdc";
    Value table = lib_.table_[kind];
    if (!table.isObject() || !table.has(name)) {
      log("no symbol " + name + " of kind \"" + kind + "\"; an empty sprite stands in");
      return std::make_shared<Sprite>();
    }
    Value rec = table[name];
    stack_.push_back(name);
    std::shared_ptr<DisplayObject> out;
    if (kind == "mc" || kind == "bdc") {
      out = clip(name, rec);
    } else if (kind == "spr") {
      auto s = std::make_shared<Sprite>();
      addChildren(*s, name, rec);
      out = s;
    } else if (kind == "btn") {
      out = button(name, rec);
    } else if (kind == "shape") {
      out = shape(name, rec);
    } else if (kind == "img") {
      if (auto data = lib_.image(name)) {
        out = std::make_shared<Bitmap>(data);
      } else {
        out = std::make_shared<Sprite>();
      }
    }
    stack_.pop_back();
    return out ? out : std::make_shared<Sprite>();
  }

  // A button: one child list for every state, or an object of lists by state ("up", "over", "down",
  // "hit"; a missing one takes "up"'s). The hit state is always its own object, so pictures hidden in
  // the shown states leave the button's hit area as it is.
  std::shared_ptr<DisplayObject> button(const std::string& name, const Value& rec) {
    auto build = [&](const Value& list) {
      auto state = std::make_shared<Sprite>();
      addChildren(*state, name, list);
      return state;
    };
    if (!rec.isObject()) {
      auto skin = build(rec);
      return std::make_shared<SimpleButton>(skin, skin, skin, build(rec));
    }
    Value up = rec["up"];
    auto state = [&](const char* key) { return rec.has(key) ? build(rec[key]) : build(up); };
    return std::make_shared<SimpleButton>(build(up), state("over"), state("down"), state("hit"));
  }

  bool hasRecord(const std::string& kind, const std::string& name) const {
    Value table = lib_.table_[kind];
    return table.isObject() && table.has(name);
  }

  // Each complaint once per build (a clip may build the same broken symbol many times).
  void log(const std::string& what) {
    if (logged_.insert(what).second) libraryLog("symbol library " + lib_.url_ + ": " + what);
  }

 private:
  // The kinds a record may name; "text" has no table.
  static bool knownKind(const std::string& kind) {
    for (const char* k : kTableKinds)
      if (kind == k) return true;
    return kind == "text";
  }

  std::shared_ptr<DisplayObject> instance(const std::string& kind, const std::string& name) {
    if (++objects_ > lib_.bounds_.objects)
      throw OverBudget{"more than " + std::to_string(lib_.bounds_.objects) + " display objects"};
    if (kind == "text") return std::make_shared<TextField>();
    if (!knownKind(kind)) {
      log("symbol " + name + " has the unknown kind \"" + kind + "\"; an empty sprite stands in");
      return std::make_shared<Sprite>();
    }
    return symbol(kind, name);
  }

  // The image's pivot: the point of the picture that lies at the child's position.
  Matrix pivot(const std::string& kind, const std::string& name) const {
    if (kind != "img") return {};
    Value p = lib_.table_["img"][name];
    return Matrix::translation(-num(p[0], 0), -num(p[1], 0));
  }

  // A text field from a record's text: width, height, font, colour, size, alignment, italic, bold and
  // the text. An empty text (or a lone "\r") leaves the field's text as it is.
  static void setUpText(TextField& tf, const rt::TextRecord& t) {
    tf.setMultiline(true);
    tf.setWordWrap(true);
    tf.setWidth(std::max(0.0, t.width));
    tf.setHeight(std::max(0.0, t.height));
    TextFormat f;
    if (!t.fontName.empty()) f.font = t.fontName;
    f.color = t.color & 0xFFFFFF;
    if (t.fontSize > 0) f.size = t.fontSize;
    if (t.hAlign == "left" || t.hAlign == "center" || t.hAlign == "right" || t.hAlign == "justify")
      f.align = t.hAlign;
    f.italic = t.italic;
    f.bold = t.bold;
    TextFormat merged = tf.defaultTextFormat();
    merged.merge(f);
    tf.setDefaultTextFormat(merged);
    if (rt::recordReplacesText(t.text)) tf.setText(t.text);
  }

  void addChildren(DisplayObjectContainer& parent, const std::string& owner, const Value& records) {
    if (!records.isArray()) {
      log("symbol " + owner + " has no list of children");
      return;
    }
    for (const auto& rec : records.items()) {
      if (!rec.isArray()) {
        log("symbol " + owner + " has a child record that is not a list");
        continue;
      }
      rt::SymbolRecord r;
      std::string why;
      if (!rt::readSymbolRecord(rec, rt::RecordForm::Child, r, &why)) {
        log("symbol " + owner + " has a child record that is refused (" + why +
            "); an empty sprite stands in");
        auto empty = std::make_shared<Sprite>();
        if (!str(rec[9]).empty()) empty->setName(str(rec[9]));
        parent.addChild(empty);
        continue;
      }
      std::shared_ptr<DisplayObject> child = instance(r.kind, r.symbol);
      if (r.kind == "text") {
        setUpText(static_cast<TextField&>(*child), r.text);
        child->setFilters(filtersOf(r.filter, true));
      } else {
        child->setFilters(filtersOf(r.filter, false));
      }
      child->setMatrix(placement(r, true) * pivot(r.kind, r.symbol));
      child->setAlpha(r.alpha);
      if (!r.name.empty()) child->setName(r.name);
      parent.addChild(child);
    }
  }

  std::shared_ptr<DisplayObject> shape(const std::string& name, const Value& commands) {
    auto s = std::make_shared<Shape>();
    Graphics& g = s->graphics();
    for (const auto& c : commands.items()) {
      std::string op = str(c[0]);
      if (op == "rect") {
        g.beginFill(c[5].toUint() & 0xFFFFFF, num(c[6], 1));
        g.drawRect(num(c[1], 0), num(c[2], 0), num(c[3], 0), num(c[4], 0));
      } else if (op == "roundRect") {
        g.beginFill(c[7].toUint() & 0xFFFFFF, num(c[8], 1));
        g.drawRoundRect(num(c[1], 0), num(c[2], 0), num(c[3], 0), num(c[4], 0), num(c[5], 0), num(c[6], 0));
      } else if (op == "circle") {
        g.beginFill(c[4].toUint() & 0xFFFFFF, num(c[5], 1));
        g.drawCircle(num(c[1], 0), num(c[2], 0), std::max(0.0, num(c[3], 0)));
      } else {
        log("shape " + name + " has the unknown fill command \"" + op + "\"");
        continue;
      }
      g.endFill();
    }
    return s;
  }

  std::shared_ptr<DisplayObject> clip(const std::string& name, const Value& rec) {
    auto mc = std::make_shared<MovieClip>();
    // The pre-built instances, by symbol name and index, with their kinds.
    std::map<std::string, std::pair<std::string, std::vector<std::shared_ptr<DisplayObject>>>> built;
    for (const auto& [sym, desc] : rec["objCount"].entries()) {
      std::string kind = str(desc[0]);
      int count = static_cast<int>(std::clamp(num(desc[1], 0), 0.0, double(kMaxInstances)));
      auto& slot = built[sym];
      slot.first = kind;
      for (int i = 0; i < count; ++i) slot.second.push_back(instance(kind, sym));
    }
    std::set<const DisplayObject*> textReady;
    std::vector<std::vector<FramePlacement>> frames;
    for (const auto& frame : rec["frames"].items()) {
      std::vector<FramePlacement> shown;
      shown.reserve(frame.items().size());
      for (const auto& rec : frame.items()) {
        rt::SymbolRecord r;
        std::string why;
        if (!rt::readSymbolRecord(rec, rt::RecordForm::Frame, r, &why)) {
          log("clip " + name + " has a frame record that is refused (" + why + ")");
          continue;
        }
        const std::string& sym = r.symbol;
        auto it = built.find(sym);
        if (it == built.end() || static_cast<size_t>(r.instance) >= it->second.second.size()) {
          log("clip " + name + " shows " + sym + " #" + std::to_string(r.instance) +
              ", which its objCount lacks");
          continue;
        }
        const std::string& kind = it->second.first;
        const auto& obj = it->second.second[static_cast<size_t>(r.instance)];
        if (kind == "text" && textReady.insert(obj.get()).second)
          setUpText(static_cast<TextField&>(*obj), r.text);
        if (++frameRecords_ > lib_.bounds_.frameRecords)
          throw OverBudget{"more than " + std::to_string(lib_.bounds_.frameRecords) + " frame records"};
        FramePlacement p;
        p.object = obj;
        p.matrix = placement(r, kind != "text") * pivot(kind, sym);
        p.alpha = r.alpha;
        if (!r.name.empty()) p.name = r.name;
        shown.push_back(std::move(p));
      }
      frames.push_back(std::move(shown));
    }
    std::vector<FrameLabel> labels;
    for (const auto& l : rec["labels"].items()) {
      if (!l[0].isString() || !l[1].isNumber()) continue;
      labels.push_back({l[0].asString(), static_cast<int>(std::clamp(num(l[1], 0), 0.0, double(1 << 20))) + 1});
    }
    int total = static_cast<int>(frames.size());
    mc->setFrameEvents(frameEvents(name, rec["frameEvents"], total));
    mc->setTimeline(std::move(frames), std::move(labels));
    if (!rec["loop"].truthy() && total > 1) {
      // A clip that does not loop stops on its last frame (a stop script on that frame, as an
      // authoring tool writes it; a script the program sets there replaces it).
      MovieClip* self = mc.get();
      mc->addFrameScript(total - 1, [self] { self->stop(); });
    }
    return mc;
  }

  // "frameEvents": {"3": "hit"} names the event of frame index 3 (frame 4 in code). A null value or
  // none at all means no event.
  std::map<int, std::string> frameEvents(const std::string& name, const Value& events, int total) {
    std::map<int, std::string> out;
    if (events.isNullish()) return out;
    if (!events.isObject()) {
      log("clip " + name + " has frameEvents that are not an object");
      return out;
    }
    for (const auto& [key, type] : events.entries()) {
      if (type.isNull()) continue;
      double index = rt::parseFloat(key);
      if (!type.isString() || type.asString().empty() || rt::numberToText(index) != key || index < 0 ||
          index >= total) {
        log("clip " + name + " has a frame event \"" + key + "\" that names no frame or no event");
        continue;
      }
      out[static_cast<int>(index) + 1] = type.asString();
    }
    return out;
  }

  const SymbolLibrary& lib_;
  std::vector<std::string> stack_;
  std::set<std::string> logged_;
  long objects_ = 0;
  long frameRecords_ = 0;
};

// ---------------------------------------------------------------- SymbolLibrary

std::shared_ptr<SymbolLibrary> SymbolLibrary::parse(const std::string& url, const rt::ByteArray& bytes,
                                                    std::string* error) {
  rt::ByteArray inflated = bytes;
  switch (inflated.uncompressWithin(kMaxDescriptionBytes)) {
    case rt::ByteArray::Inflated::Done:
      break;
    case rt::ByteArray::Inflated::Corrupt:
      if (error) *error = "not a zlib stream";
      return nullptr;
    case rt::ByteArray::Inflated::TooLarge:
      if (error)
        *error = "the description inflates to more than " + std::to_string(kMaxDescriptionBytes) +
                 " bytes (the limit)";
      return nullptr;
  }
  Value table;
  std::string why;
  if (!rt::JSON::tryParse(inflated.toString(), table, &why)) {
    if (error) *error = "not JSON (" + why + ")";
    return nullptr;
  }
  return fromTable(url, table, error);
}

std::shared_ptr<SymbolLibrary> SymbolLibrary::fromTable(const std::string& url, const rt::Value& table,
                                                        std::string* error) {
  if (!table.isObject() || !table["linkage"].isObject()) {
    if (error) *error = "no \"linkage\" table";
    return nullptr;
  }
  std::shared_ptr<SymbolLibrary> lib(new SymbolLibrary());
  lib->url_ = url;
  lib->table_ = table;
  return lib;
}

std::vector<std::shared_ptr<SymbolClass>> SymbolLibrary::classes() {
  std::vector<std::shared_ptr<SymbolClass>> out;
  for (const auto& [linkage, sym] : table_["linkage"].entries()) {
    if (!sym.isString()) {
      libraryLog("symbol library " + url_ + ": the linkage name " + linkage + " names no symbol");
      continue;
    }
    out.push_back(std::make_shared<SymbolClass>(shared_from_this(), linkage, sym.asString()));
  }
  return out;
}

std::string SymbolLibrary::kindOf(const std::string& symbol) const {
  for (const char* kind : kTableKinds) {
    Value t = table_[kind];
    if (t.isObject() && t.has(symbol)) return kind;
  }
  return "";
}

std::shared_ptr<DisplayObject> SymbolLibrary::build(const std::string& symbol) const {
  Builder b(*this);
  std::string kind = kindOf(symbol);
  if (kind.empty()) {
    b.log("no symbol " + symbol + "; an empty sprite stands in");
    return std::make_shared<Sprite>();
  }
  try {
    return b.symbol(kind, symbol);
  } catch (const OverBudget& over) {
    libraryLog("symbol library " + url_ + ": symbol " + symbol + " builds " + over.what +
               "; it is refused and an empty sprite stands in");
    return std::make_shared<Sprite>();
  }
}

std::shared_ptr<BitmapData> SymbolLibrary::image(const std::string& symbol) const {
  auto it = images_.find(symbol);
  if (it != images_.end()) return it->second;
  std::shared_ptr<BitmapData> data;
  Value encoded = table_["images"][symbol];
  if (auto png = encoded.isString() ? rt::base64Decode(encoded.asString()) : std::nullopt) {
    data = BitmapData::decodePng(*png);
  }
  if (!data) libraryLog("symbol library " + url_ + ": image " + symbol + " is not a PNG picture");
  images_[symbol] = data;
  return data;
}

// ---------------------------------------------------------------- SymbolClass

const rt::ClassInfo& SymbolClass::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<SymbolClass>("fl.SymbolClass", &rt::Object::cls());
  return c;
}

std::shared_ptr<DisplayObject> SymbolClass::create(const rt::ValueList& /*args*/) const {
  return library_->build(symbol_);
}

}  // namespace fl
