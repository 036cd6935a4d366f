/*
 * Stores loaded libraries by key and looks symbols up in them. setLoaderInfo fills the shared pool
 * and routes a library's uncaught errors to the global handler; getClass goes through
 * getLoaderInfo to the library's application domain.
 */
#include "assets/CLoaderInfo.h"

#include "kernel/GlobalErrorHandler.h"

void CLoaderInfo::setLoaderInfo(const std::string& loaderinfoKey,
                                std::shared_ptr<fl::LoaderInfo> loaderInfo) {
  // A null info leaves an entry already stored under the key as it was.
  if (!loaderInfo) return;
  LOADERINFO_POOL[loaderinfoKey] = loaderInfo;
  loaderInfo->uncaughtErrorEvents().addEventListener(
      fl::UncaughtErrorEvent::UNCAUGHT_ERROR, rt::EventListener([](rt::Event& e) {
        if (auto* u = dynamic_cast<fl::UncaughtErrorEvent*>(&e))
          GlobalErrorHandler::o()->onUncaughtError(u->error);
      }),
      false, 0, true);
}

std::shared_ptr<fl::LoaderInfo> CLoaderInfo::getLoaderInfo(const std::string& loaderinfoKey) {
  auto it = LOADERINFO_POOL.find(loaderinfoKey);
  return it == LOADERINFO_POOL.end() ? nullptr : it->second;
}

bool CLoaderInfo::hasLoaderInfo(const std::string& loaderinfoKey) {
  return LOADERINFO_POOL.count(loaderinfoKey) != 0;
}

std::shared_ptr<fl::SymbolClass> CLoaderInfo::getClass(const std::string& cname,
                                                       const std::string& loaderinfoKey) {
  auto info = getLoaderInfo(loaderinfoKey);
  if (!info || !info->applicationDomain()) return nullptr;
  // getDefinition reports an unknown name by throwing, which is turned into null here so callers
  // need only one check.
  try {
    return info->applicationDomain()->getDefinition(cname);
  } catch (const rt::Error&) {
    return nullptr;  // the library has no such symbol
  }
}
