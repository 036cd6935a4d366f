/*
 * Hands out loaders by file name and keeps those in flight in one table. take finds or creates a
 * loader and subscribes ended to both of its end events, and ended then frees the slot. The
 * table's shared pointer keeps a loader alive while it runs, even if its caller lets go.
 */
#include "assets/CLoaderCenter.h"

#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

CLoaderCenter* CLoaderCenter::o() {
  return &GameSlot::current().single<CLoaderCenter>(
      [] { return std::shared_ptr<CLoaderCenter>(new CLoaderCenter()); });
}

std::shared_ptr<CImageLoader> CLoaderCenter::getLoader(const std::string& fileName, bool) {
  return take<CImageLoader>(fileName, false);
}

std::shared_ptr<CAtfLoader> CLoaderCenter::getAtfLoader(const std::string& fileName, bool) {
  return take<CAtfLoader>(fileName, true);
}

template <class L>
std::shared_ptr<L> CLoaderCenter::take(const std::string& fileName, bool atf) {
  auto it = _loaderDic.find(fileName);
  if (it != _loaderDic.end()) {
    // The flag records which type the slot was made with, so this check is what makes the static
    // cast valid.
    if (it->second.atf == atf) return std::static_pointer_cast<L>(it->second.loader);
    // atf is the kind asked for now, so the text names the opposite one, which holds the slot.
    CToolLog::o()->warn("CLoaderCenter: " + fileName + " is loading as " + (atf ? "a picture" : "an ATF file") +
                        "; this load runs on its own");
    return std::make_shared<L>();
  }
  auto loader = std::make_shared<L>();
  std::weak_ptr<CLoaderCenter> weak = GameSlot::current().shared<CLoaderCenter>();
  rt::EventListener handler = rt::EventListener::guarded(weak, [weak, fileName](rt::Event& e) {
    if (auto self = weak.lock()) self->ended(fileName, e.currentTarget());
  });
  loader->addEventListener(L::EVENT_COMPLETE, handler);
  loader->addEventListener(L::EVENT_ERROR, handler);
  _loaderDic[fileName] = Slot{loader, atf, handler};
  return loader;
}

void CLoaderCenter::ended(const std::string& fileName, const rt::EventDispatcher* loader) {
  auto it = _loaderDic.find(fileName);
  // Only the loader that owns the slot may free it.
  if (it == _loaderDic.end() || it->second.loader.get() != loader) return;
  // Moved out before the erase, so the loader and its handler outlive the table entry while the
  // listeners are removed.
  Slot slot = std::move(it->second);
  _loaderDic.erase(it);
  slot.loader->removeEventListener(CImageLoader::EVENT_COMPLETE, slot.handler);
  slot.loader->removeEventListener(CImageLoader::EVENT_ERROR, slot.handler);
}
