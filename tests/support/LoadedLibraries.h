// Forgets every symbol library the tests loaded: the loader pools and the application domain, so the
// next test loads from its own bundle.
#pragma once

#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Loader.h"

inline void forgetLoadedLibraries() {
  CLoaderInfo::_reset();
  CLoaderSwf::_reset();
  fl::ApplicationDomain::resetCurrentDomain();
}
