// One cell of the shop's package grid ("vux.game.view.shop.CardPackage" of "shop.swf"): the package
// picture, the description, the price with its currency icon, the buy button of the package's kind, the
// multi-open button and the limited-time badge; free packages show a second face with a claim or buy
// button; the second shop's entry row (1013) reads "点击进入" and stays locked (no touches) below the
// lowest unlock level in "xdataDic". Each drawing sets every part from the record alone. A tap
// announces the record to the package list of the shop that sells it, or enters the second shop.
#pragma once

#include <memory>
#include <string>

#include "ui/CListItemRender.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl
class VFlashImageLoader;

class ShopPackageItem : public CListItemRender {
  KESTROVE_CLASS(ShopPackageItem, CListItemRender, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "vux.game.view.shop.CardPackage";
  static constexpr const char* SYMBOL2 = "vux.game.view.shop.CardPackage2";
  static constexpr const char* LOCK_SYMBOL = "vux.game.view.shop.LockPanel";
  static constexpr const char* OPEN_EVENT = "uvxt.game.ui.shop.ShopPackageView.open";
  static constexpr const char* DRAWN_EVENT = "icon_package_cmp";
  static constexpr double FACE_Y = 21.5;
  static constexpr double DESC_BOTTOM = 336.5;

  // The badge's number for a discount: discount x 10 with one decimal ("8.5" for 0.85, "8.0" for 0.8).
  static std::string discountText(double discount);
  // The lowest unlock level of the second shop's packages in the table, or -1 without one.
  static double lowestUnlockLevel(const rt::Value& table);

  void refreshData() override;
  void addGuideMC();
  void realBuy(int numOpen = 1);

  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }
  const std::shared_ptr<fl::MovieClip>& ui2() const { return _ui2; }
  const std::shared_ptr<fl::MovieClip>& lockPanel() const { return _lockPanel; }
  const std::shared_ptr<fl::MovieClip>& discountMC() const { return _discountMC; }
  const std::shared_ptr<VFlashImageLoader>& packageImg() const { return _packageImg; }

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  void buildFace();
  void drawFree(const rt::Value& r);
  void drawPriced(const rt::Value& r);
  void unlock();
  void onCellClick(rt::Event&) { realBuy(1); }
  void onButtonClick(rt::Event& e);
  void onTenClick(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _ui, _ui2;
  std::shared_ptr<fl::TextField> _descTxt, _moneyTxt;
  std::shared_ptr<fl::MovieClip> _moneyIcon;
  std::shared_ptr<fl::DisplayObject> _buyBtn, _buyBtn2, _buyBtn3, _tenBtn;
  std::shared_ptr<VFlashImageLoader> _packageImg;
  double _packageImgY = 0;
  std::shared_ptr<fl::MovieClip> _lockPanel;
  std::shared_ptr<fl::MovieClip> _discountMC;
};
