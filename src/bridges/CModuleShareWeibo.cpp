#include "bridges/CModuleShareWeibo.h"

#include <utility>

#include "fl/Bitmap.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "rt/System.h"

namespace {
// In a scripted run (one that takes screenshots, "run.pictureDir" set), the picture to share is written
// there as "share-N.png", N counting from 1.
void keepPicture(const rt::Value& params) {
  std::string dir = rt::Settings::o().get("run.pictureDir");
  if (dir.empty() || !params.isObject()) return;
  auto image = params.get("image").as<fl::Bitmap>();
  if (!image || !image->bitmapData()) return;
  static int count = 0;
  std::string file = dir + "/share-" + std::to_string(++count) + ".png";
  if (image->bitmapData()->writePng(file))
    CToolLog::o()->info("share: the picture is written to " + file);
  else
    CToolLog::o()->warn("share: the picture cannot be written to " + file);
}
}  // namespace

void CModuleShareWeibo::onEnter(const rt::Value& params) {
  _entries.push_back(params);
  keepPicture(params);
  _callback = params.isObject() ? params.get("callback") : rt::Value();
  CToolLog::o()->info("share: " + (params.isObject() ? params.get("defaultTxt").toString() : std::string()));
  _leave = rt::TimerHandle::timeout([] { CEngine::exitModule("CModuleShareWeibo"); }, 0);
}

void CModuleShareWeibo::onExit(const rt::Value&) {
  _leave.cancel();
  rt::Value callback = std::exchange(_callback, rt::Value());
  if (callback.isFunction()) callback.call();
}
