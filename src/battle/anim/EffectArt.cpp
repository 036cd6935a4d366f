/*
 * Looks a name up in the library's table for its kind; a clip may stand in either of two tables.
 */
#include "anim/EffectArt.h"

#include "artlib/Swf.h"

namespace effectart {
namespace {

// A name whose value is null counts as missing.
bool holds(const Swf& swf, const char* kind, const std::string& name) {
  rt::Value table = swf.swfData()[kind];
  return table.isObject() && table.has(name) && !table[name].isNullish();
}

}  // namespace

bool holdsImage(const Swf& swf, const std::string& name) { return holds(swf, Swf::dataKey_Image, name); }

bool holdsClip(const Swf& swf, const std::string& name) {
  return holds(swf, Swf::dataKey_MovieClip, name) || holds(swf, Swf::dataKey_BDClip, name);
}

}  // namespace effectart
