// Symbols of the display-list art files that the game-wide boxes, overlays and badge are built of.
//
// The art files ("msgbox.swf", "loading.swf", "battle_normal.swf") must be loaded before a view asks
// for a symbol. When a symbol is not at hand (its file not loaded, or the file lacks it), the miss is
// logged and the view is built from a small built-in stand-in with the same instance names and the
// same layout, so that a box still shows its text and its buttons and can be closed.
#pragma once

#include <memory>
#include <string>

#include "fl/MovieClip.h"

namespace CommonSymbols {

// A new instance of the symbol by linkage name from the art file, or of its built-in stand-in.
// Null only for a name that has no stand-in either (logged).
std::shared_ptr<fl::DisplayObject> create(const std::string& linkageName, const std::string& file);
// The same, as a movie clip (a symbol of another kind answers null, logged).
std::shared_ptr<fl::MovieClip> createClip(const std::string& linkageName, const std::string& file);

// The built-in stand-in of a symbol (null when there is none).
std::shared_ptr<fl::DisplayObject> createStandIn(const std::string& linkageName);

}  // namespace CommonSymbols
