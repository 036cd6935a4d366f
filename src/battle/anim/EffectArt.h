// Art lookups of the attack effects that never raise: whether a GPU art library holds a symbol of a
// kind ("img", "mc" or "bdc" for clips), false for a disposed library or a missing table.
#pragma once

#include <string>

class Swf;

namespace effectart {

bool holdsImage(const Swf& swf, const std::string& name);
bool holdsClip(const Swf& swf, const std::string& name);

}  // namespace effectart
