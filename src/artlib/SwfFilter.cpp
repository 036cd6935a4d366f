/*
 * Turns the filter and blend data of art-library records into settings on display objects.
 * createFilter reduces a filter object to one GPU blur, while createTextFieldFilter builds a list
 * of display-list filters and fills each through setPropertys. The blend half checks a name
 * against a fixed set before applying it.
 */
#include "artlib/SwfFilter.h"

#include <cmath>

#include "artlib/SwfBlendMode.h"
#include "rt/Error.h"
#include "rt/SymbolRecords.h"

const std::vector<std::string>& SwfFilter::filters() {
  static const std::vector<std::string> list = {
      "flash.filters::GlowFilter", "flash.filters::DropShadowFilter", "flash.filters::BlurFilter"};
  return list;
}

namespace {

// Reads a numeric field; a missing, non-numeric, NaN or infinite value gives the fallback, so it
// never reaches the blur or the cos/sin below.
double num(const rt::Value& p, const char* key, double fallback = 0) {
  rt::Value v = p[key];
  if (!v.isNumber() || !std::isfinite(v.asNumber())) return fallback;
  return v.asNumber();
}

}  // namespace

std::shared_ptr<gpu::BlurFilter> SwfFilter::createFilter(const rt::Value& filterObjects) {
  std::shared_ptr<gpu::BlurFilter> made;
  // The branches below pick names by position, so the order of the list in filters() must not
  // change: 0 is glow, 1 drop shadow, 2 blur. With no match the result is null.
  const auto& known = filters();
  for (const auto& [key, p] : rt::filterEntries(filterObjects)) {
    if (key == known[0]) {
      made = std::make_shared<gpu::BlurFilter>(num(p, "blurX"), num(p, "blurY"));
      made->mode = gpu::BlurFilter::MODE_BELOW;
      made->setUniformColor(true, p["color"].toUint(), num(p, "alpha", 1));
    } else if (key == known[1]) {
      made = std::make_shared<gpu::BlurFilter>(num(p, "blurX"), num(p, "blurY"));
      double angle = num(p, "angle"), distance = num(p, "distance");
      // Angle 0 with distance 4 gives the offset (4, 0); a quarter turn, about 1.5708, gives (0,
      // 4).
      made->offsetX = std::cos(angle) * distance;
      made->offsetY = std::sin(angle) * distance;
      made->mode = gpu::BlurFilter::MODE_BELOW;
      made->setUniformColor(true, p["color"].toUint(), num(p, "alpha", 1));
    } else if (key == known[2]) {
      made = std::make_shared<gpu::BlurFilter>(num(p, "blurX"), num(p, "blurY"));
    }
  }
  return made;
}

std::optional<std::vector<std::shared_ptr<fl::BitmapFilter>>> SwfFilter::createTextFieldFilter(
    const rt::Value& filterObjects) {
  std::vector<std::shared_ptr<fl::BitmapFilter>> list;
  if (filterObjects.isObject()) {
    for (const auto& [key, p] : filterObjects.entries()) {
      auto f = fl::filterByClassName(key);
      if (!f) throw rt::Error("Error #1065: Variable " + key + " is not defined.", 1065, "ReferenceError");
      setPropertys(*f, p);
      list.push_back(std::move(f));
    }
  }
  // A value that is no object and an object without keys both end here, so a caller gets either
  // nullopt or a list with at least one filter.
  if (list.empty()) return std::nullopt;
  return list;
}

void SwfFilter::setPropertys(rt::Object& filter, const rt::Value& propertys) {
  if (!propertys.isObject()) return;
  for (const auto& [key, v] : propertys.entries())
    if (filter.hasProperty(key)) filter.setProperty(key, v);
}

const std::set<std::string>& SwfBlendMode::modes() {
  static const std::set<std::string> m = {"auto",     "none",   "normal", "add",
                                          "multiply", "screen", "erase",  "below"};
  return m;
}

void SwfBlendMode::setBlendMode(gpu::DisplayObject& display, const rt::Value& blendMode) {
  // The type is tested before the string is read. Names must match exactly, including case.
  if (!blendMode.isString() || !modes().count(blendMode.asString())) return;
  display.setBlendMode(blendMode.asString());
}
