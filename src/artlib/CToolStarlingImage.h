// Picture helpers of the GPU layer: display objects of either tree drawn into textures and images, the
// grey filter for GPU objects, horizontal cropping of images (bars and gauges), tiling, and a screenshot
// of the GPU stage. No state.
//
// Cropping moves the texture coordinates of the image's corners (0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right) and sets its width; a null image is ignored. An image made here owns
// its texture (and the atlas it was cut from): disposing the image frees them.
#pragma once

#include <memory>

#include "artlib/DynamicTextureAtlas.h"
#include "fl/Bitmap.h"
#include "fl/DisplayObject.h"
#include "gpu/ColorMatrixFilter.h"
#include "gpu/Image.h"
#include "ui/VUXTextureImage.h"

class CToolStarlingImage {
 public:
  // Shows the left part percent (clamped to 0..1; NaN reads as 0) of the texture at p x originWidth.
  static void cutImageWidth(const std::shared_ptr<gpu::Image>& image, double percent, double originWidth);
  // Shows the band from startPercent to endPercent (each clamped to 0..1) at (e - s) x originWidth; the
  // position stays.
  static void cutImageWidth2(const std::shared_ptr<gpu::Image>& image, double startPercent, double endPercent,
                             double originWidth);
  // An image of the bitmap repeated horizontally x vertically times (a repeating texture).
  static std::shared_ptr<gpu::Image> Tile(const fl::Bitmap& bitmap, int horizontally, int vertically);
  // The grey matrix (no brightness) as the slot's colour-matrix filter.
  static std::shared_ptr<gpu::ColorMatrixFilter> CreateGrayFilter();
  // The object drawn (without its own transformation, through matrix) into a transparent texture of its
  // int(width) x int(height).
  static std::shared_ptr<gpu::Texture> drawFlashToTexture(const fl::DisplayObject& displayObject,
                                                          const fl::Matrix* matrix = nullptr);
  static std::shared_ptr<VUXTextureImage> drawFlashToImage(const fl::DisplayObject& displayObject);
  // An atlas of the object's bounds (int width x int height, padding 0, no mipmaps, its packing area
  // sized to hold the object) holding it as "t".
  static std::shared_ptr<DynamicTextureAtlas> drawStarlingToTexture(gpu::DisplayObject& displayObject);
  // The image of that atlas's "t", owning the atlas; null (logged) when "t" could not be made.
  static std::shared_ptr<VUXTextureImage> drawStarlingToImage(gpu::DisplayObject& displayObject);
  // The GPU stage alone at scl: transparent bitmap data of int(w x scl) x int(h x scl), the stage drawn
  // over white; null (logged) without a GPU engine.
  static std::shared_ptr<fl::BitmapData> takeScreenshot(double scl = 1.0);
};
