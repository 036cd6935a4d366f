/*
 * Carries the tower screen through its server requests (progress, challenge and reset), and runs a
 * separate module that only sends a check. Each answer to the tower's own requests takes the wait
 * overlay down first, before anything else is decided. It then splits on errcode: 0 goes on, a
 * known shortage opens its own dialog, and other codes are logged and shown as text. Challenge and
 * reset answers go through forThisEntry, which ties them to the entry that sent them. _mainView
 * and _resetOut belong to one entry and are cleared on both entering and leaving.
 */
#include "tower/CModuleTower.h"

#include <cmath>

#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "tower/TowerMainView.h"

namespace {
constexpr int kNoEnergy = 2003;
constexpr int kNoMoney = 2002;

// An answer that is no object yields 0, the success code, so a caller that needs fields must also
// test the shape, as moduleRequest does.
int errcodeOf(const rt::Value& reply) { return reply.isObject() ? reply.get("errcode").toInt() : 0; }

// isNumber alone would let NaN and infinity through.
bool finiteNumber(const rt::Value& v) { return v.isNumber() && std::isfinite(v.asNumber()); }

// A progress the screen can stand on: the tower's stage and its floor, as numbers (a missing power only
// leaves its field empty).
bool progressReadable(const rt::Value& reply) {
  // {mapStageId: 3, progress: 0} passes, because an answered floor 0 is valid; the same object
  // without progress fails.
  return reply.isObject() && finiteNumber(reply.get("mapStageId")) && finiteNumber(reply.get("progress"));
}
}  // namespace

void CModuleTower::onEnter(const rt::Value& params) {
  // Cleared before the base call; clearing afterwards would wipe a screen that makeScreen had
  // stored during it.
  _resetOut = false;
  _mainView = nullptr;
  CModuleAboveScreen::onEnter(params);
}

// Keeps a typed reference beside the returned one, so that onModuleRequestComplete can call show
// on it.
std::shared_ptr<VFlashLayer> CModuleTower::makeScreen(const std::shared_ptr<fl::MovieClip>& clip) {
  _mainView = std::make_shared<TowerMainView>(clip);
  return _mainView;
}

// The callback runs only for a readable progress. After a refusal it is never called, and the
// message box is the only outcome. Parameters that are no object send an empty towerId.
void CModuleTower::moduleRequest(std::function<void(const rt::Value&)> callback) {
  rt::Value towerId = _enterParam.isObject() ? _enterParam.get("towerId") : rt::Value();
  CRemoteCall::o()->request(ENTER_REQUEST, rt::Value::object({{"towerId", towerId}}),
                            CRemoteCall::Action([callback](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              // A success without a readable progress is a failure too: the screen
                              // stays hidden rather than show a tower at floor 0.
                              if (errcodeOf(reply) != 0 || !progressReadable(reply)) {
                                CToolLog::o()->warn("CModuleTower: the progress was refused or unreadable: " +
                                                    rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                return;
                              }
                              callback(reply);
                            }));
}

void CModuleTower::onModuleRequestComplete(const rt::Value& data) {
  if (!finiteNumber(data.get("power")))
    CToolLog::o()->warn(std::string("CModuleTower: ") + ENTER_REQUEST + " answered no power: " + rt::JSON::stringify(data));
  // A missing power is only logged above and does not stop the show; a missing screen does.
  if (_mainView) _mainView->show(data);
}

// The answer is handled in two layers: handle holds the outcomes for a live entry, and the
// request's action decides whether that entry still runs. The action makes this test itself
// because do-not-disturb must be switched off even when the entry is over, a case in which handle
// would do nothing.
void CModuleTower::changlle(int chapterId, int levelId) {
  CEngine::enterModule("CModuleNetworkLoading");
  auto handle = forThisEntry([](CModuleTower&, const rt::Value& reply) {
    int code = errcodeOf(reply);
    if (code == 0) {
      CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", BATTLE_TYPE_TOWER}}));
      return;
    }
    if (code == kNoEnergy) {
      NoMoneyDialog::popNoEnergyDialog();
      RewardBox::SetDoNotDisturbMode(false);
      return;
    }
    CToolLog::o()->warn(std::string("CModuleTower: ") + CHALLENGE_HANDLER + " refused: " + rt::JSON::stringify(reply));
    // Here do-not-disturb ends in the box's callback, while the energy case above ends it right
    // after opening its dialog. The loading-fail event below does not wait for that callback.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)),
                            [] { RewardBox::SetDoNotDisturbMode(false); });
    CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KEvent_Battle_Loading_Fail, false);
  });
  // Held weakly, so a request on its way does not keep the module alive. The entry number is taken
  // when sending: leaving and entering again before the answer makes it an answer of the old
  // entry.
  std::weak_ptr<CModuleTower> me = std::static_pointer_cast<CModuleTower>(shared_from_this());
  CRemoteCall::o()->request(CHALLENGE_HANDLER, rt::Value::object({{"chapterId", chapterId}, {"levelId", levelId}}),
                            CRemoteCall::Action([handle, me, entry = entryNumber()](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (!self || !self->inEntry(entry)) {
                                // The tower was left meanwhile: only the dialogs come back.
                                RewardBox::SetDoNotDisturbMode(false);
                                return;
                              }
                              handle(reply);
                            }));
}

void CModuleTower::reset(std::function<void()> cb, const rt::Value& data) {
  if (_resetOut) {
    CToolLog::o()->warn("CModuleTower.reset: a reset is out already; this one is ignored");
    return;
  }
  _resetOut = true;
  CEngine::enterModule("CModuleNetworkLoading");
  rt::Value mapStageId = data.isObject() ? data.get("mapStageId") : rt::Value();
  auto handle = forThisEntry([cb](CModuleTower& self, const rt::Value& reply) {
    // Cleared before the outcome is handled, so cb may start another reset. Because this sits in
    // the entry-bound handler, a late answer from an earlier entry cannot release the lock of a
    // reset sent in the current one.
    self._resetOut = false;
    int code = errcodeOf(reply);
    if (code == 0) {
      if (cb) cb();
    } else if (code == kNoMoney) {
      NoMoneyDialog::popNoDiamondDialog();
    } else {
      CToolLog::o()->warn(std::string("CModuleTower: ") + RESET_HANDLER + " refused: " + rt::JSON::stringify(reply));
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    }
  });
  CRemoteCall::o()->request(RESET_HANDLER, rt::Value::object({{"mapStageId", mapStageId}}),
                            CRemoteCall::Action([handle](const rt::Value& reply) {
                              // Stays outside handle, which does nothing once the entry is over
                              // and would leave the overlay up.
                              CEngine::exitModule("CModuleNetworkLoading");
                              handle(reply);
                            }));
}

void CModuleTower::onExit(const rt::Value& params) {
  // An exit without a matching entry must not run the base class's exit again.
  if (!isEnter()) return;
  _resetOut = false;
  CModuleAboveScreen::onExit(params);
  _mainView = nullptr;
}

// Subscribes here and not in onEnter, because the listener itself causes entries and each would
// add another subscription. The listener is kept in a field since onDestroy has to remove the same
// one.
void CModuleTowerReset::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleTowerReset> me = std::static_pointer_cast<CModuleTowerReset>(shared_from_this());
  _onReconnected = gpu::EventListener::bindWeak(me, &CModuleTowerReset::_onReconnectedToServer);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

void CModuleTowerReset::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // The answer is dropped on purpose by an empty action; sending the request is all this entry
  // does.
  CRemoteCall::o()->request(CHECK_ROUTE, rt::Value::object(), CRemoteCall::Action([](const rt::Value&) {}));
}

void CModuleTowerReset::onExit(const rt::Value& params) { CModuleBase::onExit(params); }

void CModuleTowerReset::onDestroy(const rt::Value& params) {
  // The exchange empties the field while handing the listener over, so a second destroy finds
  // nothing to remove.
  if (_onReconnected)
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, std::exchange(_onReconnected, nullptr));
  CModuleBase::onDestroy(params);
}

void CModuleTowerReset::_onReconnectedToServer(gpu::Event&) { CEngine::enterModule("CModuleTowerReset"); }
