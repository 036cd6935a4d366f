#include "common/BuyEnergyBox.h"

#include "common/CommonSymbols.h"
#include "fl/Bitmap.h"
#include "kernel/CApplicationConfig.h"
#include "ui/ShopServices.h"
#include "ui/VUXDialogQueue.h"

BuyEnergyBox::BuyEnergyBox(Callback onConfirm) : _onConfirm(std::move(onConfirm)) {}

std::shared_ptr<BuyEnergyBox> BuyEnergyBox::popWithData(Callback onConfirm) {
  auto box = std::make_shared<BuyEnergyBox>(std::move(onConfirm));
  box->_setDialogStyle(STYLE_VERTICAL_NOEASTOUT);
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

// The panel comes as the base initialises the box (its _initView), then the base's click area on top.
void BuyEnergyBox::onInitialize() { VUXDialogBase::onInitialize(); }

void BuyEnergyBox::_initView() {
  int w = int(CApplicationConfig::o()->STAGE_WIDTH), h = int(CApplicationConfig::o()->STAGE_HEIGHT);
  auto backdrop = std::make_shared<fl::Sprite>();
  backdrop->setAlpha(0.3);
  backdrop->graphics().beginBitmapFill(std::make_shared<fl::BitmapData>(w, h, false, 0xFF000000),
                                       std::nullopt, false, false);
  backdrop->graphics().drawRect(0, 0, w, h);
  backdrop->graphics().endFill();
  addChild(backdrop);
  _msgboxMC = CommonSymbols::createClip("messagebox.buyEnergy", "msgbox.swf");
  addChild(_msgboxMC);
  if (_msgboxMC) {
    _confirmBtn = _msgboxMC->getChildByName("buyBtn");
    _cancelBtn = _msgboxMC->getChildByName("cancelBtn");
  }
  VUXDialogBase::_initView();
}

void BuyEnergyBox::showMessage() {
  VUXDialogBase::showMessage();
  // The buttons are the box's own children: their listeners hold it weakly (the stage and the queue keep
  // it while it shows), so a box still open when the program ends goes with the screen.
  std::weak_ptr<BuyEnergyBox> me = std::static_pointer_cast<BuyEnergyBox>(self());
  _confirmListener = rt::EventListener::bindWeak(me, &BuyEnergyBox::onComfirmButtonClicked);
  _cancelListener = rt::EventListener::bindWeak(me, &BuyEnergyBox::onCancelButtonClicked);
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _confirmListener);
  if (_cancelBtn) _cancelBtn->addEventListener(fl::MouseEvent::CLICK, _cancelListener);
}

void BuyEnergyBox::onComfirmButtonClicked(rt::Event&) {
  auto keep = self();
  CEnergyManager::_request_recharge_energy();
  closeDialog();
}

void BuyEnergyBox::onCancelButtonClicked(rt::Event&) {
  auto keep = self();
  closeDialog();
}

void BuyEnergyBox::closeDialog() {
  auto keep = self();
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _confirmListener);
  if (_cancelBtn) _cancelBtn->removeEventListener(fl::MouseEvent::CLICK, _cancelListener);
  _confirmListener = nullptr;
  _cancelListener = nullptr;
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}
