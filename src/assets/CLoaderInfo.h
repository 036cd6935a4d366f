// The process-wide table of loaded symbol libraries, keyed by file URL. Every library put in the
// table has the uncaught-error reporter attached to it. Libraries are never unloaded.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "fl/Loader.h"

class CLoaderInfo {
 public:
  static inline std::map<std::string, std::shared_ptr<fl::LoaderInfo>> LOADERINFO_POOL;

  // Stores the library's LoaderInfo and attaches the error reporter to its uncaught errors.
  static void setLoaderInfo(const std::string& loaderinfoKey, std::shared_ptr<fl::LoaderInfo> loaderInfo);
  // The stored LoaderInfo, or null.
  static std::shared_ptr<fl::LoaderInfo> getLoaderInfo(const std::string& loaderinfoKey);
  static bool hasLoaderInfo(const std::string& loaderinfoKey);
  // The class of that name from the registry of that library; null when the library is not in the
  // table or has no such symbol.
  static std::shared_ptr<fl::SymbolClass> getClass(const std::string& cname,
                                                   const std::string& loaderinfoKey);

  // Forgets every library (tests).
  static void _reset() { LOADERINFO_POOL.clear(); }
};
