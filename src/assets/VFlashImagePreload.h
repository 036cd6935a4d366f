// Preloading pictures of the media folder ("media/" + name) into the image cache, and ATF texture files
// of the running platform's ATF folder ("media/atfiOs/", "media/atfAndroid/" or "media/atfWindows/" +
// name) into the same cache.
//
// An instance holds one request: the last path asked for and the last callback. Its callback gets
// (null, result) at most once: a bitmap around the cached bitmap data (VFlashImagePreload) or the file's
// bytes (VUXAtfPreload), null when the file could not be had. A cached file answers inside preload;
// otherwise the answer comes from the load's event. Asked again for the path of the request in flight,
// the instance only takes the new callback (the old one is never called); asked again once that request
// ended, it answers from the cache, else loads again. An instance in flight is kept alive by its load.
// The bitmap data belongs to the cache and to every view showing it: nobody disposes it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/CAtfLoader.h"
#include "assets/CImageLoader.h"
#include "fl/Bitmap.h"
#include "rt/Value.h"

class VFlashImagePreload : public std::enable_shared_from_this<VFlashImagePreload> {
 public:
  using Callback = std::function<void(const rt::Value& err, const std::shared_ptr<fl::Bitmap>& result)>;

  static std::shared_ptr<VFlashImagePreload> create() { return std::shared_ptr<VFlashImagePreload>(new VFlashImagePreload()); }

  void preload(const std::string& value, Callback callback, bool onlyFromLocal = false);
  // Stops listening to the current load; its callback is not called.
  void dispose();

  // A new instance's preload (not local-only); callback(bitmap), null on failure.
  static std::shared_ptr<VFlashImagePreload> preload(const std::string& imageName,
                                                    std::function<void(const std::shared_ptr<fl::Bitmap>&)> callback);
  // All names at once; callback() once every one has ended, successfully or not (at once for none).
  static void preloadList(const rt::Value& imageList, std::function<void()> callback, bool onlyFromLocal = false);

  const std::string& source() const { return _source; }
  // The load this instance listens to. Held weakly: the load keeps the instance (its subscriptions),
  // and the loader table keeps the load until it ends.
  std::weak_ptr<CImageLoader> loader;

 private:
  VFlashImagePreload() = default;
  void onComplete(rt::Event& e);
  void onError(rt::Event& e);
  void unsubscribe();
  void finish(const std::shared_ptr<fl::Bitmap>& result);

  std::string _source;
  Callback _callback;
};

class VUXAtfPreload : public std::enable_shared_from_this<VUXAtfPreload> {
 public:
  using Callback = std::function<void(const rt::Value& err, const std::shared_ptr<rt::ByteArray>& result)>;

  static std::shared_ptr<VUXAtfPreload> create() { return std::shared_ptr<VUXAtfPreload>(new VUXAtfPreload()); }

  void preload(const std::string& value, Callback callback, bool onlyFromLocal = false);
  // Does nothing: the answer is told apart by its receiver.
  void dispose() {}

  static std::shared_ptr<VUXAtfPreload> preload(const std::string& imageName,
                                               std::function<void(const std::shared_ptr<rt::ByteArray>&)> callback);
  static void preloadList(const rt::Value& imageList, std::function<void()> callback, bool onlyFromLocal = false);

  // "atfiOs/", "atfAndroid/" or "atfWindows/", by the platform type.
  static std::string atfFolder();
  const std::string& source() const { return _source; }

 private:
  VUXAtfPreload() = default;
  void onComplete(rt::Event& e);
  void onError(rt::Event& e);
  void finish(const std::shared_ptr<rt::ByteArray>& result);

  std::string _source;
  Callback _callback;
  // The load of the request in flight (identity only; null once it ended). The subscriptions stay on
  // a loader after its request: an event of any other loader is not this request's answer.
  const rt::EventDispatcher* _pending = nullptr;
};
