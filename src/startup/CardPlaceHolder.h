// The two pictures that stand in for card art while it loads ("card_big_placeholder.jpg",
// "card_small_placeholder.jpg"), loaded once during the start-up and kept for the whole run.
#pragma once

#include <functional>
#include <memory>

#include "fl/Bitmap.h"

namespace gpu {
class Image;
}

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
  // A new GPU image of the small picture (its own texture); null while the picture is not loaded.
  static std::shared_ptr<gpu::Image> getSmallStarlingHolder();

 private:
  // The pixels, kept in the game slot (a fresh runtime starts without them).
  struct Pictures {
    std::shared_ptr<fl::BitmapData> _bigBitmapData;
    std::shared_ptr<fl::BitmapData> _smallBitmapData;
  };
  static Pictures& pictures();
};
