/*
 * Turns the bytes of one picture file into bitmap data and reports the outcome as a single event.
 * loadImage asks the update manager for the bytes, onBytes hands them to a decoder, and onDecoded
 * or onFailed takes the decoder's answer. Both detach and close the decoder through dropLoader
 * before they send their event. A decoded picture is put in the cache on the way out.
 */
#include "assets/CImageLoader.h"

#include "assets/CImageCache.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"

const fl::LoaderContext& CImageLoader::LOADER_CONTEXT() {
  static const fl::LoaderContext context = [] {
    fl::LoaderContext c;
    c.imageDecodingPolicy = fl::ImageDecodingPolicy::ON_LOAD;
    return c;
  }();
  return context;
}

CImageLoader::~CImageLoader() { dropLoader(); }

void CImageLoader::loadImage(const std::string& fileName, bool onlyFromLocal) {
  // The flag is not cleared when the load ends. Several holders of one shared loader can therefore
  // each call loadImage, and only the first call fetches.
  if (_isLoading) return;
  _isLoading = true;
  _source = fileName;
  // Held weakly, so the byte request does not keep the loader alive; bytes that arrive after it is
  // gone are dropped.
  std::weak_ptr<CImageLoader> weak = std::static_pointer_cast<CImageLoader>(shared_from_this());
  CUpdateManager::o()->loadFileBytes(
      _source,
      [weak](const std::shared_ptr<rt::ByteArray>& bytes) {
        if (auto self = weak.lock()) self->onBytes(bytes);
      },
      onlyFromLocal);
}

void CImageLoader::onBytes(const std::shared_ptr<rt::ByteArray>& bytes) {
  if (!bytes) {
    send(EVENT_ERROR, nullptr);
    return;
  }
  loader = std::make_shared<fl::Loader>();
  auto& info = *loader->contentLoaderInfo();
  info.addEventListener(rt::Event::COMPLETE, _onDecoded);
  info.addEventListener(rt::ErrorEvent::IO_ERROR, _onFailed);
  info.addEventListener(rt::ErrorEvent::SECURITY_ERROR, _onFailed);
  loader->loadBytes(*bytes, LOADER_CONTEXT());
}

void CImageLoader::onDecoded(rt::Event&) {
  // The data is taken out first, because dropLoader clears loader.
  auto bitmap = loader ? std::dynamic_pointer_cast<fl::Bitmap>(loader->content()) : nullptr;
  auto data = bitmap ? bitmap->bitmapData() : nullptr;
  dropLoader();
  if (!data) {
    CToolLog::o()->error("CImageLoader: " + _source + " gave no picture");
    send(EVENT_ERROR, nullptr);
    return;
  }
  // Cached before the event goes out, so a listener that looks the file up already finds it.
  CImageCache::o()->addCache(_source, data);
  send(EVENT_COMPLETE, std::move(data));
}

void CImageLoader::onFailed(rt::Event& e) {
  std::string why = static_cast<rt::ErrorEvent&>(e).text;
  dropLoader();
  CToolLog::o()->error("CImageLoader: " + _source + " is not a picture that decodes: " + why);
  send(EVENT_ERROR, nullptr);
}

void CImageLoader::dropLoader() {
  // Returns at once when no decoder is held, so the destructor can run it after an ended load.
  if (!loader) return;
  auto& info = *loader->contentLoaderInfo();
  info.removeEventListener(rt::Event::COMPLETE, _onDecoded);
  info.removeEventListener(rt::ErrorEvent::IO_ERROR, _onFailed);
  info.removeEventListener(rt::ErrorEvent::SECURITY_ERROR, _onFailed);
  loader->close();
  loader = nullptr;
}

void CImageLoader::send(const char* type, std::shared_ptr<fl::BitmapData> data) {
  auto keep = shared_from_this();  // a listener may drop the last holder
  CImageLoaderEvent event(type, std::move(data));
  dispatchEvent(event);
}
