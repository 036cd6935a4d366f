/*
 * Shows one picture in place of a placeholder. setImageSource resets the view, then either takes
 * the bitmap data from the cache or subscribes to a shared loader and starts it. Both ways meet in
 * _loadeImageDone and showImage, which swap the picture in. An error only ends the subscription,
 * so the placeholder stays.
 */
#include "assets/VFlashImageLoader.h"

#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"

const rt::ClassInfo& VFlashImageLoader::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<VFlashImageLoader>("vuxt.engine.ui.flash.VFlashImageLoader", &VFlashNode::cls())
          .prop("smoothing", &VFlashImageLoader::smoothing, &VFlashImageLoader::setSmoothing);
  return c;
}

VFlashImageLoader::VFlashImageLoader() : VFlashNode("", nullptr) {}

void VFlashImageLoader::setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> newPlaceHolder) {
  // Without a new placeholder the one from the last call is used again.
  if (newPlaceHolder) placeHolder = std::move(newPlaceHolder);
  std::string path = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + value;
  if (path == _source) return;
  _source = path;
  removeChild(image);
  addChild(placeHolder);
  _isLoaded = false;
  if (auto data = CImageCache::o()->getBitmapData(path)) {
    _loadeImageDone(std::make_shared<fl::Bitmap>(data, "auto", false));
    return;
  }
  // Drops the former path's loader first, so its late answer cannot put the old picture under the
  // new source.
  unsubscribe();
  auto l = CLoaderCenter::o()->getLoader(path, false);
  // Subscribed and stored before loadImage, because an error may be sent inside that call and the
  // handler then needs loader to unsubscribe. The local l keeps the object alive when the handler
  // clears the member.
  subscribe(l);
  loader = l;
  l->loadImage(path, false);
}

void VFlashImageLoader::subscribe(const std::shared_ptr<CImageLoader>& to) {
  std::weak_ptr<VFlashImageLoader> me = std::static_pointer_cast<VFlashImageLoader>(shared_from_this());
  to->addEventListener(CImageLoader::EVENT_COMPLETE,
                       rt::EventListener::bindWeak(me, &VFlashImageLoader::loader_completeHandler));
  to->addEventListener(CImageLoader::EVENT_ERROR, rt::EventListener::bindWeak(me, &VFlashImageLoader::loader_errorHandler));
}

void VFlashImageLoader::unsubscribe() {
  if (!loader) return;
  // The same (object, method) pairs: the same listeners.
  loader->removeEventListener(CImageLoader::EVENT_COMPLETE,
                              rt::EventListener::bind(this, &VFlashImageLoader::loader_completeHandler));
  loader->removeEventListener(CImageLoader::EVENT_ERROR,
                              rt::EventListener::bind(this, &VFlashImageLoader::loader_errorHandler));
  loader = nullptr;
}

void VFlashImageLoader::loader_completeHandler(rt::Event& e) {
  auto data = static_cast<CImageLoaderEvent&>(e).bitmapData;
  // An end without data leaves the placeholder in place.
  if (!data) return;
  _loadeImageDone(std::make_shared<fl::Bitmap>(data, "auto", false));
}

// The virtual step shared by cache hits and finished loads, so an override here sees both.
void VFlashImageLoader::_loadeImageDone(std::shared_ptr<fl::Bitmap> bitmap) { showImage(std::move(bitmap)); }

void VFlashImageLoader::showImage(std::shared_ptr<fl::Bitmap> bitmap, const std::function<void()>& over) {
  unsubscribe();
  image = std::move(bitmap);
  // The bitmap is new, so it takes over the setting stored by setSmoothing, which may have been
  // called before a picture existed.
  image->setSmoothing(smoothing());
  addChild(image);
  // Runs while the placeholder is still a child, above the picture just added.
  if (over) over();
  removeChild(placeHolder);
  _isLoaded = true;
  // The class's own name, without its package: "HeadImageLoader: media/head/2931.png shown".
  const std::string& kind = classInfo().name();
  // rfind gives the last dot, so "vuxt.engine.ui.flash.VFlashImageLoader" becomes
  // "VFlashImageLoader". A name with no dot is kept whole, since npos + 1 wraps to 0.
  CToolLog::o()->debug(kind.substr(kind.rfind('.') + 1) + ": " + _source + " shown");
}

// _source keeps the failed path, which is why setImageSource returns early when the same name is
// asked for again.
void VFlashImageLoader::loader_errorHandler(rt::Event&) { unsubscribe(); }

void VFlashImageLoader::setSmoothing(bool value) {
  _smoothing = value;
  if (image) image->setSmoothing(value);
}

void VFlashImageLoader::dispose() {
  unsubscribe();
  removeChild(image);
  removeChild(placeHolder);
  VFlashNode::dispose();
}
