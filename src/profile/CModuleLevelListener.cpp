/*
 * Watches account pushes on the shared event bus and reacts when the level rises. The first push
 * after entry sets the level to compare with; a later, higher one opens the level-up dialog, and
 * closing that dialog runs onDialogClosed. _playerLevelPrev moves on when the dialog is requested,
 * not when it closes, so a repeated push of the same level opens no second dialog.
 */
#include "profile/CModuleLevelListener.h"

#include "data/ButtonService.h"
#include "data/CAccountInfo.h"
#include "data/DataManagers.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolLog.h"
#include "kernel/ManufacturerUtils.h"
#include "profile/ProfileRules.h"
#include "rt/Loop.h"
#include "services/FeatureServices.h"
#include "services/HomeNeighbours.h"
#include "ui/common/BreakFruitManager.h"
#include "ui/common/CommentBox.h"
#include "ui/rewards/RewardBoxPLevelupBig.h"

CModuleLevelListener::CModuleLevelListener() : CModuleBase(NAME) {}
CModuleLevelListener::~CModuleLevelListener() = default;

void CModuleLevelListener::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _dataInited = false;
  // Entering twice without leaving would otherwise register two listeners, and each push would be
  // handled twice.
  if (_listener) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, _listener);
  std::weak_ptr<CModuleLevelListener> me = std::static_pointer_cast<CModuleLevelListener>(shared_from_this());
  _listener = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->_onRemoteUserAccountChanged(e.data());
  });
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataUserInfo, _listener);
}

void CModuleLevelListener::onExit(const rt::Value& params) {
  if (_listener) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataUserInfo, std::exchange(_listener, nullptr));
  _dataInited = false;
  CModuleBase::onExit(params);
}

bool CModuleLevelListener::offersComment(int level) {
  // Level 5 leaves 0 and 7 leaves 2, both even, while 6 leaves 1. The lower bound is needed as
  // well: level 3 gives -2, which is even too.
  return BreakFruitManager::isValid && !BreakFruitManager::hasCommented &&
         ManufacturerUtils::getManufacturerType() != ManufacturerUtils::TYPE_ANDROID && level >= 5 && (level - 5) % 2 == 0;
}

void CModuleLevelListener::_onRemoteUserAccountChanged(const rt::Value& data) {
  rt::Value level = data.isObject() ? data.get("level") : rt::Value();
  // With pushes of level 4, 4 and 6, the first records 4, the second changes nothing and the third
  // opens the dialog.
  if (!_dataInited) {
    _playerLevelPrev = CAccountInfo::toUint32(level);
    _dataInited = true;
    return;
  }
  // Equal, lower or missing: nothing, and the level seen stays.
  if (!(static_cast<double>(_playerLevelPrev) < CAccountInfo::toNumber(level))) return;
  // The callback holds the data and calls a static method, so closing the dialog works even when
  // the module has gone by then.
  RewardBoxPLevelupBig::popWithData([data] { onDialogClosed(data); });
  _playerLevelPrev = CAccountInfo::toUint32(level);
}

void CModuleLevelListener::onDialogClosed(const rt::Value& data) {
  // The account object read again: two quick rises both report the newer level.
  rt::Value level = data.isObject() ? data.get("level") : rt::Value();
  int lv = profile::intOf(level);
  ButtonService::inst()->unlockButton();
  ButtonService::inst()->showUnlockInfo(lv);
  auto home = featureService<IHomeScreen>("CModuleMainSceneStarling");
  if (!home || !home->refreshButtonsAndStartGuide())
    CToolLog::o()->warn("CModuleLevelListener: no home view; its buttons and guide are left as they are");
  // The timer captures nothing and is not cancelled on exit, so the offer still comes when the
  // module is left within the delay.
  if (offersComment(lv)) rt::setTimeout([] { CommentBox::popWithData(); }, COMMENT_DELAY_MS);
  UmengameManager::setUserLevel(rt::Value(std::to_string(lv)));
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_LevelUp, false);
  LevelDataManager::setLoginLevel(lv);
}
