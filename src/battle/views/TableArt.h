// Small helpers of the table's card and panel views: art-library lookups that log a missing library or
// symbol and answer null (the caller goes on without that part), whole numbers read from outside
// values before they enter a picture or symbol name, and the picture key check for names sent by the
// server or relayed from other players.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "rt/Value.h"

class Swf;
class SwfImage;
class SwfMovieClip;
class SwfSprite;

namespace tableart {

// The GPU art library by name; null (logged with what asked) when it is not loaded.
std::shared_ptr<Swf> library(const std::string& name, const std::string& what);
// Symbols of a GPU art library; null, logged with library and symbol, when either is missing.
std::shared_ptr<SwfImage> image(const std::string& library, const std::string& name);
std::shared_ptr<SwfSprite> sprite(const std::string& library, const std::string& name);
std::shared_ptr<SwfMovieClip> movieClip(const std::string& library, const std::string& name);
// Whether the GPU library holds the image (false without the library).
bool hasImage(const std::string& library, const std::string& name);

// The value as a whole number (a finite integral number, or a decimal text of at most nine digits with
// an optional sign); nothing otherwise.
std::optional<long long> wholeNumber(const rt::Value& v);
// The value as a number for a ratio: undefined and null count as 0, a text that is no number as NaN.
double numberOrZero(const rt::Value& v);
// Whether a picture name from outside may go to the picture views ("media/" + name is a content key);
// a refused name is logged with what it was for.
bool acceptedPicture(const std::string& name, const std::string& what);

}  // namespace tableart
