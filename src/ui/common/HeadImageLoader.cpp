/*
 * Turns a picture name into a scaled bitmap, taken from the image cache when it is there and
 * otherwise requested through CLoaderCenter. Both ways meet in _loadeImageDone2, which shows the
 * picture, has the VIP frame redrawn and calls the callback. Until then the placeholder stands in.
 * The last path is remembered, so repeating a name costs no new request.
 */
#include "ui/common/HeadImageLoader.h"

#include <utility>

#include "assets/CClass.h"
#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"

const rt::ClassInfo& HeadImageLoader::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<HeadImageLoader>("vuxt.game.ui.friend.HeadImageLoader", &VFlashImageLoader::cls());
  return c;
}

HeadImageLoader::HeadImageLoader(double w, double h, int vipLevel, std::function<void()> cb)
    : _w(w), _h(h), _vipLevel(vipLevel), _cb(std::move(cb)) {}

std::string HeadImageLoader::defaultPortrait(const rt::Value& gender) {
  return rt::Value::looseEquals(gender, 0) ? "card_head_1011.png" : "card_head_1031.png";
}

void HeadImageLoader::setVip(const rt::Value& viplevel) { _vipLevel = viplevel.isNullish() ? -1 : viplevel.toInt(); }

std::shared_ptr<fl::Bitmap> HeadImageLoader::sized(const std::shared_ptr<fl::BitmapData>& data) const {
  auto bitmap = std::make_shared<fl::Bitmap>(data, "auto", false);
  // Each axis has its own scale, so a picture of other proportions is stretched to fit: 200x100
  // data in a 100x100 head gets 0.5 and 1. The tests avoid dividing by zero for empty data.
  if (data->width() > 0) bitmap->setScaleX(_w / data->width());
  if (data->height() > 0) bitmap->setScaleY(_h / data->height());
  return bitmap;
}

void HeadImageLoader::setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> newPlaceHolder) {
  if (newPlaceHolder) placeHolder = std::move(newPlaceHolder);
  std::string path = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + value;
  // A placeholder passed along with an unchanged name is stored above but not added now; it serves
  // the next change of picture.
  if (path == _source) {
    updateVip();
    return;
  }
  _source = path;
  removeChild(image);
  addChild(placeHolder);
  _isLoaded = false;
  // A frame already made follows the level now: a reused head never shows the previous player's frame
  // while the new picture loads, nor after it fails.
  if (_vipmc) updateVip();
  if (value.empty()) {
    // A player without a head picture has the placeholder head: nothing is asked for, and the lack is
    // no fault worth a line each time.
    unsubscribe();
    loader = nullptr;
    static bool told = false;
    if (!std::exchange(told, true))
      CToolLog::o()->warn("HeadImageLoader: a player without a head picture shows the placeholder head");
    return;
  }
  if (auto data = CImageCache::o()->getBitmapData(path)) {
    _loadeImageDone2(sized(data));
    return;
  }
  // The former loader is let go first, so that its late picture cannot replace the new one.
  unsubscribe();
  auto l = CLoaderCenter::o()->getLoader(path, false);
  // Subscribing comes before loadImage, so a load that completes within that call is still heard.
  subscribe(l);
  loader = l;
  l->loadImage(path, false);
}

void HeadImageLoader::loader_completeHandler(rt::Event& e) {
  auto data = static_cast<CImageLoaderEvent&>(e).bitmapData;
  // Without data the placeholder stays and the callback is not run.
  if (!data) return;
  _loadeImageDone2(sized(data));
}

void HeadImageLoader::_loadeImageDone2(std::shared_ptr<fl::Bitmap> bitmap) {
  showImage(std::move(bitmap), [this] { updateVip(); });
  if (_cb) _cb();
}

void HeadImageLoader::updateVip() {
  if (_vipLevel <= 0) {
    if (_vipmc) removeChild(_vipmc);
    return;
  }
  if (!_vipmc) {
    auto cls = CClass::getClassDirect(VIP_FRAME, VIP_LIBRARY);
    _vipmc = cls ? std::dynamic_pointer_cast<fl::DisplayObjectContainer>(cls->create()) : nullptr;
    if (!_vipmc) {
      CToolLog::o()->warn(std::string("HeadImageLoader: the VIP frame ") + VIP_FRAME + " of " + VIP_LIBRARY +
                          " is not loaded yet; shown without it");
      return;
    }
  }
  auto frame = _vipmc->getChildByName("vipframe");
  if (frame) frame->setVisible(_vipLevel == 3);
  if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(_vipmc->getChildByName("vipMC")))
    clip->gotoAndStop(_vipLevel + 1);
  // One scale serves both axes and keeps the frame's proportions: a head 60 wide and a "vipframe"
  // 120 wide give 0.5. Without a usable width the earlier scale remains.
  if (frame && frame->width() > 0) {
    double scale = _w / frame->width();
    _vipmc->setScaleX(scale);
    _vipmc->setScaleY(scale);
  }
  addChild(_vipmc);
}
