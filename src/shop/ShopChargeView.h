// The shop's recharge page over the art's "chargeMC": the diamond offers of one pay type. Showing the
// page asks the shop for the offers; the whole list is kept, and the page shows the offers of the
// chosen pay type (the platform store on the store build, the web-payment page elsewhere, until a tab
// picks the other).
#pragma once

#include <memory>
#include <string>

#include "ui/VFlashNode.h"

namespace fl {
class MovieClip;
}
class CModuleShop;

class ShopChargeView : public VFlashNode {
  KESTROVE_CLASS(ShopChargeView, VFlashNode, "kestrove.shop")
 public:
  static constexpr const char* PAY_STORE = "AppStore";
  static constexpr const char* PAY_WEB = "alipay";
  // The pay type a build shows first: the store's on the store build, else the web page's.
  static std::string defaultPayType();

  ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName);

  // Makes the page visible and asks the shop for its offers.
  virtual void show();
  void hide() { setVisible(false); }
  // Keeps the whole list and shows the offers of the current pay type.
  virtual void realShow(const rt::Value& data);
  // Shows the kept offers of another pay type, without asking again.
  virtual void setPayType(const std::string& type);
  const std::string& payType() const { return _payType; }
  // The offers shown (those of the pay type).
  const rt::Value& shown() const { return _shown; }

 protected:
  ShopChargeView(std::shared_ptr<fl::MovieClip> ui, const std::string& moduleName, const std::string& name);
  virtual void request();
  virtual void refresh() {}
  std::shared_ptr<CModuleShop> controller() const;

  std::shared_ptr<fl::MovieClip> _ui;
  std::string _moduleName;
  std::string _payType;
  rt::Value _all = rt::Value::array();
  rt::Value _shown = rt::Value::array();
};
