// The card faces the reward boxes and the lists of other features show: CardView, the big card face
// (its GPU twin is in GpuCardFaces.h), and CardShowView, the card detail view built on the art
// "vuxt.cardShow" of "cardshow.swf" (drawn only into the snapshot that a rare card shares). The game
// installs the real faces through CardFaces::install at registration; until it does, a recording face
// keeps the card it is given and draws nothing (logged). The plain detail view fills the art's
// "cardName" field with the card's name and its "img" holder with the card's picture ("headpic",
// through the picture view's path rules).
#pragma once

#include <memory>
#include <string>

#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"
#include "ui/VUXSprite.h"

class CardView : public VFlashLayer {
 public:
  CardView() : VFlashLayer("CardView") {}
  // Draws the card (null: nothing changes).
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo) = 0;
  // The card shown (null before the first refresh).
  virtual std::shared_ptr<Card> cardinfo() const { return _cardinfo; }
  // The leadership and power fields (null for a face without them).
  virtual std::shared_ptr<fl::TextField> fightValueText() const { return nullptr; }
  virtual std::shared_ptr<fl::TextField> powerValueText() const { return nullptr; }
  // The card's own skill text and its race-group skill text (the details of the card tables' texts;
  // "" before the first refresh).
  virtual std::string getSkillText() const;
  virtual std::string getGroupSkillText() const;

 protected:
  std::shared_ptr<Card> _cardinfo;
};

class CardShowView : public VFlashLayer {
 public:
  explicit CardShowView(const std::string& name = "CardShowView") : VFlashLayer(name) {}
  // Fills the view from the card (null: nothing changes).
  virtual void refreshWithData(const std::shared_ptr<Card>& cardInfo) = 0;
};

namespace CardFaces {

struct Service {
  virtual ~Service() = default;
  virtual std::shared_ptr<CardView> newCardView(const rt::Value& params) = 0;
  virtual std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) = 0;
};

// The faces of the current game; null puts the recording default back.
void install(std::shared_ptr<Service> service);
Service& service();
// The plain detail view (for a game whose faces bring none of their own).
std::shared_ptr<CardShowView> newPlainCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip);

inline std::shared_ptr<CardView> newCardView(const rt::Value& params = nullptr) {
  return service().newCardView(params);
}
inline std::shared_ptr<CardShowView> newCardShowView(const std::shared_ptr<fl::MovieClip>& movieclip) {
  return service().newCardShowView(movieclip);
}

// The card's name: the text "CARD_NAME_" + its cardtype ("" when the card has no type, logged).
std::string cardName(const Card& card);

}  // namespace CardFaces
