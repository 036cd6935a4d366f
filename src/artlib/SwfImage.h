// An image of an art library (one texture with a pivot).
#pragma once

#include <string>

#include "gpu/Image.h"

class SwfImage : public gpu::Image {
 public:
  explicit SwfImage(std::shared_ptr<gpu::Texture> texture) : gpu::Image(std::move(texture)) {}
  std::string classLink;
};
