/*
 * Finds one identifier text for the device, choosing its source by the manufacturer type. The iOS
 * source is a function shared by the whole process, while the object itself is kept per game slot
 * and holds no data.
 */
#include "kernel/CToolDeviceIdentify.h"

#include "kernel/GameSlot.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kernel/CToolString.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/System.h"

namespace {
std::function<std::string()>& nativeIdentifier() {
  static std::function<std::string()> f;
  return f;
}
}  // namespace

CToolDeviceIdentify* CToolDeviceIdentify::o() {
  return &GameSlot::current().single<CToolDeviceIdentify>(
      [] { return std::shared_ptr<CToolDeviceIdentify>(new CToolDeviceIdentify()); });
}

void CToolDeviceIdentify::setNativeIdentifier(std::function<std::string()> source) {
  nativeIdentifier() = std::move(source);
}

std::string CToolDeviceIdentify::getMacAddr() {
  if (ManufacturerUtils::getManufacturerType() == ManufacturerUtils::TYPE_IOS) {
    if (nativeIdentifier()) return nativeIdentifier()();
    return rt::Settings::o().get("deviceId", "");
  }
  // The network interfaces in name order; the loopback's all-zero address counts as none.
  namespace fs = std::filesystem;
  std::vector<fs::path> interfaces;
  // With an error code, a directory that cannot be opened gives an empty loop instead of an
  // exception, and the answer is "".
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) interfaces.push_back(entry.path());
  // Directory order is unspecified; sorting lets the same interface win on each run while the set
  // is unchanged.
  std::sort(interfaces.begin(), interfaces.end());
  for (const auto& dir : interfaces) {
    // An address file that cannot be read leaves the text empty, so the search moves on to the
    // next interface.
    std::ifstream in(dir / "address");
    std::string address;
    std::getline(in, address);
    address = CToolString::trim(address);
    if (!address.empty() && address != "00:00:00:00:00:00") return address;
  }
  return "";
}
