/*
 * Runs a plain battle table with a single tip, shown through _hold and released before the base
 * table is disposed.
 */
#include "tutorial/StoryLevel7.h"

#include "fl/MovieClip.h"

namespace levelguide::level7 {

BattleGuideView::BattleGuideView(std::shared_ptr<fl::DisplayObject> movieclip) : BattleView(std::move(movieclip)) {}

void BattleGuideView::_initView() {
  hasGuide = true;
  BattleView::_initView();
}

void BattleGuideView::lockMyCardRound1() {
  auto clip = _hold.clip();
  if (!clip) return;
  clip->setX(0);
  // clickGuide resets x but not y, so a shared clip moved vertically elsewhere is put back here.
  clip->setY(0);
  auto weak = std::weak_ptr<BattleGuideView>(std::static_pointer_cast<BattleGuideView>(shared_from_this()));
  _hold.clickGuide(TIP_FRAME, [weak] {
    if (auto self = weak.lock()) self->_hold.hide();
  });
}

void BattleGuideView::_entrust() {
  BattleView::_entrust();
  _hold.hide();
}

void BattleGuideView::dispose() {
  _hold.release();
  BattleView::dispose();
}

}  // namespace levelguide::level7
