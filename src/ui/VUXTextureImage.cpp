/*
 * Disposes the image's own texture first, then the parent texture.
 */
#include "ui/VUXTextureImage.h"

void VUXTextureImage::dispose() {
  if (texture()) texture()->dispose();
  if (_parentTexture) {
    _parentTexture->dispose();
    _parentTexture.reset();
  }
  gpu::Image::dispose();
}
