/*
 * Creates a symbol only when the current domain defines it or its library has loader info;
 * otherwise the class is never asked for. A failed class look-up or creation ends in the same
 * logged null.
 */
#include "guide/GuideArt.h"

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "fl/DisplayObject.h"
#include "fl/Loader.h"
#include "kernel/CToolLog.h"

std::shared_ptr<fl::DisplayObject> makeLoadedSymbol(const std::string& symbol, const std::string& library,
                                                    const std::string& owner) {
  std::shared_ptr<fl::DisplayObject> made;
  if (fl::ApplicationDomain::currentDomain()->hasDefinition(symbol) ||
      CLoaderInfo::hasLoaderInfo(CClass::pathOf(library)))
    if (auto cls = CClass::getClassDirect(symbol, library)) made = cls->create();
  if (!made) CToolLog::o()->debug(owner + ": " + symbol + " of " + library + " is not loaded");
  return made;
}
