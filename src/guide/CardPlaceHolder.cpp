/*
 * Fetches two placeholder pictures one after the other, keeps their pixels in a record of the
 * current game slot and wraps them on request in fresh display objects. The bitmap getters build
 * straight over the pixels, while the image getters go through imageOver, which makes a texture
 * once and reuses it. loadHolder should have called back before the getters are used, since none
 * of them starts a load.
 */
#include "guide/CardPlaceHolder.h"

#include "assets/VFlashImagePreload.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {

constexpr const char* kBig = "card_big_placeholder.jpg";
constexpr const char* kSmall = "card_small_placeholder.jpg";

std::shared_ptr<fl::BitmapData> pixelsOf(const std::shared_ptr<fl::Bitmap>& bitmap, const char* name) {
  if (bitmap && bitmap->bitmapData()) return bitmap->bitmapData();
  CToolLog::o()->error(std::string("CardPlaceHolder: ") + name + " could not be loaded");
  return nullptr;
}

std::shared_ptr<fl::Bitmap> holderOver(const std::shared_ptr<fl::BitmapData>& pixels, const char* name) {
  if (!pixels) CToolLog::o()->warn(std::string("CardPlaceHolder: no pixels of ") + name + "; a transparent holder");
  return std::make_shared<fl::Bitmap>(pixels);
}

}  // namespace

std::shared_ptr<fl::Bitmap> CardPlaceHolder::getBigHolder() { return holderOver(bigBitmapData(), kBig); }

std::shared_ptr<fl::Bitmap> CardPlaceHolder::getSmallHolder() { return holderOver(smallBitmapData(), kSmall); }

void CardPlaceHolder::loadHolder(std::function<void()> callback) {
  VFlashImagePreload::preload(kBig, [callback](const std::shared_ptr<fl::Bitmap>& big) {
    pictures()._bigBitmapData = pixelsOf(big, kBig);
    // Drops a texture made from earlier pixels; otherwise imageOver would keep serving the old
    // picture after a second load.
    pictures()._bigTexture = nullptr;
    VFlashImagePreload::preload(kSmall, [callback](const std::shared_ptr<fl::Bitmap>& small) {
      pictures()._smallBitmapData = pixelsOf(small, kSmall);
      pictures()._smallTexture = nullptr;
      if (callback) callback();
    });
  });
}

CardPlaceHolder::Pictures& CardPlaceHolder::pictures() {
  return GameSlot::current().single<Pictures>([] { return std::make_shared<Pictures>(); });
}

std::shared_ptr<gpu::Image> CardPlaceHolder::imageOver(const std::shared_ptr<fl::BitmapData>& pixels,
                                                       std::shared_ptr<gpu::Texture>& texture) {
  // The reference leads to the slot's own field, so a texture made here is found again by the next
  // call. After a null result the next call tries again.
  if (!texture) texture = gpu::Texture::fromBitmapData(pixels, false);
  if (!texture) return nullptr;
  return std::make_shared<gpu::Image>(texture);
}

std::shared_ptr<gpu::Image> CardPlaceHolder::getBigStarlingHolder() {
  return imageOver(bigBitmapData(), pictures()._bigTexture);
}

std::shared_ptr<gpu::Image> CardPlaceHolder::getSmallStarlingHolder() {
  return imageOver(smallBitmapData(), pictures()._smallTexture);
}
