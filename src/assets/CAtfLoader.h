// The bytes of one ATF texture file, fetched through the content update.
//
// Every loadImage fetches again and ends with one more event: "image_complete" (a CAtfLoaderEvent with
// the bytes) or "image_err" (atfData null). The bytes are not checked or cached here. Hold instances in
// a std::shared_ptr; a fetch whose loader is gone by its end sends nothing.
#pragma once

#include <memory>
#include <string>

#include "rt/ByteArray.h"
#include "rt/Event.h"

class CAtfLoaderEvent : public rt::Event {
 public:
  CAtfLoaderEvent(std::string type, std::shared_ptr<rt::ByteArray> atfData)
      : rt::Event(std::move(type), false, false), atfData(std::move(atfData)) {}
  std::unique_ptr<rt::Event> clone() const override { return std::make_unique<CAtfLoaderEvent>(*this); }

  std::shared_ptr<rt::ByteArray> atfData;
};

class CAtfLoader : public rt::EventDispatcher {
 public:
  static constexpr const char* EVENT_COMPLETE = "image_complete";
  static constexpr const char* EVENT_ERROR = "image_err";

  void loadImage(const std::string& fileName, bool onlyFromLocal = false);
  const std::string& source() const { return _source; }

 private:
  std::string _source;
};
