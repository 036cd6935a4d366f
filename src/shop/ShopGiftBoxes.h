// The shop's four gift boxes, each a new box over everything on the display-list root's above layer
// at every pop, built from its symbol of "msgbox.swf":
// - DHMBox: the player types a redeem code; a blank code sends nothing, else the trimmed code goes to
//   the server and its answer (or error) shows in a message box; the box stays with the code typed.
// - SBMBox: asks the server for the code issued to this player and shows it; copy puts it on the
//   clipboard (after clearing it).
// - FirstChargeBox: the first-recharge gift: the claim closes the box, then opens package 1004 through
//   the main shop and shows the cards won.
// - NewerGiftBox: the new-player gift's information.
// Codes are never written to the log.
#pragma once

#include <memory>
#include <string>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
class DisplayObject;
}  // namespace fl

class ShopGiftBox : public VFlashLayer {
 public:
  // Takes the box off the screen and disposes it.
  void close();
  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }

 protected:
  explicit ShopGiftBox(const std::string& name) : VFlashLayer(name) {}
  // Builds the art of the symbol and puts the box on the above layer.
  void build(const char* symbol);
  void listen(const std::shared_ptr<fl::DisplayObject>& button, void (ShopGiftBox::*handler)());
  virtual void _initView() = 0;

  std::shared_ptr<fl::MovieClip> _content, _bgMC;
};

class DHMBox : public ShopGiftBox {
 public:
  static constexpr const char* SYMBOL = "vux.game.dhm.alert";
  static constexpr const char* ROUTE = "main.dhmHandler.useDHM";
  static std::shared_ptr<DHMBox> pop();
  void onDHMBtnClick();
  const std::shared_ptr<fl::TextField>& dhmTxt() const { return _dhmTxt; }

  DHMBox() : ShopGiftBox("DHMBox") {}

 protected:
  void _initView() override;

 private:
  std::shared_ptr<fl::TextField> _dhmTxt;
};

class SBMBox : public ShopGiftBox {
 public:
  static constexpr const char* SYMBOL = "vux.game.sbm.alert";
  static constexpr const char* ROUTE = "main.dhmHandler.getSBM";
  static std::shared_ptr<SBMBox> pop();
  void onCopyBtnClick();
  const std::shared_ptr<fl::TextField>& sbmTxt() const { return _sbmTxt; }

  SBMBox() : ShopGiftBox("SBMBox") {}

 protected:
  void _initView() override;

 private:
  void request();
  std::shared_ptr<fl::TextField> _sbmTxt;
};

class FirstChargeBox : public ShopGiftBox {
 public:
  static constexpr const char* SYMBOL = "messagebox.firstCharge.alert";
  static constexpr const char* CARDS_WON = "恭喜获得卡牌";
  static std::shared_ptr<FirstChargeBox> pop();
  void onDoBtnClick();

  FirstChargeBox() : ShopGiftBox("FirstChargeBox") {}

 protected:
  void _initView() override;
};

class NewerGiftBox : public ShopGiftBox {
 public:
  static constexpr const char* SYMBOL = "messagebox.newerGift.alert";
  static std::shared_ptr<NewerGiftBox> pop();

  NewerGiftBox() : ShopGiftBox("NewerGiftBox") {}

 protected:
  void _initView() override;
};

// Puts the boxes behind the gift-box service of the current game.
void installGiftBoxes();
