// The queued box of the player's first energy purchase. Buy asks the shop's energy purchase to buy
// (which may ask for diamonds first) and closes; cancel only closes. Taps elsewhere do nothing. The
// function given to popWithData runs when the box closes, by either button, once; then the queue opens
// the next dialog. The box appears in place (style 150) over a black backdrop at alpha 0.3.
#pragma once

#include <functional>
#include <memory>

#include "ui/VUXDialogBase.h"

class BuyEnergyBox : public VUXDialogBase {
  KESTROVE_CLASS(BuyEnergyBox, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit BuyEnergyBox(Callback onConfirm = nullptr);

  // Builds the box (style STYLE_VERTICAL_NOEASTOUT), queues it and returns it.
  static std::shared_ptr<BuyEnergyBox> popWithData(Callback onConfirm = nullptr);

  const std::shared_ptr<fl::DisplayObject>& confirmBtn() const { return _confirmBtn; }
  const std::shared_ptr<fl::DisplayObject>& cancelBtn() const { return _cancelBtn; }

 protected:
  void onInitialize() override;
  void _initView() override;
  void showMessage() override;
  void closeDialog() override;
  virtual void onComfirmButtonClicked(rt::Event& e);
  void onDialogEntryComplete() override {}
  virtual void onCancelButtonClicked(rt::Event& e);

  Callback _onConfirm;
  std::shared_ptr<fl::DisplayObject> _confirmBtn, _cancelBtn;

 private:
  rt::EventListener _confirmListener, _cancelListener;
};
