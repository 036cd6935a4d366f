/*
 * Crops and tiles images by moving their texture coordinates, and draws display objects or the
 * stage into new pixel data. The two drawing paths differ: a Flash object is drawn into bitmap
 * data that becomes a texture, while a GPU object is drawn into an atlas of its own and taken out
 * as a sub-texture. That atlas has to outlive the sub-texture, so the image made from it receives
 * both.
 */
#include "artlib/CToolStarlingImage.h"

#include <algorithm>
#include <cmath>

#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/CColorMatrices.h"

void CToolStarlingImage::cutImageWidth(const std::shared_ptr<gpu::Image>& image, double percent,
                                       double originWidth) {
  if (!image) return;
  // A fraction that is no number (0 / 0) shows nothing of the bar.
  double p = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 1.0);
  image->setTexCoords(1, {p, 0});
  image->setTexCoords(3, {p, 1});
  image->setWidth(p * originWidth);
}

void CToolStarlingImage::cutImageWidth2(const std::shared_ptr<gpu::Image>& image, double startPercent,
                                        double endPercent, double originWidth) {
  if (!image) return;
  // With 0.25, 0.75 and an originWidth of 200, the left corners go to 0.25, the right ones to
  // 0.75, and the width becomes 100.
  double s = std::clamp(startPercent, 0.0, 1.0), e = std::clamp(endPercent, 0.0, 1.0);
  image->setTexCoords(0, {s, 0});
  image->setTexCoords(2, {s, 1});
  image->setTexCoords(1, {e, 0});
  image->setTexCoords(3, {e, 1});
  image->setWidth((e - s) * originWidth);
}

std::shared_ptr<gpu::Image> CToolStarlingImage::Tile(const fl::Bitmap& bitmap, int horizontally,
                                                     int vertically) {
  auto texture = gpu::Texture::fromBitmap(bitmap, true, false, 1, "bgra", true);
  auto image = std::make_shared<gpu::Image>(texture);
  // Coordinates above 1 wrap round in a repeating texture. A bitmap 64 wide repeated 3 times gets
  // a right edge at 3 and a width of 192, so each copy keeps its size.
  image->setTexCoords(1, {double(horizontally), 0});
  image->setTexCoords(2, {0, double(vertically)});
  image->setTexCoords(3, {double(horizontally), double(vertically)});
  image->setWidth(image->width() * horizontally);
  image->setHeight(image->height() * vertically);
  return image;
}

std::shared_ptr<gpu::ColorMatrixFilter> CToolStarlingImage::CreateGrayFilter() {
  return std::make_shared<gpu::ColorMatrixFilter>(CColorMatrices::grey(0));
}

std::shared_ptr<gpu::Texture> CToolStarlingImage::drawFlashToTexture(const fl::DisplayObject& displayObject,
                                                                     const fl::Matrix* matrix) {
  auto data =
      std::make_shared<fl::BitmapData>(int(displayObject.width()), int(displayObject.height()), true, 0);
  data->draw(displayObject, matrix ? std::optional<fl::Matrix>(*matrix) : std::nullopt);
  return gpu::Texture::fromBitmapData(data, false, false, 1, "bgra", false);
}

std::shared_ptr<VUXTextureImage> CToolStarlingImage::drawFlashToImage(
    const fl::DisplayObject& displayObject) {
  return std::make_shared<VUXTextureImage>(drawFlashToTexture(displayObject, nullptr));
}

std::shared_ptr<DynamicTextureAtlas> CToolStarlingImage::drawStarlingToTexture(
    gpu::DisplayObject& displayObject) {
  // The bounds are taken in the parent's space, so the object's own scale and rotation count
  // towards the atlas size.
  fl::Rectangle bounds = displayObject.getBounds(displayObject.parent());
  auto atlas = std::make_shared<DynamicTextureAtlas>(int(bounds.width), int(bounds.height), 0, false);
  // The packing area is made to hold the object, however large.
  atlas->fitPackingArea(int(bounds.width), int(bounds.height));
  atlas->addTextureFromDisplayobject("t", displayObject);
  return atlas;
}

std::shared_ptr<VUXTextureImage> CToolStarlingImage::drawStarlingToImage(gpu::DisplayObject& displayObject) {
  auto atlas = drawStarlingToTexture(displayObject);
  auto texture = atlas->getTexture("t");
  if (!texture) {
    CToolLog::o()->error("CToolStarlingImage.drawStarlingToImage: the object (" + displayObject.name() +
                         ") does not fit its atlas");
    // Nobody else receives this atlas, so it is disposed here before the null answer.
    atlas->dispose();
    return nullptr;
  }
  return std::make_shared<VUXTextureImage>(texture, atlas);
}

std::shared_ptr<fl::BitmapData> CToolStarlingImage::takeScreenshot(double scl) {
  const auto& engine = CEngine::sharedEngine()->starling();
  if (!engine) {
    CToolLog::o()->error("CToolStarlingImage.takeScreenshot: no GPU engine");
    return nullptr;
  }
  const auto& stage = engine->stage();
  double w = stage->stageWidth(), h = stage->stageHeight();
  // The pixels start as opaque white, beneath whatever the stage draws.
  auto data = std::make_shared<fl::BitmapData>(int(w * scl), int(h * scl), true, 0xFFFFFFFF);
  // An engine without a context also ends in a logged null.
  if (!engine->context()) {
    CToolLog::o()->error("CToolStarlingImage.takeScreenshot: Starling context is missing");
    return nullptr;
  }
  engine->context()->drawToBitmapData(data);
  return data;
}
