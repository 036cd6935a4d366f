// The zoomed face of the card being chosen, left of the table while the choose panel is open: the big
// card face (scaled to 0.6528...), the skill box "battle.bigcard.skillTip" of "battle_normal.swf" with
// the card's own skill and its race-group skill (or the no-group notice), and at most one elemental
// tip "battle.elementalTip_" + element of "battle_skill.swf". A missing symbol is logged and that part
// left out; the element enters the symbol name only as a whole number.
#pragma once

#include <memory>

#include "ui/VFlashLayer.h"

class Card;
class CardView;
namespace fl {
class MovieClip;
}

class BattleBigCardView : public VFlashLayer {
  KESTROVE_CLASS(BattleBigCardView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr double kFaceScale = 0.6528497409326425;

  BattleBigCardView();

  virtual void _initView();
  virtual void addElementalTip();
  virtual void removeElementalTip();
  virtual void addRestrictElementalTip(const std::shared_ptr<Card>& oppoCard);
  virtual void refreshWithData(const std::shared_ptr<Card>& card);
  virtual std::shared_ptr<fl::DisplayObject> skillTip() const { return _skillTip; }

  const std::shared_ptr<CardView>& cardContent() const { return _cardContent; }
  const std::shared_ptr<fl::DisplayObject>& elementalTip() const { return _elementalTipMC; }

 protected:
  void onInitialize() override;

  std::shared_ptr<CardView> _cardContent;
  std::shared_ptr<fl::DisplayObjectContainer> _skillTip;
  std::shared_ptr<fl::DisplayObject> _elementalTipMC;
};
