/*
 * Turns a media path into a content-store key, asks the store for its bytes and wraps them for the
 * caller's callback. The callback captures copies of the paths, not the cache object, so the read
 * does not depend on the cache staying alive.
 */
#include "assets/CAssetsCache.h"

#include <cctype>

#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "kernel/FPathUtils.h"
#include "kernel/ManufacturerUtils.h"

std::string CAssetsCache::mapPath(const std::string& path) {
  std::string ext = FPathUtils::getPathExt(path);
  // Lower-casing affects the comparison alone: on Android "a/B.ATF" becomes "atfAndroid/a/B.ATF".
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext != "atf") return path;
  std::string type = ManufacturerUtils::getManufacturerType();
  if (type == ManufacturerUtils::TYPE_ANDROID) return "atfAndroid/" + path;
  if (type == ManufacturerUtils::TYPE_IOS) return "atfiOs/" + path;
  return "atfWindows/" + path;
}

void CAssetsCache::loadDataFromCacheOrURL(const std::string& filefullPath, Complete complete, bool) {
  std::string mapped = mapPath(filefullPath);
  std::string key = CApplicationConfig::o()->RESOURCE_PATH_MEDIA + mapped;
  CUpdateManager::o()->loadFileBytes(
      key, [key, mapped, complete](const std::shared_ptr<rt::ByteArray>& bytes) {
        if (!bytes) {
          CToolLog::o()->error("no such asset: " + key);
          if (complete) complete(nullptr);
          return;
        }
        bytes->setPosition(0);
        // The result lives on this stack frame, so a receiver that needs it later must copy it,
        // not keep the pointer.
        Result result{SLoadfromAppStorage, bytes, mapped};
        if (complete) complete(&result);
      });
}
