/*
 * Makes display objects by linkage name, from the loaded classes if possible and otherwise from a
 * small symbol table built in code. create falls back to createStandIn, which reads standInTable
 * into a SymbolLibrary, and createClip narrows the result to a movie clip. The helpers child and
 * text write long records that clip shortens into frame records. They agree on array positions
 * alone, so a value added or moved in one must be matched in clip.
 */
#include "common/CommonSymbols.h"

#include "assets/CClass.h"
#include "fl/SymbolLibrary.h"
#include "kernel/CToolLog.h"
#include "rt/Value.h"

namespace CommonSymbols {

namespace {

using rt::Value;

// A child record: symbol, kind, x, y, no scale, skew or fade, instance name.
Value child(const std::string& symbol, const std::string& kind, double x, double y, const std::string& name) {
  // Twelve values. clip copies 0 to 9, skips 10 and ends its record with 11.
  return Value::array({symbol, kind, x, y, 1, 1, 0, 0, 1, name, nullptr, nullptr});
}

// Twenty-one values, the first ten placed as in child. The symbol name derives from the instance
// name, so "msg" becomes "text_msg".
Value text(const std::string& name, double x, double y, double w, double h, double size) {
  return Value::array(
      {"text_" + name, "text",   x,    y,        1,     1,     0,  0,       1,      name, w, h,
       "fzltdhk",      0xFFFFFF, size, "center", false, false, "", nullptr, nullptr});
}

// A movie clip of frameCount frames, each showing every child.
Value clip(const std::vector<Value>& children, int frameCount = 1) {
  Value objCount = Value::object(), records = Value::array();
  for (const auto& c : children) {
    std::string symbol = c[0].toString();
    // objCount holds [kind, uses so far] for each symbol, and the count before this use becomes
    // its index. In mc_query, btn_plain occurs twice: cancelBtn gets index 0, confirmBtn gets 1,
    // and the entry ends as ["btn", 2].
    int index = objCount[symbol].isArray() ? objCount[symbol][1].toInt() : 0;
    objCount.set(symbol, Value::array({c[1], index + 1}));
    Value rec = Value::array();
    // Values 0 to 9 are common to both kinds of record, and the use index follows at position 10.
    // A text then adds its values 10 to 18 and 20, for 21 in all; anything else adds value 11, for
    // 12.
    for (size_t i = 0; i < 10; ++i) rec.push(c[i]);
    rec.push(index);
    if (c[1].asString() == "text") {
      for (size_t i = 10; i <= 18; ++i) rec.push(c[i]);
      rec.push(c[20]);
    } else {
      rec.push(c[11]);
    }
    records.push(rec);
  }
  Value frames = Value::array();
  // An empty child list still yields the frames: mc_ladder_badge has 15 with nothing on them.
  for (int f = 0; f < frameCount; ++f) frames.push(records);
  return Value::object(
      {{"frames", frames}, {"labels", Value::array()}, {"objCount", objCount}, {"loop", false}});
}

// The stand-ins, laid out like the sample art: panels of 460 x 280 centred on the 960 x 640 stage,
// the alert strip centred on its origin.
Value standInTable() {
  // The panel's top left corner: (960 - 460) / 2 = 250 and (640 - 280) / 2 = 180.
  constexpr double px = 250, py = 180;
  Value shape = Value::object({
      {"shape_panel", Value::array({Value::array({"roundRect", 0, 0, 460, 280, 24, 24, 0x2B2F3A, 0.95})})},
      {"shape_strip", Value::array({Value::array({"rect", -480, -40, 960, 80, 0, 0.6})})},
      {"shape_button", Value::array({Value::array({"roundRect", 0, 0, 140, 48, 12, 12, 0xC08020, 1})})},
      {"shape_load", Value::array({Value::array({"roundRect", 0, 0, 200, 80, 16, 16, 0, 0.6})})},
  });
  Value btn = Value::object({{"btn_plain", Value::array({child("shape_button", "shape", 0, 0, "")})}});
  // Instance names must stay as the dialogs look them up: AlertBox asks for "msg", CommentBox for
  // "okBtn" and "cancelBtn". Offsets from px and py are relative to the panel, so okBtn in mc_rule
  // starts at 250 + 160 = 410 and, 140 wide, is centred on 480.
  Value mc = Value::object({
      {"mc_background", clip({child("shape_panel", "shape", 0, 0, "")})},
      {"mc_textshow", clip({child("mc_background", "mc", px, py, "background"),
                            text("msg", px + 30, py + 40, 400, 200, 22)})},
      {"mc_query",
       clip({child("mc_background", "mc", px, py, "background"), text("msg", px + 30, py + 30, 400, 150, 22),
             child("btn_plain", "btn", px + 60, py + 200, "cancelBtn"),
             child("btn_plain", "btn", px + 260, py + 200, "confirmBtn")})},
      {"mc_alert", clip({child("shape_strip", "shape", 0, 0, ""), text("msg", -480, -20, 960, 40, 22)})},
      {"mc_rule",
       clip({child("mc_background", "mc", px, py, "background"), text("msg", px + 30, py + 30, 400, 160, 18),
             child("btn_plain", "btn", px + 160, py + 210, "okBtn")})},
      {"mc_comment", clip({child("mc_background", "mc", px, py, "background"),
                           text("text_comment", px + 30, py + 40, 400, 120, 22),
                           child("btn_plain", "btn", px + 60, py + 200, "cancelBtn"),
                           child("btn_plain", "btn", px + 260, py + 200, "okBtn")})},
      {"mc_popup_load", clip({child("shape_load", "shape", 380, 280, "")})},
      {"mc_ladder_badge", clip({}, 15)},
  });
  Value linkage = Value::object({
      {"messagebox.textshow", "mc_textshow"},
      {"messagebox.query", "mc_query"},
      {"messagebox.alert", "mc_alert"},
      {"messagebox.rule", "mc_rule"},
      {"messagebox.comment", "mc_comment"},
      {"popup.load", "mc_popup_load"},
      {"common.ladderBadge", "mc_ladder_badge"},
  });
  return Value::object({{"linkage", linkage},
                        {"img", Value::object()},
                        {"shape", shape},
                        {"spr", Value::object()},
                        {"btn", btn},
                        {"mc", mc}});
}

}  // namespace

std::shared_ptr<fl::DisplayObject> createStandIn(const std::string& linkageName) {
  std::string error;
  auto library = fl::SymbolLibrary::fromTable("built-in:common", standInTable(), &error);
  if (!library) {
    CToolLog::o()->error(rt::Value("CommonSymbols: the built-in stand-ins do not read: " + error));
    return nullptr;
  }
  for (const auto& c : library->classes())
    if (c->name() == linkageName) return c->create();
  return nullptr;
}

// The lookup uses linkageName alone; file serves only the log text.
std::shared_ptr<fl::DisplayObject> create(const std::string& linkageName, const std::string& file) {
  // Looked up in the classes already loaded (no file named: nothing starts a load).
  if (auto cls = CClass::getClassDirect(linkageName)) {
    if (auto made = cls->create({nullptr})) return made;
  }
  CToolLog::o()->error(rt::Value("CommonSymbols: the symbol " + linkageName + " of " + file +
                                 " is not loaded; a built-in stand-in takes its place"));
  auto standIn = createStandIn(linkageName);
  if (!standIn) CToolLog::o()->error(rt::Value("CommonSymbols: no stand-in for " + linkageName));
  return standIn;
}

std::shared_ptr<fl::MovieClip> createClip(const std::string& linkageName, const std::string& file) {
  auto made = create(linkageName, file);
  // Null has two causes: create made nothing and has logged it, or the object is of another type,
  // which is logged here. Callers must test for it.
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(made);
  if (made && !clip)
    CToolLog::o()->error(rt::Value("CommonSymbols: the symbol " + linkageName + " is no movie clip"));
  return clip;
}

}  // namespace CommonSymbols
