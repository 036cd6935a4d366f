// An image that owns its texture and, when it was cut from a larger one, that parent texture too:
// dispose() frees both, then runs the scene graph's dispose. A second dispose is harmless.
#pragma once

#include <memory>

#include "gpu/Image.h"

class VUXTextureImage : public gpu::Image {
 public:
  explicit VUXTextureImage(std::shared_ptr<gpu::Texture> texture,
                           std::shared_ptr<gpu::Texture> parentTexture = nullptr)
      : gpu::Image(std::move(texture)), _parentTexture(std::move(parentTexture)) {}
  void dispose() override;

 protected:
  std::shared_ptr<gpu::Texture> _parentTexture;
};
