/*
 * Sends the player's start-up requests side by side and moves the engine on by counting their
 * answers. Requests made in initGameData() report to check(), directly or through a small handler,
 * and the seventh report leads to afterInit(). Callbacks wrapped by forThisEntry() belong to the
 * entry that made them, so newEntry() has to run before new ones are built. The player record
 * comes through bus listeners instead, which are removed by hand. reInitGameData() reuses three of
 * the requests with a count that cannot reach the target.
 */
#include "startup/CModuleGameInit.h"

#include <memory>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "data/GuideService.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "services/GameInitServices.h"

namespace {

// Gives null both when the module is absent and when it does not implement I; the log line is the
// same for the two cases, and callers must test the result.
template <class I>
std::shared_ptr<I> registered(const char* name) {
  auto m = std::dynamic_pointer_cast<I>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  if (!m) CToolLog::o()->error(std::string("CModuleGameInit: no start-up service in module ") + name);
  return m;
}

// Falls back to the key itself when the string is missing or empty, so the box always has
// something to show, if need be the bare "LOGIN_CONNECT_FAIL".
std::string languageText(const char* key) {
  auto* language = CToolLanguage::o();
  std::string text = language->hasLanguageString(key) ? language->getLanguageString(key) : std::string();
  return text.empty() ? std::string(key) : text;
}

}  // namespace

void CModuleGameInit::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  _restartOffered = false;
  CEngine::enterModule("CModuleNetworkLoading");
  // A daily refresh leaves the count far below zero, so it has to be reset before this entry's
  // answers arrive.
  _initNow = 0;
  CClass::loadSwf(_uiList, nullptr,
                  forThisEntry([](CModuleGameInit& self, const rt::ValueList&) { self.onModuleUILoaded(); }));
}

void CModuleGameInit::onExit(const rt::Value& params) {
  removeUserListeners();
  newEntry();  // what the left entry still awaits is dropped
  CModuleBase::onExit(params);
}

void CModuleGameInit::onModuleUILoaded() { initGameData(); }

void CModuleGameInit::initGameData() {
  for (const char* data : {"CDataUserInfo", "CDataDeck", "CDataCardStatistics", "CDataDigInfo",
                           "CDataUserVipInfo", "CDataCards", CModules::D_STORY_PROGRESS, "CDataStory"})
    CEngine::enterDataModule(data);
  CEngine::enterModule("CModuleVipListener");
  CEngine::enterModule("CModuleAchListener");

  // Must run before the two fields are assigned below: removal needs the old listener objects, and
  // once these are overwritten an earlier pair could no longer be taken off the bus.
  removeUserListeners();
  auto* bus = CEventBus::sharedBus();
  std::weak_ptr<CModuleGameInit> weak = std::static_pointer_cast<CModuleGameInit>(shared_from_this());
  _onGetUserData = gpu::EventListener::bindWeak(weak, &CModuleGameInit::onGetUserData);
  _onGetUserDataError = gpu::EventListener::bindWeak(weak, &CModuleGameInit::onGetUserDataError);
  CEngine::getRemoteData("CDataUserInfo");
  bus->addEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onGetUserData);
  bus->addEventListener(CDataEventConsts::KDataUserInfo_GetRemoteError, _onGetUserDataError);

  // A guide failure goes straight to restart(), while a player record failure gets there through
  // failed() and its box.
  GuideService::inst()->getUserGuideInfo(forThisEntry([](CModuleGameInit& self) { self.onGetGuideInfo(); }),
                                         forThisEntry([](CModuleGameInit& self) { self.restart(); }));
  getMapAward();
  getDailyTask(false);
  initActiveTask();
  getShopTips();
  checkBoardNewEvent();
}

void CModuleGameInit::removeUserListeners() {
  auto* bus = CEventBus::sharedBus();
  if (_onGetUserData) bus->removeEventListener(CDataEventConsts::KDataUserInfo_RemoteData, _onGetUserData);
  if (_onGetUserDataError)
    bus->removeEventListener(CDataEventConsts::KDataUserInfo_GetRemoteError, _onGetUserDataError);
}

// The listeners go first, so a later announcement of the same record is not counted as a second
// answer.
void CModuleGameInit::onGetUserData(gpu::Event&) {
  removeUserListeners();
  check();
}

void CModuleGameInit::onGetUserDataError(gpu::Event&) {
  removeUserListeners();
  failed(languageText("LOGIN_CONNECT_FAIL"));
}

void CModuleGameInit::onGetGuideInfo() { check(); }

// The failing request never calls check(), so the other six answers cannot complete the
// initialisation behind the box.
void CModuleGameInit::failed(const std::string& text) {
  CToolLog::o()->warn("CModuleGameInit: the player record could not be fetched; confirming starts again");
  CEngine::exitModule("CModuleNetworkLoading");
  MessageBox::popWithData(text, forThisEntry([](CModuleGameInit& self) { self.restart(); }));
}

void CModuleGameInit::restart() {
  if (_restartOffered) return;
  // Set before the change of state, because onEnter clears the flag and setting it afterwards
  // could undo that.
  _restartOffered = true;
  CEngine::changeState(CModules::STATE_GAME_INIT);
}

// The reply is not looked at: whatever it holds counts as one answer.
void CModuleGameInit::getMapAward() {
  CRemoteCall::o()->request(
      "main.storyHandler.getDailyAward", rt::Value::object(),
      CRemoteCall::Action(forThisEntry([](CModuleGameInit& self, const rt::Value&) { self.check(); })));
}

// Runs two calls in sequence, addFirstTask and then getDailyTask, and counts as a single answer at
// the end. The service is held weakly so that the waiting closures do not keep it alive. With
// showNew the answer is reported after the notice, otherwise at once.
void CModuleGameInit::getDailyTask(bool showNew) {
  auto tasks = registered<IDailyTaskStarter>(CModules::TASK);
  if (!tasks) return;
  std::weak_ptr<IDailyTaskStarter> weakTasks = tasks;
  tasks->addFirstTask([weakTasks, showNew, done = forThisEntry([](CModuleGameInit& self) { self.check(); })] {
    auto t = weakTasks.lock();
    if (!t) return;
    t->getDailyTask([weakTasks, showNew, done](const rt::Value&) {
      auto t2 = weakTasks.lock();
      if (showNew && t2) {
        t2->showNewTask(done);
      } else {
        done();
      }
    });
  });
}

void CModuleGameInit::initActiveTask() {
  if (auto active = registered<IActiveTaskStarter>(CModules::ACTIVE_TASK))
    active->initActiveTask(forThisEntry([](CModuleGameInit& self) { self.check(); }));
}

void CModuleGameInit::getShopTips() {
  CRemoteCall::o()->request(
      "main.shopHandler.getMainMenuTip", rt::Value::object(),
      CRemoteCall::Action(forThisEntry([](CModuleGameInit& self, const rt::Value& reply) {
        // Stored before it is counted, since check() may complete the initialisation within this
        // very call.
        ShopMainMenuTip::storeReply(reply);
        self.check();
      })));
}

void CModuleGameInit::checkBoardNewEvent() {
  CRemoteCall::o()->request(
      "main.guideHandler.hasBoardNewEvent", rt::Value::object(),
      CRemoteCall::Action(forThisEntry([](CModuleGameInit& self, const rt::Value& reply) {
        // An error reply is not stored, but it still counts, so a board failure does not hold up
        // the start.
        if (!(reply.isObject() && reply.has("errcode"))) CEngine::setData("CDataBoard", reply);
        self.check();
      })));
}

void CModuleGameInit::check() {
  ++_initNow;
  // Tests for equality, so an eighth call would not complete a second time.
  if (_initNow != _initMax) return;  // only the seventh answer completes
  ButtonService::inst()->init();
  ButtonService::inst()->unlockButton();
  CEngine::exitModule("CModuleNetworkLoading");
  afterInit();
}

void CModuleGameInit::afterInit() {
  if (GuideService::inst()->isGuide("guide0", 1)) {
    CEngine::changeState(CModules::STATE_GAMEING);
    return;
  }
  CEngine::enterModule("CModuleSound");
  CEngine::exitModule("CModuleNetworkLoading");
  CEngine::exitModule(CModules::LOGIN);
  CEngine::changeState(CModules::STATE_FIRST_GUIDE);
}

void CModuleGameInit::reInitGameData() {
  // The three answers of a refresh bring the count to -996 at most, nowhere near 7, so check()
  // returns early for them.
  _initNow = -999;
  getMapAward();
  getDailyTask(true);
  initActiveTask();
}
