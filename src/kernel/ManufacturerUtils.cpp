/*
 * Sorts the device into a platform type by searching the runtime's manufacturer text for known
 * names, and reads the system description for the iOS version.
 */
#include "kernel/ManufacturerUtils.h"

#include "rt/System.h"

const std::vector<std::string>& ManufacturerUtils::_supportManufacturer() {
  static const std::vector<std::string> types{TYPE_IOS, TYPE_ANDROID, TYPE_WINDOWS};
  return types;
}

bool ManufacturerUtils::_isManufacturer(const std::string& type) {
  return rt::Capabilities::manufacturer().find(type) != std::string::npos;
}

std::string ManufacturerUtils::getManufacturerType() {
  return getTypeByManufacturers(_supportManufacturer());
}

std::string ManufacturerUtils::getTypeByManufacturers(const std::vector<std::string>& manufacturers) {
  // The order of the list decides: when the text contains two of the names, the earlier one is
  // returned. The search is case-sensitive.
  for (const auto& m : manufacturers)
    if (_isManufacturer(m)) return m;
  return TYPE_OTHERS;
}

std::string ManufacturerUtils::getDevice() { return rt::Capabilities::os(); }

unsigned ManufacturerUtils::getIosVersion() {
  std::string os = getDevice();
  size_t at = os.find("iPhone OS ");
  if (at == std::string::npos) return 0;
  // Ten is the length of "iPhone OS ", so at now points just past it; the next line checks the
  // bound before reading there.
  at += 10;
  if (at >= os.size() || os[at] < '0' || os[at] > '9') return 0;
  return static_cast<unsigned>(os[at] - '0');
}
