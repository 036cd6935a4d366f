/*
 * Fetches media files ahead of use and answers through a callback, with one class for pictures and
 * one for ATF bytes. Both try the cache first, then join or start a load through the loader table,
 * and end in finish, which hands over the result or null. They drop an outdated load differently:
 * the picture class removes its listeners, while the ATF class keeps them and compares the sender
 * with _pending. The static helpers create an instance per file.
 */
#include "assets/VFlashImagePreload.h"

#include "assets/CImageCache.h"
#include "assets/CLoaderCenter.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolAsync.h"
#include "kernel/ManufacturerUtils.h"

// ---- VFlashImagePreload ---------------------------------------------------------------------------------

void VFlashImagePreload::preload(const std::string& value, Callback callback, bool onlyFromLocal) {
  // Replaced before the check for a running request, so a repeated call for the same path
  // redirects the one answer to the newest callback.
  _callback = std::move(callback);
  std::string path = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + value;
  // The request in flight already covers it; a request that ended is made again.
  if (path == _source && !loader.expired()) return;
  _source = path;
  // On a cache hit the callback runs inside this call, before preload returns.
  if (auto data = CImageCache::o()->getBitmapData(path)) {
    unsubscribe();
    finish(std::make_shared<fl::Bitmap>(data, "auto", false));
    return;
  }
  unsubscribe();
  auto l = CLoaderCenter::o()->getLoader(path, onlyFromLocal);
  auto self = shared_from_this();  // the load keeps the instance alive until it ends
  l->addEventListener(CImageLoader::EVENT_COMPLETE, rt::EventListener::bind(self, &VFlashImagePreload::onComplete));
  l->addEventListener(CImageLoader::EVENT_ERROR, rt::EventListener::bind(self, &VFlashImagePreload::onError));
  // Stored before loadImage, since an error may arrive inside that call and finish must find the
  // loader to unsubscribe from it. The member is weak; l holds the loader during the call.
  loader = l;
  l->loadImage(path, onlyFromLocal);
}

// Ends the interest in the load without calling the callback; the load itself goes on.
void VFlashImagePreload::dispose() { unsubscribe(); }

void VFlashImagePreload::unsubscribe() {
  if (auto l = loader.lock()) {
    l->removeEventListener(CImageLoader::EVENT_COMPLETE, rt::EventListener::bind(this, &VFlashImagePreload::onComplete));
    l->removeEventListener(CImageLoader::EVENT_ERROR, rt::EventListener::bind(this, &VFlashImagePreload::onError));
  }
  loader.reset();
}

void VFlashImagePreload::onComplete(rt::Event& e) {
  auto data = static_cast<CImageLoaderEvent&>(e).bitmapData;
  // A completed load without data is answered like a failure, with null.
  finish(data ? std::make_shared<fl::Bitmap>(data, "auto", false) : nullptr);
}

void VFlashImagePreload::onError(rt::Event&) { finish(nullptr); }

void VFlashImagePreload::finish(const std::shared_ptr<fl::Bitmap>& result) {
  auto keep = shared_from_this();  // the subscriptions may hold the last reference
  unsubscribe();
  if (!_callback) return;
  // Moved out and cleared before the call, so the callback may start another preload on this
  // instance without its new callback being wiped afterwards.
  Callback callback = std::move(_callback);
  _callback = nullptr;
  // The first argument is null on failure too; callers tell a failure by the null result.
  callback(nullptr, result);
}

// Makes a fresh instance for the call. While a load runs, its subscriptions hold that instance, so
// the caller may ignore the returned pointer.
std::shared_ptr<VFlashImagePreload> VFlashImagePreload::preload(
    const std::string& imageName, std::function<void(const std::shared_ptr<fl::Bitmap>&)> callback) {
  auto p = create();
  p->preload(
      imageName,
      [callback](const rt::Value&, const std::shared_ptr<fl::Bitmap>& bitmap) {
        if (callback) callback(bitmap);
      },
      false);
  return p;
}

void VFlashImagePreload::preloadList(const rt::Value& imageList, std::function<void()> callback, bool onlyFromLocal) {
  CToolAsync::each(
      imageList,
      [onlyFromLocal](const rt::Value& item, CToolAsync::Done done) {
        // A picture that fails still calls done, with null in the first place and a null bitmap,
        // so it is not reported to the list as an error.
        create()->preload(
            item.toString(), [done](const rt::Value&, const std::shared_ptr<fl::Bitmap>& bitmap) { done({nullptr, bitmap}); },
            onlyFromLocal);
      },
      [callback](const CToolAsync::Args&) {
        if (callback) callback();
      });
}

// ---- VUXAtfPreload --------------------------------------------------------------------------------------

std::string VUXAtfPreload::atfFolder() {
  std::string type = ManufacturerUtils::getManufacturerType();
  if (type == ManufacturerUtils::TYPE_ANDROID) return "atfAndroid/";
  if (type == ManufacturerUtils::TYPE_IOS) return "atfiOs/";
  // Any type other than the two above falls back to the Windows folder.
  return "atfWindows/";
}

void VUXAtfPreload::preload(const std::string& value, Callback callback, bool onlyFromLocal) {
  _callback = std::move(callback);
  // The platform folder is part of the cache and loader key: with "media/" as the root, "a.atf" on
  // Android becomes "media/atfAndroid/a.atf".
  std::string path = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + atfFolder() + value;
  if (path == _source && _pending) return;
  _source = path;
  // Cleared before the cache is tried, so an earlier load that ends later fails the _pending check
  // and cannot answer for the new path.
  _pending = nullptr;
  if (auto bytes = CImageCache::o()->getBytes(path)) {
    finish(bytes);
    return;
  }
  auto l = CLoaderCenter::o()->getAtfLoader(path, onlyFromLocal);
  auto self = shared_from_this();
  // Added again for a loader it listens to already, a subscription stays one.
  l->addEventListener(CAtfLoader::EVENT_COMPLETE, rt::EventListener::bind(self, &VUXAtfPreload::onComplete));
  l->addEventListener(CAtfLoader::EVENT_ERROR, rt::EventListener::bind(self, &VUXAtfPreload::onError));
  // Set before loadImage, so an answer sent inside that call would be recognised as the current
  // one.
  _pending = l.get();
  l->loadImage(path, onlyFromLocal);
}

void VUXAtfPreload::onComplete(rt::Event& e) {
  // Listeners on earlier loaders are still attached, so an event counts only when it comes from
  // the loader of the current request.
  if (!_pending || e.currentTarget() != _pending) return;
  auto bytes = static_cast<CAtfLoaderEvent&>(e).atfData;
  // ATF bytes are cached here, before the callback runs. The _pending check above ensures that
  // _source is the path these bytes were requested under.
  if (bytes) CImageCache::o()->addCache(_source, bytes);
  finish(bytes);
}

void VUXAtfPreload::onError(rt::Event& e) {
  if (!_pending || e.currentTarget() != _pending) return;
  finish(nullptr);
}

void VUXAtfPreload::finish(const std::shared_ptr<rt::ByteArray>& result) {
  // With no pending load, the same path can be requested again, also after a failure.
  _pending = nullptr;
  if (!_callback) return;
  // Emptied before the call for the same reason as in the picture class: the callback may reuse
  // this instance.
  Callback callback = std::move(_callback);
  _callback = nullptr;
  callback(nullptr, result);
}

std::shared_ptr<VUXAtfPreload> VUXAtfPreload::preload(
    const std::string& imageName, std::function<void(const std::shared_ptr<rt::ByteArray>&)> callback) {
  auto p = create();
  p->preload(
      imageName,
      [callback](const rt::Value&, const std::shared_ptr<rt::ByteArray>& bytes) {
        if (callback) callback(bytes);
      },
      false);
  return p;
}

void VUXAtfPreload::preloadList(const rt::Value& imageList, std::function<void()> callback, bool onlyFromLocal) {
  CToolAsync::each(
      imageList,
      [onlyFromLocal](const rt::Value& item, CToolAsync::Done done) {
        // Only the end of the load is passed on, not the bytes; onComplete has put loaded bytes in
        // the cache, where later users find them. A failed file ends its step in the same way.
        create()->preload(
            item.toString(), [done](const rt::Value&, const std::shared_ptr<rt::ByteArray>&) { done({nullptr}); },
            onlyFromLocal);
      },
      [callback](const CToolAsync::Args&) {
        if (callback) callback();
      });
}
