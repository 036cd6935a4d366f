// A texture atlas: named regions of one texture, read from the atlas XML
// (<TextureAtlas imagePath="..."><SubTexture name x y width height [frameX frameY frameWidth
// frameHeight] [pivotX pivotY]/>...). Region names answer in name order, also by prefix.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Geom.h"
#include "gpu/Texture.h"

namespace gpu {

class TextureAtlas {
 public:
  // The most regions an atlas may describe.
  static constexpr size_t kMaxRegions = 16384;

  struct Region {
    fl::Rectangle region;
    std::optional<fl::Rectangle> frame;
    std::optional<fl::Point> pivot;
  };

  TextureAtlas(std::shared_ptr<Texture> texture, std::map<std::string, Region> regions)
      : texture_(std::move(texture)), regions_(std::move(regions)) {}

  // Reads the atlas XML; null (and why in *error) when it is not one. Nothing outside the text is
  // read: no document type, no entities.
  static std::optional<std::map<std::string, Region>> parse(const std::string& xml, std::string* imagePath,
                                                            std::string* error);

  std::shared_ptr<Texture> getTexture(const std::string& name) const;
  // The textures whose names start with prefix, in name order.
  std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = "") const;
  std::vector<std::string> getNames(const std::string& prefix = "") const;
  const Region* getRegion(const std::string& name) const;
  // The pivot of the first region (in name order) whose name starts with prefix.
  std::optional<fl::Point> getPivot(const std::string& prefix) const;
  // Both at once: the textures of the regions whose names start with prefix, in name order, and the
  // pivot of the first of them (none when it has none, or when no region matches).
  struct TexturesAndPivot {
    std::vector<std::shared_ptr<Texture>> texture;
    std::optional<fl::Point> pivot;
  };
  TexturesAndPivot getTexturesAndPivot(const std::string& prefix) const;
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void dispose();

 private:
  std::shared_ptr<Texture> texture_;
  std::map<std::string, Region> regions_;
};

}  // namespace gpu
