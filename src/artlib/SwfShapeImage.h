// A tiled image of an art library: its texture repeated at the texture's own scale, with sharp seams
// (smoothing "none").
#pragma once

#include <string>

#include "ctl/TiledImage.h"

class SwfShapeImage : public ctl::TiledImage {
 public:
  explicit SwfShapeImage(std::shared_ptr<gpu::Texture> texture)
      : ctl::TiledImage(texture, texture ? texture->scale() : 1) {
    setSmoothing("none");
  }
  std::string classLink;
};
