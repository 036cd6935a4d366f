// Build-time configuration: stage size, resource folders, version-check address, embedded font name,
// distribution channel, default server addresses and ports, the analytics app key and card constants.
// Hosts, ports and keys are settings whose defaults are the build's values.
#pragma once

#include <string>

#include "rt/Value.h"

class CApplicationConfig {
 public:
  static CApplicationConfig* o();

  std::string _productName;
  const std::string RESOURCE_PATH = "asset/";
  const std::string RESOURCE_PATH_NOT_PACKAGE = "assetNotPackage/";
  const std::string RESOURCE_PATH_MEDIA = "media/";
  const std::string RESOURCE_PATH_SWF = "swf/";
  // The version-check address: http://<server.updateHost>:<server.updatePort>/mobile/version/check
  const std::string UPDATE_SERVER;
  const unsigned STAGE_WIDTH = 960;
  const unsigned STAGE_HEIGHT = 640;
  const rt::Value FONT_NAME = "fzltdhk";

  static inline unsigned _realStageWidth = 0;
  static inline unsigned _realStageHeight = 0;

  static constexpr const char* CHANID_APPSTORE = "App Store";
  static constexpr const char* CHANID_TONGBUTUI = "tongbutui";
  static constexpr const char* CHANID_GUANFANG = "guanfang";
  static constexpr const char* CHANID_EOE = "eoe";
  static constexpr const char* CHANID_91 = "nd91";
  static constexpr const char* CHANID_360 = "qh360";
  static constexpr const char* CHANID_SOHUNEWS = "sohunews";
  static constexpr const char* CHANID_YUNOS = "yunos";
  static constexpr const char* CHANID_MUMAYI = "mumayi";
  static constexpr const char* CHANID_360_NOT_UNION = "360_not_union";
  static constexpr const char* CHANID_WANKU = "wanku";
  static constexpr const char* CHANID_WDJ = "wdj";
  // The distribution partner's own channel: its constant name and text are settings.
  static std::string CHANID_PARTNER_NAME();
  static std::string CHANID_PARTNER();
  static constexpr const char* CHANID_YYB = "YingYongBao";
  // The channel of this build: the setting "channel", "App Store" by default.
  static std::string CHANID();

  // The product name from the text table; an empty answer is not kept, so the next read asks again.
  std::string productName();
  // The device stage: the display-list root's scale times the logical stage, computed once.
  unsigned DeviceStageWitdh();
  unsigned DeviceStageHeight();

  // Where the display-list root's scale comes from (set by the display-list root; 1 until then).
  static inline double (*rootScaleX)() = nullptr;
  static inline double (*rootScaleY)() = nullptr;

 private:
  CApplicationConfig();
};

struct CGameConsts {
  static std::string SERVER_GATE_HOST();  // setting "server.gateHost"
  static constexpr int SERVER_GATE_PORT = 6900;
  static std::string SERVER_AUTH_HOST();  // setting "server.authHost", the gate host by default
  static constexpr int SERVER_AUTH_PORT = 6911;
  static std::string UMENGAME_APPKEY_IOS();  // setting "analytics.appKey"
  static constexpr double CARD_ORIGIN_WIDTH = 382;
  static constexpr double CARD_ORIGIN_HEIGHT = 578;
  static constexpr unsigned CARD_TYPE_HERO = 101;
};
