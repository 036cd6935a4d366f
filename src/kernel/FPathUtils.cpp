#include "kernel/FPathUtils.h"

#include "kernel/GameSlot.h"

#include "kernel/CApplicationConfig.h"
#include "rt/File.h"

FPathUtils* FPathUtils::o() {
  return &GameSlot::current().single<FPathUtils>(
      [] { return std::shared_ptr<FPathUtils>(new FPathUtils()); });
}

std::string FPathUtils::getAppPath(const std::string& filename) const {
  std::string packaged =
      std::string(rt::File::kAppScheme) + CApplicationConfig::o()->RESOURCE_PATH + filename;
  if (rt::File(packaged).exists()) return packaged;
  return std::string(rt::File::kAppScheme) + CApplicationConfig::o()->RESOURCE_PATH_NOT_PACKAGE + filename;
}
