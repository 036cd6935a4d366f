// The GPU twin of a table card view: a centred card body (pivot at the card centre, 192 x 209) whose
// inner container holds the small card face and every overlay of the card, with a transparent touch
// button added last. The table listens on the twin for the button's bubbling "triggered" event and
// reaches the display-list partner through flashCardView().
//
// CardContainer is the display-list sprite inside the table card view whose x and y are copied onto the
// twin's inner container, so one move shifts both layers.
#pragma once

#include <memory>

#include "fl/Sprite.h"
#include "ui/VUXSprite.h"

class BattleCardView;
class SSmallCardView;
namespace tqv {
class Button;
}

class SBattleCardView : public VUXSprite {
  KESTROVE_CLASS(SBattleCardView, VUXSprite, "vuxt.game.ui.battle.starling")
 public:
  static constexpr double Card_Width = 192;
  static constexpr double Card_Hegith = 209;

  // flashCardView: the display-list partner; it clears itself here when it goes.
  explicit SBattleCardView(BattleCardView* flashCardView);

  virtual void _initView();
  void dispose() override;

  const std::shared_ptr<SSmallCardView>& cardContent() const { return _cardContent; }
  const std::shared_ptr<gpu::Sprite>& scardContainer() const { return _scardContainer; }
  BattleCardView* flashCardView() const { return _flashCardView; }
  void flashCardView(BattleCardView* v) { _flashCardView = v; }
  const std::shared_ptr<tqv::Button>& touchButton() const { return _touchButton; }

 protected:
  std::shared_ptr<SSmallCardView> _cardContent;
  std::shared_ptr<gpu::Sprite> _scardContainer;
  std::shared_ptr<tqv::Button> _touchButton;
  BattleCardView* _flashCardView;
};

class CardContainer : public fl::Sprite {
 public:
  CardContainer() = default;
  void setX(double v) override;
  void setY(double v) override;
  std::shared_ptr<gpu::Sprite> sCardContainer() const { return _sCardContainer.lock(); }
  void sCardContainer(const std::shared_ptr<gpu::Sprite>& v) { _sCardContainer = v; }

 private:
  std::weak_ptr<gpu::Sprite> _sCardContainer;
};
