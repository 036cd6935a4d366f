/*
 * Builds the reward table from hall.swf as soon as the module is entered and takes it away on
 * leaving, with _view holding it in between.
 */
#include "pvp/CModuleHallLadderReward.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CToolLog.h"
#include "pvp/HallLadderRewardView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallLadderReward::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _loadNetwork();
}

void CModuleHallLadderReward::_loadNetwork() {
  // A former table is removed first, so loading again does not stack a second one on the scene.
  if (auto old = std::exchange(_view, nullptr)) old->removeFromParent(true);
  auto cls = CClass::getClassDirect(HallLadderRewardView::SYMBOL, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (!clip || !scene) {
    CToolLog::o()->error("CModuleHallLadderReward: no hall.ladder.reward in hall.swf or no display-list scene; no table");
    return;
  }
  _view = std::make_shared<HallLadderRewardView>(clip);
  scene->normalLayer()->addChild(_view);
}

void CModuleHallLadderReward::onExit(const rt::Value& params) {
  // A leave without an entry ends here and does not reach the base class.
  if (!isEnter()) return;
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  CModuleBase::onExit(params);
}
