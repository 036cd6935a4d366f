// One picture file (PNG or JPEG of the content), fetched through the content update and decoded, once.
//
// loadImage starts the one load of an instance; later calls do nothing. The end is one event:
// "image_complete" (a CImageLoaderEvent with the bitmap data, which is then in CImageCache under the
// file name) or "image_err" (bitmapData null). "image_err" may come inside loadImage (a file with no
// local copy under onlyFromLocal, a refused name), so listeners subscribe first. Bytes that do not decode
// are logged with the file name and the reason. Hold instances in a std::shared_ptr; CLoaderCenter
// keeps one alive until its load ends.
#pragma once

#include <memory>
#include <string>

#include "fl/Bitmap.h"
#include "fl/Loader.h"
#include "rt/ByteArray.h"
#include "rt/Event.h"

class CImageLoaderEvent : public rt::Event {
 public:
  CImageLoaderEvent(std::string type, std::shared_ptr<fl::BitmapData> bitmapData)
      : rt::Event(std::move(type), false, false), bitmapData(std::move(bitmapData)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<CImageLoaderEvent>(*this); }

  std::shared_ptr<fl::BitmapData> bitmapData;
};

class CImageLoader : public rt::EventDispatcher {
 public:
  static constexpr const char* EVENT_COMPLETE = "image_complete";
  static constexpr const char* EVENT_ERROR = "image_err";
  // Decoding at once, not on first draw.
  static const fl::LoaderContext& LOADER_CONTEXT();

  ~CImageLoader() override;

  void loadImage(const std::string& fileName, bool onlyFromLocal = false);
  const std::string& source() const { return _source; }
  bool isLoading() const { return _isLoading; }

  // The decoder while it decodes.
  std::shared_ptr<fl::Loader> loader;

 private:
  void onBytes(const std::shared_ptr<rt::ByteArray>& bytes);
  void onDecoded(rt::Event& e);
  void onFailed(rt::Event& e);
  void dropLoader();
  void send(const char* type, std::shared_ptr<fl::BitmapData> data);

  std::string _source;
  bool _isLoading = false;
  rt::EventListener _onDecoded = rt::EventListener::bind(this, &CImageLoader::onDecoded);
  rt::EventListener _onFailed = rt::EventListener::bind(this, &CImageLoader::onFailed);
};
