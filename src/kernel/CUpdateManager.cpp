#include "kernel/CUpdateManager.h"

#include "rt/System.h"

std::string CUpdateManager::getApplicationVersionNumber() {
  return rt::Settings::o().get("app.version", "1.0.0");
}
