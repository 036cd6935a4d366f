/*
 * Keeps a font's characters in a map by charID; null characters are ignored when added, so a null
 * from getChar means the font lacks that character.
 */
#include "gpu/BitmapFont.h"

#include "gpu/Texture.h"

namespace gpu {

BitmapFont::BitmapFont(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {}

void BitmapFont::addChar(int charID, std::shared_ptr<BitmapChar> bitmapChar) {
  if (bitmapChar) chars_[charID] = std::move(bitmapChar);
}

std::shared_ptr<BitmapChar> BitmapFont::getChar(int charID) const {
  auto it = chars_.find(charID);
  return it == chars_.end() ? nullptr : it->second;
}

}  // namespace gpu
