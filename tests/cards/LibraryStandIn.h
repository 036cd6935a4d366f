// Stands in for the card library in the capacity check's tests: it only records its entries, so the
// check's own requests and overlay are all the tests see.
#pragma once

#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "services/FeatureServices.h"

class LibraryStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(LibraryStandIn, CModuleBase, "kestrove.tests")
 public:
  LibraryStandIn() : CModuleRecordingPlaceholder("CModuleCardLib") {}

  static void install() {
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleCardLib"));
    manager->template register_<LibraryStandIn>();
  }
};
