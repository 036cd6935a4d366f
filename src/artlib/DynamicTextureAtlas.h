// A render texture filled at run time: textures and display objects are added under names, each drawn
// once into a free place that the packer finds, and taken out again as sub-textures by name.
//
// Each entry reserves its size plus the padding; its region is the top-left part of that space, the
// padding strip lies right of and below it. The packing area is 512 x 512 whatever the atlas's size,
// unless fitPackingArea widens it before the first entry; an entry that does not fit answers null and
// changes nothing. Entries are never removed: adding a name again
// moves only its region (the name is listed twice, the old pixels stay). Sub-textures share the atlas's
// pixels and stop drawing once it is disposed. Make atlases with std::make_shared.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/MaxRectsBinPack.h"
#include "gpu/RenderTexture.h"

class DynamicTextureAtlas : public gpu::RenderTexture {
 public:
  DynamicTextureAtlas(int width, int height, int padding = 1, bool useMipMap = false);

  // The region of the texture, or nothing when it does not fit.
  std::optional<fl::Rectangle> addTexture(const std::string& name,
                                          const std::shared_ptr<gpu::Texture>& texture);
  // The region of the object (its width and height in its parent's space), or nothing when it does not
  // fit. The object is drawn with its corner at the region's (position and pivot set for the drawing,
  // then put back); its scale, rotation, alpha and filter take effect.
  std::optional<fl::Rectangle> addTextureFromDisplayobject(const std::string& name,
                                                           gpu::DisplayObject& object);
  // A new sub-texture over the name's region; null for a name never added.
  std::shared_ptr<gpu::Texture> getTexture(const std::string& name);
  // The textures of the names that begin with prefix (case counts), in adding order.
  std::vector<std::shared_ptr<gpu::Texture>> getTextures(const std::string& prefix = "");
  // result (or a new list) with the names that begin with prefix (case counts) appended, the whole list
  // then sorted without regard to case.
  std::vector<std::string> getNames(const std::string& prefix = "",
                                    std::vector<std::string>* result = nullptr) const;

  static constexpr int kPackingSide = 512;
  // Starts the packing area afresh with sides that hold width x height: the next powers of two, at
  // least kPackingSide. Meant for an atlas made for one object, before its entry is added.
  void fitPackingArea(int width, int height);
  // The packer's side for a side: the next power of two, at least kPackingSide.
  static int packingSide(int side);
  const MaxRectsBinPack& packer() const { return _maxRect; }

 private:
  std::optional<fl::Rectangle> reserve(double width, double height);

  MaxRectsBinPack _maxRect;
  std::vector<std::string> _textureRegionArray;
  std::map<std::string, fl::Rectangle> _testureRegionDictionary;
  int _padding;
};
