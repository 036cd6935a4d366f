// One cell of the handbook screen over a cell clip ("card1" .. "card12"): the head picture (the row's
// own when owned, else "card_head_0000.png"), the rarity frame on top and the name. A tap on the head
// picture opens "CModuleCardShow" with {card}; an unowned row's card is flagged `locked` first. Each
// refresh makes a new Card. cardid and rarity enter through int(); the rarity frame stays within the
// clip's frames; a picture name that is no content key shows the placeholder (logged).
#pragma once

#include <memory>

#include "ui/VFlashNode.h"

class Card;
class VFlashImageLoader;
namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

class HandbookCard : public VFlashNode {
 public:
  static constexpr const char* UNOWNED_HEAD = "card_head_0000.png";

  // The cell over its clip, with its picture and listener in place.
  static std::shared_ptr<HandbookCard> create(std::shared_ptr<fl::MovieClip> ui);
  explicit HandbookCard(std::shared_ptr<fl::MovieClip> ui);

  virtual void refresh(const rt::Value& row);
  virtual void showCardInfo(rt::Event& e);

  const rt::Value& data() const { return _data; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  const std::shared_ptr<VFlashImageLoader>& cardHead() const { return _cardHead; }
  const std::shared_ptr<fl::MovieClip>& rarityMC() const { return _rarityMC; }
  const std::shared_ptr<fl::TextField>& cardName() const { return _cardName; }
  const std::shared_ptr<fl::MovieClip>& ui() const { return _ui; }

 protected:
  void onDispose() override;
  virtual void initUI();
  virtual void initListeners();

 private:
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::MovieClip> _cardContainer, _rarityMC;
  std::shared_ptr<VFlashImageLoader> _cardHead;
  rt::Value _data = rt::Value();
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<fl::TextField> _cardName;
};
