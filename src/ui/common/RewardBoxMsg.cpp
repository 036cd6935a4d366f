/*
 * Shows a single text as a queued dialog and supplies the text helpers for reward boxes. Each
 * popWithData resolves the message and queues the box; the text is laid out only when showMessage
 * runs. The title variant changes nothing but shownText(), which showMessage calls virtually, so
 * both share the layout and the closing steps.
 */
#include "common/RewardBoxMsg.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "fl/TextField.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "ui/VUXDialogQueue.h"

std::string rewardText(const std::string& key, const rt::Value& params) {
  return CToolLanguage::o()->checkedText("reward box", key, params);
}

std::string rewardBoxText(const rt::Value& msg, const char* defaultKey) {
  return msg.truthy() ? msg.toString() : rewardText(defaultKey);
}

RewardBoxMsg::RewardBoxMsg(std::string msg, Callback onConfirm)
    : _msg(std::move(msg)), _onConfirm(std::move(onConfirm)) {}

std::shared_ptr<RewardBoxMsg> RewardBoxMsg::popWithData(const rt::Value& msg, Callback onConfirm) {
  auto box = std::make_shared<RewardBoxMsg>(rewardBoxText(msg, "REWARDBOX_TITLE"), std::move(onConfirm));
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

void RewardBoxMsg::_initView() {
  _msgboxMC = CommonSymbols::createClip("messagebox.textshow", "msgbox.swf");
  if (_msgboxMC) addChild(_msgboxMC);
  VUXDialogBase::_initView();
}

void RewardBoxMsg::showMessage() {
  VUXDialogBase::showMessage();
  if (!_msgboxMC) return;
  auto field = std::dynamic_pointer_cast<fl::TextField>(_msgboxMC->getChildByName("msg"));
  if (!field) return;
  // The text is asked for here, at showing time, so an override of shownText() takes effect.
  CFontUtils::setEmbeddedFonts(field, rt::Value(shownText()));
  field->setAutoSize("center");
  // Comes after the text and autosize, which determine the field's height. A background at y 10
  // and 200 high with a field 60 high gives y = 10 + 100 - 30 = 80.
  if (auto background = _msgboxMC->getChildByName("background"))
    field->setY(background->y() + background->height() * 0.5 - field->height() * 0.5);
}

void RewardBoxMsg::closeDialog() {
  // Holds the box through the callback, which may release it, until the base's close has finished.
  auto keep = self();
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}

RewardBoxTitle::RewardBoxTitle(std::string msg, uint32_t titleId, Callback onConfirm)
    : RewardBoxMsg(std::move(msg), std::move(onConfirm)), _titleId(titleId) {}

std::shared_ptr<RewardBoxTitle> RewardBoxTitle::popWithData(const rt::Value& msg, uint32_t titleId,
                                                            Callback onConfirm) {
  auto box =
      std::make_shared<RewardBoxTitle>(rewardBoxText(msg, "REWARDBOX_TITLE"), titleId, std::move(onConfirm));
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

std::string RewardBoxTitle::shownText() const {
  // For id 12 the second line is the text of "TITLE_12"; if the table has no such row it is empty,
  // and the line break remains.
  return _msg + "\n" + rewardText("TITLE_" + std::to_string(_titleId));
}
