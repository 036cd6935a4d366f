// An instance of a symbol of an art library that is already loaded, or null (logged with the owner's
// name) when it is not: the tutorial overlays take their art at once and never start a load.
#pragma once

#include <memory>
#include <string>

namespace fl {
class DisplayObject;
}

std::shared_ptr<fl::DisplayObject> makeLoadedSymbol(const std::string& symbol, const std::string& library,
                                                    const std::string& owner);
