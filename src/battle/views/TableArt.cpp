/*
 * Looks up art-library symbols for the table views and checks outside values before they become
 * names. The three symbol functions share one path: library finds the library, the has-test finds
 * the symbol, and only then is the object created. Either miss ends in a warning and null, so
 * callers must test the result.
 */
#include "views/TableArt.h"

#include <cmath>
#include <limits>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "rewards/FaceRules.h"

namespace tableart {

namespace {
void missing(const std::string& library, const std::string& name) {
  CToolLog::o()->warn("battle table: no symbol " + name + " in the art library " + library);
}
}  // namespace

// The symbol functions pass the symbol name as what, so the warning tells which part of the view
// will be absent.
std::shared_ptr<Swf> library(const std::string& name, const std::string& what) {
  auto swf = StarlingSwfManager::o()->getSwf(name);
  if (!swf) CToolLog::o()->warn("battle table: the art library " + name + " is not loaded (" + what + ")");
  return swf;
}

std::shared_ptr<SwfImage> image(const std::string& lib, const std::string& name) {
  auto swf = library(lib, name);
  if (!swf) return nullptr;
  if (!swf->hasImage(name)) {
    missing(lib, name);
    return nullptr;
  }
  return swf->createImage(name);
}

std::shared_ptr<SwfSprite> sprite(const std::string& lib, const std::string& name) {
  auto swf = library(lib, name);
  if (!swf) return nullptr;
  if (!swf->hasSprite(name)) {
    missing(lib, name);
    return nullptr;
  }
  return swf->createSprite(name);
}

std::shared_ptr<SwfMovieClip> movieClip(const std::string& lib, const std::string& name) {
  auto swf = library(lib, name);
  if (!swf) return nullptr;
  if (!swf->hasMovieClip(name)) {
    missing(lib, name);
    return nullptr;
  }
  return swf->createMovieClip(name);
}

// Asks the manager directly instead of through library, so callers can probe for a symbol and
// choose a fallback without a warning.
bool hasImage(const std::string& lib, const std::string& name) {
  auto swf = StarlingSwfManager::o()->getSwf(lib);
  return swf && swf->hasImage(name);
}

std::optional<long long> wholeNumber(const rt::Value& v) { return facerules::wholeNumber(v); }

double numberOrZero(const rt::Value& v) {
  // Tested before toNumber, which would turn undefined into NaN instead of 0.
  if (v.isUndefined() || v.isNull()) return 0;
  return v.toNumber();
}

bool acceptedPicture(const std::string& name, const std::string& what) {
  // The empty name is refused by itself, so the key check never has to judge a bare "media/".
  if (!name.empty() && FPathUtils::isValidKey("media/" + name)) return true;
  CToolLog::o()->warn("battle table: refused picture name for " + what + ": \"" + name + "\"");
  return false;
}

}  // namespace tableart
