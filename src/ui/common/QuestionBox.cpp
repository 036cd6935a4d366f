/*
 * Builds a yes/no box from library art, puts it on the root node's above layer and hands its two
 * buttons to callbacks. popWithData creates the box, then showMessage attaches it, fills in the
 * text and stores the callbacks; the button handlers read those fields later. onInitialize calls
 * _initView virtually, which is how the variant notes its button positions. Confirm, cancel and
 * the owner all leave through close(), which acts once.
 */
#include "common/QuestionBox.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogBase.h"

std::shared_ptr<QuestionBox> QuestionBox::popWithData(const rt::Value& msg, Callback onConfirm,
                                                      Callback onCancel) {
  auto box = std::make_shared<QuestionBox>();
  box->showMessage(msg, std::move(onConfirm), std::move(onCancel));
  return box;
}

std::shared_ptr<UnHideQuestionBox> UnHideQuestionBox::popWithData(const rt::Value& msg, Callback onConfirm,
                                                                  Callback onCancel) {
  auto box = std::make_shared<UnHideQuestionBox>();
  box->showMessage(msg, std::move(onConfirm), std::move(onCancel));
  return box;
}

void QuestionBox::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void QuestionBox::_initView() {
  _content = CommonSymbols::createClip("messagebox.query", "msgbox.swf");
  // Without the art the button fields stay null, hence the null checks in the other methods.
  if (!_content) return;
  auto* config = CApplicationConfig::o();
  _backSprite = std::make_shared<fl::Sprite>();
  _backSprite->graphics().beginFill(0x000000, 0.5);
  _backSprite->graphics().drawRect(0, 0, config->STAGE_WIDTH, config->STAGE_HEIGHT);
  _backSprite->graphics().endFill();
  // Index 0 puts the dimming rectangle beneath everything the art itself contains.
  _content->addChildAt(_backSprite, 0);
  addChild(_content);
  // The box owns the buttons and they hold the listeners, so a strong reference here would be a
  // cycle that keeps the box alive.
  std::weak_ptr<QuestionBox> me = std::static_pointer_cast<QuestionBox>(self());
  _confirmListener = rt::EventListener::bindWeak(me, &QuestionBox::_onClickConfirmButton);
  _cancelListener = rt::EventListener::bindWeak(me, &QuestionBox::_onClickCancelButton);
  _confirmBtn = _content->getChildByName("confirmBtn");
  _cancelBtn = _content->getChildByName("cancelBtn");
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _confirmListener, false, 0, true);
  if (_cancelBtn) _cancelBtn->addEventListener(fl::MouseEvent::CLICK, _cancelListener, false, 0, true);
}

void QuestionBox::onDispose() {
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _confirmListener);
  if (_cancelBtn) _cancelBtn->removeEventListener(fl::MouseEvent::CLICK, _cancelListener);
  VFlashLayer::onDispose();
}

void QuestionBox::showMessage(const rt::Value& msg, Callback onConfirm, Callback onCancel) {
  VFlashRootNode::o()->aboveLayer()->addChild(self());
  if (_content) {
    if (auto field = std::dynamic_pointer_cast<fl::TextField>(_content->getChildByName("msg"))) {
      CFontUtils::setEmbeddedFonts(field, rt::Value(msg.isNullish() ? std::string() : msg.toString()));
      field->setMouseEnabled(false);
      field->setAutoSize("center");
      // The height is read after the text and autosize are set, since both change it. With a
      // background at y 0 and 300 high and a field 40 high, y = 99 - 20 = 79.
      if (auto background = _content->getChildByName("background"))
        field->setY(background->y() + background->height() * 0.33 - field->height() * 0.5);
    }
  }
  _onConfirm = std::move(onConfirm);
  _onCancel = std::move(onCancel);
}

void QuestionBox::_onClickConfirmButton(rt::Event&) {
  // The callback may drop the last outside reference to the box; keep holds it until close() has
  // returned.
  auto keep = self();
  VUXDialogBase::runCallback(std::exchange(_onConfirm, nullptr));
  close();
}

void QuestionBox::_onClickCancelButton(rt::Event&) {
  auto keep = self();
  VUXDialogBase::runCallback(std::exchange(_onCancel, nullptr));
  close();
}

void QuestionBox::close() {
  // A callback may already have closed the box, so the handler's own close() then ends here. The
  // flag is set before the removal, so a nested call ends here too.
  if (_closed) return;
  _closed = true;
  removeFromParent(true);
}

void UnHideQuestionBox::_initView() {
  // The art's positions are noted before showMessage can move the confirm button.
  QuestionBox::_initView();
  if (_confirmBtn) _orgOKX = _confirmBtn->x();
  if (_cancelBtn) _orgCancelX = _cancelBtn->x();
}

void UnHideQuestionBox::showMessage(const rt::Value& msg, Callback onConfirm, Callback onCancel) {
  QuestionBox::showMessage(msg, std::move(onConfirm), std::move(onCancel));
  if (!_confirmBtn || !_cancelBtn) return;
  // Tests the field, because the onCancel parameter was moved from in the base call.
  if (_onCancel) {
    _cancelBtn->setVisible(true);
    _confirmBtn->setX(_orgOKX);
    _cancelBtn->setX(_orgCancelX);
  } else {
    _cancelBtn->setVisible(false);
    // A box 640 wide and a button 160 wide give x = (640 - 160) * 0.5 = 240.
    _confirmBtn->setX((width() - _confirmBtn->width()) * 0.5);
  }
}

void UnHideQuestionBox::_onClickConfirmButton(rt::Event&) {
  // Kept: every tap calls it again. A copy, so that a callback that closes the box runs to its end.
  auto keep = self();
  if (auto f = _onConfirm) VUXDialogBase::runCallback(f);
}

void UnHideQuestionBox::_onClickCancelButton(rt::Event& e) { QuestionBox::_onClickCancelButton(e); }
