/*
 * Shows one message strip and moves it through its life by a timer and two tweens: showMessage
 * starts the timer, the timer calls hide, and the end of hide's tween calls close. Both callbacks
 * hold the box weakly, so neither keeps it alive.
 */
#include "common/AlertBox.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "tw/TweenLite.h"
#include "ui/VFlashRootNode.h"

AlertBox::AlertBox(unsigned timeout) : VFlashLayer("AlertBox"), _timeout(timeout != 0 ? timeout : 5000) {}

std::shared_ptr<AlertBox> AlertBox::popWithData(const rt::Value& contentText, unsigned timeout) {
  auto box = std::make_shared<AlertBox>(timeout);
  box->showMessage(contentText);
  return box;
}

void AlertBox::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void AlertBox::_initView() {
  _content = CommonSymbols::createClip("messagebox.alert", "msgbox.swf");
  if (!_content) return;
  addChild(_content);
  // The strip starts above the edge and stops at half its height, which suits art centred on its
  // origin: 80 high, it moves from y = -80 to y = 40.
  _content->setX(CApplicationConfig::o()->STAGE_WIDTH * 0.5);
  double h = _content->height();
  _content->setY(-h);
  tw::TweenLite::to(_content, 0.5, tw::Vars{{"y", h * 0.5}});
}

void AlertBox::showMessage(const rt::Value& contentText) {
  // The box joins the layer before the text is set, because _content exists only once onInitialize
  // has run.
  VFlashRootNode::o()->aboveLayer()->addChild(self());
  if (_content) {
    if (auto field = std::dynamic_pointer_cast<fl::TextField>(_content->getChildByName("msg")))
      CFontUtils::setEmbeddedFonts(
          field, rt::Value(contentText.isNullish() ? std::string() : contentText.toString()));
  }
  std::weak_ptr<AlertBox> me = std::static_pointer_cast<AlertBox>(self());
  _timerId = rt::TimerHandle::timeout(
      [me] {
        if (auto box = me.lock()) box->hide();
      },
      _timeout);
}

void AlertBox::hide() {
  // Without a clip there is nothing to slide, so the box closes at once.
  if (!_content) return close();
  std::weak_ptr<AlertBox> me = std::static_pointer_cast<AlertBox>(self());
  tw::TweenLite::to(_content, 3.0, tw::Vars{{"y", -_content->height()}}.setOnComplete([me] {
    if (auto box = me.lock()) box->close();
  }));
}

void AlertBox::close() {
  if (_closed) return;
  _closed = true;
  // Keeps the box alive to the end of close(), as its removal may drop the last other reference.
  auto keep = self();
  _timerId.cancel();
  if (_content) tw::TweenLite::killTweensOf(_content.get());
  removeFromParent(true);
}
