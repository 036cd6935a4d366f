#include "rewards/CardFaces.h"

#include "assets/CFontUtils.h"
#include "assets/VFlashImageLoader.h"
#include "common/RewardBoxMsg.h"
#include "data/CardDataManager.h"
#include "fl/TextField.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {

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

// The default while no game has installed its faces: it keeps the card it is given and draws nothing.
class RecordingCardView : public CardView {
 public:
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override {
    // A null refresh keeps the earlier card, so the skill texts go on answering for it.
    if (cardInfo) _cardinfo = cardInfo;
  }
};

// The detail art as it comes: its "cardName" field gets the name, its "img" holder the picture.
class PlainCardShowView : public CardShowView {
 public:
  explicit PlainCardShowView(std::shared_ptr<fl::MovieClip> movieclip) : _clip(std::move(movieclip)) {
    if (_clip) addChild(_clip);
  }
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override {
    // Without a clip there is nothing to fill, so such a view stays empty on every refresh.
    if (!cardInfo || !_clip) return;
    if (auto name = _clip->getChild<fl::TextField>("cardName"))
      CFontUtils::setEmbeddedFonts(name, rt::Value(CardFaces::cardName(*cardInfo)));
    if (auto holder = _clip->getChild<fl::DisplayObjectContainer>("img")) {
      // The picture view joins the holder before its source is set; showPicture may leave it empty
      // when the card has no picture name.
      auto picture = std::make_shared<VFlashImageLoader>();
      holder->addChild(picture);
      showPicture(*picture, *cardInfo);
    }
  }

 private:
  std::shared_ptr<fl::MovieClip> _clip;
};

struct Recording : CardFaces::Service {
  std::shared_ptr<CardView> newCardView(const rt::Value&) override {
    CToolLog::o()->warn("card face: no card faces installed; the face keeps its card and shows nothing");
    return std::make_shared<RecordingCardView>();
  }
  std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) override {
    return std::make_shared<PlainCardShowView>(movieclip);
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
  // Filled on first need, also after install(nullptr), so the reference returned is valid until
  // the next install replaces the service.
  if (!h.service) h.service = std::make_shared<Recording>();
  return *h.service;
}

std::shared_ptr<CardShowView> newPlainCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) {
  return std::make_shared<PlainCardShowView>(movieclip);
}

std::string cardName(const Card& card) {
  rt::Value type = card.get("cardtype");
  // Stops before a key is built from a missing type; a cardtype of 1011 gives the key
  // "CARD_NAME_1011".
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
  // A result that is no object has no "detail" to read and gives the empty text.
  return text.isObject() ? text["detail"].toString() : "";
}

std::string CardView::getGroupSkillText() const {
  if (!_cardinfo) return "";
  // The lookup takes a script value, so the card is passed as its rt::Object base, sharing
  // ownership with _cardinfo.
  rt::Value text = CardDataManager::getCardGroupSkillText(rt::Value(std::static_pointer_cast<rt::Object>(_cardinfo)));
  return text.isObject() ? text["detail"].toString() : "";
}
