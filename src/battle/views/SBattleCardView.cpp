/*
 * Stacks the twin's inner container below its touch button, and lets CardContainer pass its moves
 * on to a weakly held GPU sprite.
 */
#include "views/SBattleCardView.h"

#include "artlib/Button.h"
#include "gpu/Image.h"
#include "views/SSmallCardView.h"

SBattleCardView::SBattleCardView(BattleCardView* flashCardView) : VUXSprite(""), _flashCardView(flashCardView) {
  _initView();
  // The pivot is (96, 104.5), so x and y place the card's centre.
  setPivotX(Card_Width / 2);
  setPivotY(Card_Hegith / 2);
  auto skin = std::make_shared<gpu::Quad>(Card_Width, Card_Hegith, 0xFFFFFF);
  skin->setAlpha(0);
  _touchButton = std::make_shared<tqv::Button>(skin);
  addChild(_touchButton);
}

void SBattleCardView::_initView() {
  _scardContainer = std::make_shared<gpu::Sprite>();
  addChild(_scardContainer);
  _cardContent = std::make_shared<SSmallCardView>();
  _scardContainer->addChild(_cardContent);
}

void SBattleCardView::dispose() { VUXSprite::dispose(); }

void CardContainer::setX(double v) {
  fl::Sprite::setX(v);
  // Only moves made while the link is set are copied; linking a sprite does not bring it to the
  // current position.
  if (auto s = _sCardContainer.lock()) s->setX(v);
}

void CardContainer::setY(double v) {
  fl::Sprite::setY(v);
  if (auto s = _sCardContainer.lock()) s->setY(v);
}
