/*
 * Shows a picture, a name and a message in a queued dialog; the card variant fills picture and
 * name from the card table. onInitialize finds the art's name field and makes the picture loader,
 * and setImg and setNameField do nothing until those exist. The message is stored instead, and
 * showMessage writes it into the art.
 */
#include "rewards/RewardBoxCard.h"

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "common/RewardBoxMsg.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "kernel/CToolLog.h"
#include "rewards/CardFaces.h"
#include "ui/VUXDialogQueue.h"

RewardBoxImage::RewardBoxImage(std::string msg, Callback onConfirm)
    : _msg(std::move(msg)), _onConfirm(std::move(onConfirm)) {}

void RewardBoxImage::onInitialize() {
  VUXDialogBase::onInitialize();
  _msgboxMC = CommonSymbols::createClip("messagebox.imageshow", "msgbox.swf");
  if (_msgboxMC) {
    addChild(_msgboxMC);
    _nameField = _msgboxMC->getChild<fl::TextField>("cardName");
    CFontUtils::setEmbeddedFonts(_nameField);
  }
  _imgLoader = std::make_shared<VFlashImageLoader>();
}

// A picture given before the loader exists is dropped, not kept for later.
void RewardBoxImage::setImg(const std::string& source) {
  if (_imgLoader) _imgLoader->setImageSource(source, nullptr);
}

void RewardBoxImage::setNameField(const std::string& text) {
  if (_nameField) _nameField->setText(text);
}

void RewardBoxImage::showMessage() {
  VUXDialogBase::showMessage();
  if (!_msgboxMC) return;
  if (auto msg = _msgboxMC->getChild<fl::TextField>("msg")) {
    CFontUtils::setEmbeddedFonts(msg, rt::Value(_msg));
    // With no name to show, the message is centred vertically on the background. Autosize comes
    // first so that height() fits the text: background y 100 and height 200 with a message 40 high
    // gives y = 180.
    if (!_nameField || _nameField->text().empty()) {
      msg->setAutoSize("left");
      if (auto background = _msgboxMC->getChildByName("background"))
        msg->setY(background->y() + background->height() * 0.5 - msg->height() * 0.5);
    }
  }
  if (auto img = _msgboxMC->getChild<fl::DisplayObjectContainer>("img")) {
    img->addChild(_imgLoader);
    img->setScaleX(0.9);
    img->setScaleY(0.9);
  }
}

void RewardBoxImage::closeDialog() {
  // Keeps the box alive to the end of this method, even if the callback or the base close drops
  // the last other reference.
  auto keep = self();
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}

RewardBoxCard::RewardBoxCard(std::string msg, uint32_t cardId, Callback onConfirm)
    : RewardBoxImage(std::move(msg), std::move(onConfirm)), _cardId(cardId) {}

std::shared_ptr<RewardBoxCard> RewardBoxCard::popWithData(const rt::Value& msg, uint32_t cardId,
                                                          Callback onConfirm) {
  std::string text = msg.isNullish() ? std::string() : msg.toString();
  if (msg.isNullish()) {
    rt::Value info = CardDataManager::getCardBaseInfoByCardID(cardId);
    // Stays empty for an unknown card; the message is then still built, with nothing in the place
    // of the rarity.
    std::string rarity;
    if (info.isNullish())
      CToolLog::o()->error("RewardBoxCard: no card " + std::to_string(cardId) + " in the card table");
    else
      rarity = rewardText("CARD_RARITY_" + info.get("rarity").toString());
    text = rewardText("REWARDBOX_CARD", rt::Value::object({{"rarity", rarity}}));
  }
  auto box = std::make_shared<RewardBoxCard>(text, cardId, std::move(onConfirm));
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

void RewardBoxCard::_initView() {
  Card card;
  if (card.initWithCardid(int32_t(_cardId))) {
    rt::Value headpic = card.get("headpic");
    // A card whose headpic is no string leaves the loader without a source.
    if (headpic.isString()) setImg(headpic.asString());
    setNameField(CardFaces::cardName(card));
  } else {
    CToolLog::o()->error("RewardBoxCard: no card " + std::to_string(_cardId) + " in the card table");
  }
  // Runs for an unknown card too, so that box also gets its click area.
  VUXDialogBase::_initView();
}
