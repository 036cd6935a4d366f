/*
 * Turns atlas XML into a map of regions sorted by name, and cuts sub-textures from the one atlas
 * texture on request. Parsing is a separate static step: the caller passes its result to the
 * constructor, and the lookups only read it. The map's order carries the prefix lookups, since
 * names that share a prefix stand next to each other. A name or prefix that matches nothing gives
 * null, none or an empty list, not an error.
 */
#include "gpu/TextureAtlas.h"

#include <pugixml.hpp>

namespace gpu {

std::optional<std::map<std::string, TextureAtlas::Region>> TextureAtlas::parse(const std::string& xml,
                                                                               std::string* imagePath,
                                                                               std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<std::map<std::string, Region>> {
    if (error) *error = why;
    return std::nullopt;
  };
  pugi::xml_document doc;
  // The minimal parse: no document type, entities left as they stand.
  auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_minimal | pugi::parse_escapes);
  if (!result) return fail(std::string("malformed XML: ") + result.description());
  pugi::xml_node root = doc.child("TextureAtlas");
  if (!root) return fail("no TextureAtlas element");
  // Written before the regions are read, so the caller has the path even when the region limit
  // then fails the parse.
  if (imagePath) *imagePath = root.attribute("imagePath").as_string();
  std::map<std::string, Region> regions;
  for (pugi::xml_node s : root.children("SubTexture")) {
    // Tested before the insert: once kMaxRegions names are held, one more SubTexture fails the
    // whole parse, even if it repeats a name.
    if (regions.size() >= kMaxRegions) return fail("more than " + std::to_string(kMaxRegions) + " regions");
    Region r;
    r.region = {s.attribute("x").as_double(), s.attribute("y").as_double(), s.attribute("width").as_double(),
                s.attribute("height").as_double()};
    // frameWidth alone decides whether there is a frame; other frame attributes that are absent
    // read as 0.
    if (s.attribute("frameWidth"))
      r.frame = fl::Rectangle{s.attribute("frameX").as_double(), s.attribute("frameY").as_double(),
                              s.attribute("frameWidth").as_double(), s.attribute("frameHeight").as_double()};
    if (s.attribute("pivotX") || s.attribute("pivotY"))
      r.pivot = fl::Point{s.attribute("pivotX").as_double(), s.attribute("pivotY").as_double()};
    // A repeated name replaces the earlier region.
    regions[s.attribute("name").as_string()] = r;
  }
  return regions;
}

std::shared_ptr<Texture> TextureAtlas::getTexture(const std::string& name) const {
  auto it = regions_.find(name);
  if (it == regions_.end() || !texture_) return nullptr;
  return Texture::fromTexture(texture_, it->second.region, it->second.frame);
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) const {
  std::vector<std::string> out;
  // With names a1, b1, b2, c1 and prefix b, the walk starts at b1 and stops at c1.
  for (auto it = regions_.lower_bound(prefix); it != regions_.end() && it->first.starts_with(prefix); ++it)
    out.push_back(it->first);
  return out;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(const std::string& prefix) const {
  std::vector<std::shared_ptr<Texture>> out;
  for (const auto& n : getNames(prefix))
    if (auto t = getTexture(n)) out.push_back(t);
  return out;
}

const TextureAtlas::Region* TextureAtlas::getRegion(const std::string& name) const {
  auto it = regions_.find(name);
  return it == regions_.end() ? nullptr : &it->second;
}

std::optional<fl::Point> TextureAtlas::getPivot(const std::string& prefix) const {
  auto it = regions_.lower_bound(prefix);
  // Only the first match counts: if it has no pivot the answer is none, even when later matches
  // have one.
  if (it == regions_.end() || !it->first.starts_with(prefix)) return std::nullopt;
  return it->second.pivot;
}

TextureAtlas::TexturesAndPivot TextureAtlas::getTexturesAndPivot(const std::string& prefix) const {
  return {getTextures(prefix), getPivot(prefix)};
}

void TextureAtlas::dispose() {
  if (texture_) texture_->dispose();
}

}  // namespace gpu
