#include "rewards/CardFaces.h"

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/RewardBoxMsg.h"
#include "data/CardDataManager.h"
#include "fl/TextField.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {

constexpr double kFaceWidth = 382, kFaceHeight = 578;

std::shared_ptr<fl::TextField> nameField(double x, double y, double width) {
  auto field = std::make_shared<fl::TextField>();
  fl::TextFormat format(std::nullopt, 30.0);
  format.color = 0xFFFFFF;
  format.align = "center";
  field->setDefaultTextFormat(format);
  field->setX(x);
  field->setY(y);
  field->setWidth(width);
  field->setHeight(44);
  field->setName("cardName");
  return field;
}

// The card's picture through the picture view (which keeps to the media folder's path rules); a card
// without a picture name shows none.
void showPicture(VFlashImageLoader& loader, const Card& card) {
  rt::Value headpic = card.get("headpic");
  if (!headpic.isString() || headpic.asString().empty()) {
    CToolLog::o()->warn("card face: card " + card.get("cardid").toString() + " has no headpic");
    return;
  }
  loader.setImageSource(headpic.asString());
}

// A card-sized panel: the picture at the top, the name at the bottom.
class StandInCardView : public CardView {
 public:
  StandInCardView() {
    graphics().beginFill(0x3A2A22);
    graphics().drawRoundRect(0, 0, kFaceWidth, kFaceHeight, 30, 30);
    graphics().endFill();
    _name = nameField(0, kFaceHeight - 80, kFaceWidth);
    addChild(_name);
  }
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override {
    if (!cardInfo) return;
    _cardinfo = cardInfo;
    if (!_fightValue) {
      _fightValue = nameField(20, 20, 120);
      _fightValue->setName("fightValueText");
      _powerValue = nameField(kFaceWidth - 140, 20, 120);
      _powerValue->setName("powerValueText");
      addChild(_fightValue);
      addChild(_powerValue);
    }
    _fightValue->setText(std::to_string(cardInfo->leadership()));
    _powerValue->setText(std::to_string(cardInfo->power()));
    if (!_picture) {
      _picture = std::make_shared<VFlashImageLoader>();
      _picture->setX(31);
      _picture->setY(40);
      addChild(_picture);
    }
    showPicture(*_picture, *cardInfo);
    CFontUtils::setEmbeddedFonts(_name, rt::Value(CardFaces::cardName(*cardInfo)));
  }

  std::shared_ptr<fl::TextField> fightValueText() const override { return _fightValue; }
  std::shared_ptr<fl::TextField> powerValueText() const override { return _powerValue; }

 private:
  std::shared_ptr<fl::TextField> _name, _fightValue, _powerValue;
  std::shared_ptr<VFlashImageLoader> _picture;
};

// The detail art as it comes: its "cardName" field gets the name, its "img" holder the picture.
class StandInCardShowView : public CardShowView {
 public:
  explicit StandInCardShowView(std::shared_ptr<fl::MovieClip> movieclip) : _clip(std::move(movieclip)) {
    if (_clip) addChild(_clip);
  }
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override {
    if (!cardInfo || !_clip) return;
    if (auto name = _clip->getChild<fl::TextField>("cardName"))
      CFontUtils::setEmbeddedFonts(name, rt::Value(CardFaces::cardName(*cardInfo)));
    if (auto holder = _clip->getChild<fl::DisplayObjectContainer>("img")) {
      auto picture = std::make_shared<VFlashImageLoader>();
      holder->addChild(picture);
      showPicture(*picture, *cardInfo);
    }
  }

 private:
  std::shared_ptr<fl::MovieClip> _clip;
};

struct StandIn : CardFaces::Service {
  std::shared_ptr<CardView> newCardView(const rt::Value&) override {
    return std::make_shared<StandInCardView>();
  }
  std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) override {
    return std::make_shared<StandInCardShowView>(movieclip);
  }
};

struct Holder {
  std::shared_ptr<CardFaces::Service> service;
};
Holder& holder() {
  return GameSlot::current().single<Holder>([] { return std::make_shared<Holder>(); });
}

}  // namespace

namespace CardFaces {

void install(std::shared_ptr<Service> service) { holder().service = std::move(service); }

Service& service() {
  auto& h = holder();
  if (!h.service) h.service = std::make_shared<StandIn>();
  return *h.service;
}

std::shared_ptr<CardShowView> newPlainCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) {
  return std::make_shared<StandInCardShowView>(movieclip);
}

std::string cardName(const Card& card) {
  rt::Value type = card.get("cardtype");
  if (type.isNullish()) {
    CToolLog::o()->warn("card face: card " + card.get("cardid").toString() + " has no cardtype");
    return "";
  }
  return rewardText("CARD_NAME_" + type.toString());
}

}  // namespace CardFaces

std::string CardView::getSkillText() const {
  if (!_cardinfo) return "";
  rt::Value text = CardDataManager::getCardSkillText(_cardinfo);
  return text.isObject() ? text["detail"].toString() : "";
}

std::string CardView::getGroupSkillText() const {
  if (!_cardinfo) return "";
  rt::Value text = CardDataManager::getCardGroupSkillText(rt::Value(std::static_pointer_cast<rt::Object>(_cardinfo)));
  return text.isObject() ? text["detail"].toString() : "";
}
