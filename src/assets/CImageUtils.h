// Picture helpers of the display list: grey and darkened looks (colour-matrix filter lists for an
// object's filters), snapshots of a sprite into bitmap data, and thumbnails. No state.
//
// Drawings take the sprite at its own coordinates, without its transformation: content at negative
// coordinates is cut off. GetSnapShotBitmapData answers on a later turn (or inside the call when the
// watermark is cached) with the logical stage's size, the watermark at the bottom-left at half alpha;
// without the watermark it logs that and answers without it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Filters.h"
#include "fl/Sprite.h"

class CImageUtils {
 public:
  using FilterList = std::vector<std::shared_ptr<fl::BitmapFilter>>;

  // One colour-matrix filter: grey, brightness added to each colour channel.
  static FilterList GetGreyFilter(int brightness = 0);
  // One colour-matrix filter adding brightness to each colour channel (the default darkens).
  static FilterList GetBrigtnessFilter(int brightness = -100);
  // A bitmap of the sprite's int(width) x int(height) on white.
  static std::shared_ptr<fl::Bitmap> CreateSnapShot(const std::shared_ptr<fl::Sprite>& sprite);
  // The sprite with the watermark ("watermark.png" of the media folder) on a white stage-sized picture.
  static void GetSnapShotBitmapData(const std::shared_ptr<fl::Sprite>& sprite,
                                    std::function<void(const std::shared_ptr<fl::BitmapData>&)> callback);
  // The sprite's top-left 256 x 170 on white, unscaled.
  static std::shared_ptr<fl::BitmapData> GetThumbBitmapData(const std::shared_ptr<fl::Sprite>& sprite);
};
