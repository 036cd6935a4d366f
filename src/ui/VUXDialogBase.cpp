/*
 * Runs one dialog from its entry tween to its report to the queue. showMessage attaches the dialog
 * and starts the entry, the entry's end arms a click, and that click leads through close to
 * closeDialog. Tween and timer callbacks hold the dialog weakly, so a late one finds nothing to
 * act on.
 */
#include "ui/VUXDialogBase.h"

#include "fl/Bitmap.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "tw/TweenLite.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"

VUXDialogBase::VUXDialogBase(const rt::Value& /*params*/) : VFlashLayer("VUXDialogBase") {}

void VUXDialogBase::runCallback(const std::function<void()>& f) {
  if (f) rt::guarded("VUXDialogBase", f);
}

void VUXDialogBase::initialize() {
  VFlashLayer::initialize();
  _initView();
}

void VUXDialogBase::_initView() {
  auto* config = CApplicationConfig::o();
  auto data = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000);
  addChild(std::make_shared<fl::Bitmap>(data, "auto", false));
}

void VUXDialogBase::_setDialogStyle(int style) { _style = style; }

void VUXDialogBase::open(const rt::Value& /*params*/) { showMessage(); }

void VUXDialogBase::showMessage() {
  // Attached first, because arrival builds the panel: the code below reads _msgboxMC.
  VFlashRootNode::o()->aboveLayer()->addChild(self());
  auto* config = CApplicationConfig::o();
  std::weak_ptr<VUXDialogBase> me = std::static_pointer_cast<VUXDialogBase>(self());
  // The log says when the panel has come to rest (the runs' steps wait for it before a shot or a tap).
  auto arrived = [me] {
    CToolLog::o()->debug("VUXDialogBase: the dialog is in place");
    if (auto d = me.lock()) d->onDialogEntryComplete();
  };
  auto tween = [&](double seconds, tw::Vars vars) {
    // Without a panel the entry counts as finished at once, so the closing click is still armed.
    if (!_msgboxMC) return arrived();
    tw::TweenLite::to(_msgboxMC, seconds, std::move(vars.setOnComplete(arrived)));
  };
  switch (_style) {
    case STYLE_NO:
      if (_msgboxMC) _msgboxMC->setX(0), _msgboxMC->setY(0);
      // From here on close treats the dialog as horizontal, so a panel that appeared at once still
      // slides out.
      _style = STYLE_HORIZONTAL;
      arrived();
      break;
    case STYLE_HORIZONTAL:
      if (_msgboxMC) _msgboxMC->setX(config->STAGE_WIDTH);
      tween(0.3, tw::Vars{{"x", 0}}.setEase(&tw::Circ::easeOut));
      break;
    case STYLE_VERTICAL:
      if (_msgboxMC) _msgboxMC->setY(-static_cast<double>(config->STAGE_HEIGHT));
      tween(0.8, tw::Vars{{"y", 0}}.setEase(&tw::Back::easeOut));
      break;
    case STYLE_VERTICAL_NOEASTOUT:
      // No start position is set here: the panel moves from the y it already has.
      tween(0.4, tw::Vars{{"y", 0}}.setEase(&tw::Linear::easeNone));
      break;
    default:
      break;  // shown as it is; the subclass closes it
  }
}

rt::TimerHandle VUXDialogBase::armClosingTapAfter(double ms) {
  std::weak_ptr<VUXDialogBase> me = std::static_pointer_cast<VUXDialogBase>(self());
  return rt::TimerHandle::timeout(
      [me] {
        // The qualified call skips a subclass's override. An override that itself calls
        // armClosingTapAfter would otherwise run again and start another timer.
        if (auto dialog = me.lock()) dialog->VUXDialogBase::onDialogEntryComplete();
      },
      ms);
}

void VUXDialogBase::onDialogEntryComplete() {
  addEventListener(fl::MouseEvent::CLICK, _clickScreen, false, 0, true);
  // The runs' steps wait for it before the tap that closes the dialog.
  CToolLog::o()->debug("VUXDialogBase: the dialog takes its closing tap");
}

void VUXDialogBase::_onClickScreen(rt::Event&) {
  // Disarmed first, so a second click during the 0.5 s exit does not start the close again.
  removeEventListener(fl::MouseEvent::CLICK, _clickScreen);
  close(nullptr);
}

void VUXDialogBase::close(const rt::Value& /*params*/) {
  if (_style != STYLE_HORIZONTAL || !_msgboxMC) return closeDialog();
  std::weak_ptr<VUXDialogBase> me = std::static_pointer_cast<VUXDialogBase>(self());
  tw::TweenLite::to(_msgboxMC, 0.5,
                    tw::Vars{{"x", -static_cast<double>(CApplicationConfig::o()->STAGE_WIDTH)}}
                        .setEase(&tw::Circ::easeOut)
                        .setOnComplete([me] {
                          if (auto d = me.lock()) d->closeDialog();
                        }));
}

void VUXDialogBase::closeDialog() {
  // Detaching may drop the last other reference, and this is still used below.
  auto keep = self();
  if (_msgboxMC) tw::TweenLite::killTweensOf(_msgboxMC.get());
  removeFromParent(true);
  CToolLog::o()->debug("VUXDialogBase: the dialog is closed");
  // Last, because the queue may open the next dialog inside this call.
  VUXDialogQueue::o()->OnDialogClosed(this);
}
