/*
 * Checks how the platform setting decides the manufacturer type, the iOS version and the source of
 * the device identifier. Settings and the native identifier hook are shared by the whole process,
 * so the fixture clears both after each test.
 */
#include <gtest/gtest.h>

#include "kernel/CToolDeviceIdentify.h"
#include "kernel/ManufacturerUtils.h"
#include "rt/System.h"

namespace {

class ManufacturerUtilsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    rt::Settings::o().clear();
    CToolDeviceIdentify::setNativeIdentifier(nullptr);
  }
};

TEST_F(ManufacturerUtilsTest, TypesFromThePlatform) {
  struct Case {
    const char* platform;
    const char* type;
    unsigned iosVersion;
  } cases[] = {
      {"iOS", "iOS", 8},
      {"Android", "Android", 0},
      {"Windows", "Windows", 0},
      {"Others", "Others", 0},
  };
  for (const auto& c : cases) {
    rt::Settings::o().set("platform", c.platform);
    EXPECT_EQ(ManufacturerUtils::getManufacturerType(), c.type);
    EXPECT_EQ(ManufacturerUtils::getIosVersion(), c.iosVersion);
    // The game platform stays "iOS" whatever the platform setting says.
    EXPECT_EQ(ManufacturerUtils::getGamePlatform(), "iOS");
  }
  rt::Settings::o().set("platform", "Android");
  // A platform that is not in the given list answers "Others", not its own name.
  EXPECT_EQ(ManufacturerUtils::getTypeByManufacturers({"iOS", "Windows"}), "Others");
  EXPECT_EQ(ManufacturerUtils::getTypeByManufacturers({"iOS", "Android"}), "Android");
}

TEST_F(ManufacturerUtilsTest, DeviceIdentifier) {
  rt::Settings::o().set("platform", "iOS");
  rt::Settings::o().set("deviceId", "stand-in-id");
  EXPECT_EQ(CToolDeviceIdentify::o()->getMacAddr(), "stand-in-id");
  // Once a native identifier is installed, it wins over the deviceId setting.
  CToolDeviceIdentify::setNativeIdentifier([] { return std::string("keychain-id"); });
  EXPECT_EQ(CToolDeviceIdentify::o()->getMacAddr(), "keychain-id");
  rt::Settings::o().set("platform", "Others");
  std::string mac = CToolDeviceIdentify::o()->getMacAddr();  // this machine's first address, or ""
  // The address differs by machine, so only its form is checked: no blanks or line ends, and not
  // the all-zero address.
  EXPECT_EQ(mac.find_first_of(" \t\n"), std::string::npos);
  EXPECT_NE(mac, "00:00:00:00:00:00");
}

}  // namespace
