/*
 * Passes a file name to the content update and turns the answer, bytes or null, into one event on
 * the loader.
 */
#include "assets/CAtfLoader.h"

#include "kernel/CUpdateManager.h"

void CAtfLoader::loadImage(const std::string& fileName, bool onlyFromLocal) {
  _source = fileName;
  // Held weakly, so a pending fetch does not prolong the loader's life.
  std::weak_ptr<CAtfLoader> weak = std::static_pointer_cast<CAtfLoader>(shared_from_this());
  CUpdateManager::o()->loadFileBytes(
      _source,
      [weak](const std::shared_ptr<rt::ByteArray>& bytes) {
        auto self = weak.lock();  // also keeps it while its listeners run
        if (!self) return;
        CAtfLoaderEvent event(bytes ? EVENT_COMPLETE : EVENT_ERROR, bytes);
        self->dispatchEvent(event);
      },
      onlyFromLocal);
}
