// The platform type, from the runtime's manufacturer text.
#pragma once

#include <string>
#include <vector>

class ManufacturerUtils {
 public:
  static constexpr const char* TYPE_IOS = "iOS";
  static constexpr const char* TYPE_ANDROID = "Android";
  static constexpr const char* TYPE_WINDOWS = "Windows";
  static constexpr const char* TYPE_OTHERS = "Others";
  static constexpr const char* UNKNOWN = "unknown";

  // "iOS", "Android", "Windows" or "Others".
  static std::string getManufacturerType();
  // The first of the given types that the manufacturer text contains, else "Others".
  static std::string getTypeByManufacturers(const std::vector<std::string>& manufacturers);
  static std::string getGamePlatform() { return TYPE_IOS; }
  static std::string getDevice();
  // The major version after "iPhone OS " in the system description; 0 when there is none.
  static unsigned getIosVersion();

 private:
  static bool _isManufacturer(const std::string& type);
  static const std::vector<std::string>& _supportManufacturer();
};
