/*
 * Builds colour filters and draws sprites into bitmaps. The filters and the two plain drawings
 * answer directly, while the watermarked snapshot waits for the preloader and answers through a
 * callback. The drawings start from an opaque white bitmap, so transparent parts of a sprite come
 * out white.
 */
#include "assets/CImageUtils.h"

#include "assets/VFlashImagePreload.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "ui/CColorMatrices.h"

CImageUtils::FilterList CImageUtils::GetGreyFilter(int brightness) {
  return {std::make_shared<fl::ColorMatrixFilter>(CColorMatrices::grey(brightness))};
}

CImageUtils::FilterList CImageUtils::GetBrigtnessFilter(int brightness) {
  return {std::make_shared<fl::ColorMatrixFilter>(CColorMatrices::brightness(brightness))};
}

std::shared_ptr<fl::Bitmap> CImageUtils::CreateSnapShot(const std::shared_ptr<fl::Sprite>& sprite) {
  // int() cuts the fraction off: a sprite 100.7 wide gives a bitmap 100 wide.
  auto data =
      std::make_shared<fl::BitmapData>(int(sprite->width()), int(sprite->height()), false, 0xFFFFFFFF);
  data->draw(*sprite);
  return std::make_shared<fl::Bitmap>(data, "auto", false);
}

std::shared_ptr<fl::BitmapData> CImageUtils::GetThumbBitmapData(const std::shared_ptr<fl::Sprite>& sprite) {
  auto data = std::make_shared<fl::BitmapData>(256, 170, false, 0xFFFFFFFF);
  data->draw(*sprite);
  return data;
}

void CImageUtils::GetSnapShotBitmapData(
    const std::shared_ptr<fl::Sprite>& sprite,
    std::function<void(const std::shared_ptr<fl::BitmapData>&)> callback) {
  // The lambda holds the sprite and the callback, so the sprite lives until the watermark request
  // has answered.
  VFlashImagePreload::preload(
      "watermark.png", [sprite, callback](const std::shared_ptr<fl::Bitmap>& watermark) {
        CApplicationConfig* config = CApplicationConfig::o();
        // A snapshot is still wanted without its watermark: a caller waits for it (a reward box holds the
        // dialog queue until then).
        if (watermark) {
          // Puts the watermark's lower edge on the stage's lower edge: with a stage 600 high and a
          // watermark 40 high, y is 560.
          watermark->setY(double(config->STAGE_HEIGHT) - watermark->height());
          watermark->setX(0);
          watermark->setAlpha(0.5);
          // The watermark is a child only for the length of the draw, which needs it in the
          // sprite's tree; it is taken off again before the callback sees the result.
          sprite->addChild(watermark);
        } else {
          CToolLog::o()->error(
              "CImageUtils.GetSnapShotBitmapData: no watermark.png, the snapshot goes without it");
        }
        auto data = std::make_shared<fl::BitmapData>(int(config->STAGE_WIDTH), int(config->STAGE_HEIGHT),
                                                     false, 0xFFFFFFFF);
        data->draw(*sprite);
        if (watermark) sprite->removeChild(watermark);
        if (callback) callback(data);
      });
}
