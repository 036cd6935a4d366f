/*
 * Swaps a speaker's head picture by name: the placeholder stands in until the new picture comes
 * from the cache or a loader, and the callback then tells the owner to place it.
 */
#include "guide/DramaHeadLoader.h"

#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"

DramaHeadLoader::DramaHeadLoader(std::function<void()> cb) : _cb(std::move(cb)) {}

void DramaHeadLoader::setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> newPlaceHolder) {
  if (newPlaceHolder) placeHolder = std::move(newPlaceHolder);
  std::string path = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + value;
  if (path == _source) return;  // the same speaker again: nothing to load, nothing to log
  CToolLog::o()->debug("headpic:" + path);
  // Stored before the name check, so a refused name is not tried or logged again when it is
  // repeated.
  _source = path;
  removeChild(image);
  addChild(placeHolder);
  _isLoaded = false;
  // Without this, the load of an earlier name could still finish here and show the wrong speaker.
  unsubscribe();
  if (value.empty()) return;
  if (!FPathUtils::isValidKey(path)) {
    CToolLog::o()->warn("DramaHeadLoader: refused picture name \"" + value + "\"");
    return;
  }
  if (auto data = CImageCache::o()->getBitmapData(path)) {
    _loadeImageDone(std::make_shared<fl::Bitmap>(data, "auto", false));
    if (_cb) _cb();
    return;
  }
  auto l = CLoaderCenter::o()->getLoader(path, false);
  // Subscribed before loadImage, so a completion during that call is heard too.
  subscribe(l);
  loader = l;
  l->loadImage(path, false);
}

void DramaHeadLoader::loader_completeHandler(rt::Event& e) {
  VFlashImageLoader::loader_completeHandler(e);
  if (_isLoaded && _cb) _cb();
}
