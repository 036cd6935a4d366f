/*
 * Finds a sprite's parts by name and tints a display tree. Entries and component entries live in
 * two separate maps, while the typed getters search the child list and cast, so a name known to
 * one lookup may be unknown to the others. A missing name or a wrong type gives null.
 */
#include "artlib/SwfSprite.h"

#include "artlib/ISwfComponent.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfShapeImage.h"

const rt::ClassInfo& SwfSprite::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<SwfSprite>("tqv.starling.display.SwfSprite", &gpu::Sprite::cls())
          .prop("color", &SwfSprite::color, &SwfSprite::setColor);
  return c;
}

// Null means either no such entry or an entry holding null; hasEntry tells the two apart.
std::shared_ptr<rt::Object> SwfSprite::entry(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second;
}

std::shared_ptr<ISwfComponent> SwfSprite::componentEntry(const std::string& name) const {
  auto it = componentEntries_.find(name);
  return it == componentEntries_.end() ? nullptr : it->second;
}

std::shared_ptr<gpu::TextField> SwfSprite::getTextField(const std::string& name) const {
  return child<gpu::TextField>(name);
}
std::shared_ptr<SwfButton> SwfSprite::getButton(const std::string& name) const {
  return child<SwfButton>(name);
}
std::shared_ptr<SwfMovieClip> SwfSprite::getMovie(const std::string& name) const {
  return child<SwfMovieClip>(name);
}
std::shared_ptr<SwfSprite> SwfSprite::getSprite(const std::string& name) const {
  return child<SwfSprite>(name);
}
std::shared_ptr<SwfImage> SwfSprite::getImage(const std::string& name) const { return child<SwfImage>(name); }
std::shared_ptr<SwfScale9Image> SwfSprite::getScale9Image(const std::string& name) const {
  return child<SwfScale9Image>(name);
}
std::shared_ptr<SwfShapeImage> SwfSprite::getShapeImage(const std::string& name) const {
  return child<SwfShapeImage>(name);
}

void SwfSprite::setColor(uint32_t v) {
  _color = v;
  setDisplayColor(this, v);
}

// Works down the tree by recursion. The concrete types are tested before the container, so an
// object that is both is coloured as a whole and its children are not walked. Other display
// objects are left as they are.
void SwfSprite::setDisplayColor(gpu::DisplayObject* display, uint32_t color) {
  if (!display) return;
  if (auto* image = dynamic_cast<gpu::Image*>(display)) {
    image->setColor(color);
  } else if (auto* text = dynamic_cast<gpu::TextField*>(display)) {
    text->setTint(color);
  } else if (auto* tiled = dynamic_cast<ctl::TiledImage*>(display)) {
    tiled->setColor(color);
  } else if (auto* box = dynamic_cast<gpu::DisplayObjectContainer*>(display)) {
    // The loop walks a copy of the list, so a change to the children during tinting does not
    // disturb it.
    auto kids = box->children();
    for (const auto& k : kids) setDisplayColor(k.get(), color);
  }
}
