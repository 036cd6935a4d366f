#include "achievement/CModuleAchListener.h"

#include <memory>
#include <optional>
#include <string>

#include "common/BreakFruitManager.h"
#include "common/RewardBoxMsg.h"
#include "data/AchDataManager.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "guide/GuideManager.h"
#include "ui/VFlashRootNode.h"

namespace {

// The pushed id as a whole number of 1 or more, else nothing.
std::optional<uint32_t> achievementId(const rt::Value& msg) {
  return AchDataManager::idOf(msg.isObject() ? msg.get("achievementId") : rt::Value());
}

// The guide picture under the input lock; released: unlocked, removed, the guide's step 1 completed.
void showAchievementGuide() {
  auto asset = GuideManager::inst()->getGuideAsset("cardupgrade");
  if (!asset) {
    CToolLog::o()->warn("CModuleAchListener: no guide picture cardupgrade; the guide waits");
    return;
  }
  if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(asset)) clip->gotoAndStop(8);
  VFlashRootNode::o()->normalLayer()->addChild(asset);
  std::weak_ptr<fl::DisplayObject> weak = asset;
  GuideManager::inst()->autoLock(asset, 0, "", 0, 0, 0, 0, [weak] {
    GuideManager::inst()->unlock();
    if (auto a = weak.lock())
      if (auto* parent = a->parent()) parent->removeChild(a);
    GuideService::inst()->nextGuide(CModuleAchListener::GUIDE);
  });
}

// The congratulation box of the row, when it has one.
void congratulate(uint32_t id) {
  const rt::Value row = AchDataManager::GetAchievementInfoById(id);
  if (!row.isObject()) {
    CToolLog::o()->info("CModuleAchListener: achievement " + std::to_string(id) + " has no row; no box");
    return;
  }
  const std::string text =
      std::string("恭喜完成成就") + "\r" + CToolLanguage::o()->getLanguageString(row.get("description").toString());
  RewardBoxMsg::popWithData(rt::Value(text), [] {
    if (!GuideService::inst()->isGuide(CModuleAchListener::GUIDE, 1)) showAchievementGuide();
  });
}

}  // namespace

void CModuleAchListener::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleAchListener> weak = std::static_pointer_cast<CModuleAchListener>(shared_from_this());
  _onPush = CRemoteCall::Action::bindWeak(weak, &CModuleAchListener::_onAchievementUnlocked);
}

void CModuleAchListener::onEnter(const rt::Value& params) {
  // Entered again (the game initialisation run again before the home left it), it still listens once.
  if (!isEnter()) CRemoteCall::o()->addEventListener(PUSH, _onPush);
  CModuleBase::onEnter(params);
}

void CModuleAchListener::onExit(const rt::Value& params) {
  CRemoteCall::o()->removeEventListener(PUSH, _onPush);
  CModuleBase::onExit(params);
}

void CModuleAchListener::_onAchievementUnlocked(const rt::Value& msg) {
  const auto id = achievementId(msg);
  if (!id) {
    CToolLog::o()->warn("CModuleAchListener: a push without an achievement id is ignored: " + rt::JSON::stringify(msg));
    return;
  }
  if ((*id == 124 || *id == 164) && !BreakFruitManager::isValid) return;
  AchDataManager::hasNewAch(true);
  CEventBus::sharedBus()->dispatchEventWith(EVENT_UNLOCKED);
  if (!ButtonService::inst()->showAchMsgUnlocked()) return;
  // The wait holds only the id: nothing it touches can be gone when it fires.
  const uint32_t shown = *id;
  rt::setTimeout([shown] { congratulate(shown); }, BOX_DELAY_MS);
}
