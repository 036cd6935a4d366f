// The two pictures that stand in for card art while it loads ("card_big_placeholder.jpg",
// "card_small_placeholder.jpg"), loaded once during the start-up and kept for the whole run.
#pragma once

#include <functional>
#include <memory>

#include "fl/Bitmap.h"

namespace gpu {
class Image;
class Texture;
}  // namespace gpu

class CardPlaceHolder {
 public:
  // Loads the big picture, then the small one, then calls callback. A picture that cannot be loaded
  // is logged and left null; the callback comes all the same.
  static void loadHolder(std::function<void()> callback = nullptr);
  static std::shared_ptr<fl::BitmapData> bigBitmapData() { return pictures()._bigBitmapData; }
  static std::shared_ptr<fl::BitmapData> smallBitmapData() { return pictures()._smallBitmapData; }
  // A new bitmap over the kept pixels of the big or small picture (every holder shares one pixel
  // store). Without the pixels: an empty, transparent bitmap (logged); never null.
  static std::shared_ptr<fl::Bitmap> getBigHolder();
  static std::shared_ptr<fl::Bitmap> getSmallHolder();
  // A new GPU image of the big or small picture; every image of one picture shares one texture, made
  // on the first call. Null while the picture is not loaded.
  static std::shared_ptr<gpu::Image> getBigStarlingHolder();
  static std::shared_ptr<gpu::Image> getSmallStarlingHolder();

 private:
  // The pixels and their textures, kept in the game slot (a fresh runtime starts without them).
  struct Pictures {
    std::shared_ptr<fl::BitmapData> _bigBitmapData;
    std::shared_ptr<fl::BitmapData> _smallBitmapData;
    std::shared_ptr<gpu::Texture> _bigTexture, _smallTexture;
  };
  static std::shared_ptr<gpu::Image> imageOver(const std::shared_ptr<fl::BitmapData>& pixels,
                                               std::shared_ptr<gpu::Texture>& texture);
  static Pictures& pictures();
};
