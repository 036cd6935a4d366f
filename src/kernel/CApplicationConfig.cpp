/*
 * Turns settings, language text and the display root's scale into the values the game runs with.
 * The configuration object lives in the current game slot and fixes the update address when it is
 * made, whereas the channel, host and key functions ask the settings again on each call. The
 * device stage sizes are static, so every slot shares the first result.
 */
#include "kernel/CApplicationConfig.h"

#include "kernel/GameSlot.h"

#include "kernel/CToolLanguage.h"
#include "rt/System.h"

namespace {
std::string setting(const char* key, const char* fallback) { return rt::Settings::o().get(key, fallback); }
}  // namespace

CApplicationConfig* CApplicationConfig::o() {
  // The constructor is private, so the lambda calls new itself; std::make_shared could not reach
  // it.
  return &GameSlot::current().single<CApplicationConfig>(
      [] { return std::shared_ptr<CApplicationConfig>(new CApplicationConfig()); });
}

CApplicationConfig::CApplicationConfig()
    : UPDATE_SERVER("http://" + setting("server.updateHost", "127.0.0.1") + ":" +
                    setting("server.updatePort", "10543") + "/mobile/version/check") {}

std::string CApplicationConfig::CHANID_PARTNER_NAME() {
  return setting("channel.partner.name", "CHANID_PARTNER");
}
std::string CApplicationConfig::CHANID() { return setting("channel", CHANID_APPSTORE); }
std::string CApplicationConfig::CHANID_PARTNER() { return setting("channel.partner.text", "partner"); }

std::string CApplicationConfig::productName() {
  if (_productName.empty() && CToolLanguage::o()->hasLanguageString("PRODUCT_NAME_KESTROVE"))
    _productName = CToolLanguage::o()->getLanguageString("PRODUCT_NAME_KESTROVE");
  return _productName;
}

unsigned CApplicationConfig::DeviceStageWitdh() {
  // Zero means not computed yet. A scale of 1.334 gives 1280, as the cast drops the fraction of
  // 1280.64. A read before rootScaleX is set stores 960 and keeps it.
  if (_realStageWidth == 0) {
    double scale = rootScaleX ? rootScaleX() : 1.0;
    _realStageWidth = static_cast<unsigned>(scale * STAGE_WIDTH);
  }
  return _realStageWidth;
}

unsigned CApplicationConfig::DeviceStageHeight() {
  if (_realStageHeight == 0) {
    double scale = rootScaleY ? rootScaleY() : 1.0;
    _realStageHeight = static_cast<unsigned>(scale * STAGE_HEIGHT);
  }
  return _realStageHeight;
}

std::string CGameConsts::SERVER_GATE_HOST() { return setting("server.gateHost", "127.0.0.1"); }
std::string CGameConsts::SERVER_AUTH_HOST() {
  return rt::Settings::o().get("server.authHost", SERVER_GATE_HOST());
}
std::string CGameConsts::UMENGAME_APPKEY_IOS() {
  return setting("analytics.appKey", "0123456789abcdef01234567");
}
