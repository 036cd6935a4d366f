#include "worldboss/CModuleBoss.h"

#include "worldboss/BossData.h"
#include "worldboss/BossMainView.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

namespace {
rt::Value at(const rt::Value& a, int i) { return a.isArray() ? a.at(static_cast<size_t>(i)) : rt::Value(); }
}  // namespace

void CModuleBoss::onEnter(const rt::Value& params) {
  _mainView = nullptr;
  _bossData = BossData::create();
  CModuleAboveScreen::onEnter(params);
}

std::shared_ptr<VFlashLayer> CModuleBoss::makeScreen(const std::shared_ptr<fl::MovieClip>& clip) {
  _mainView = std::make_shared<BossMainView>(clip);
  return _mainView;
}

void CModuleBoss::moduleRequest(std::function<void(const rt::Value&)> callback) {
  auto handle = forThisEntry([callback](CModuleBoss& self, const rt::Value& reply) {
    // The progress is a list of entries by position; anything else (a refusal, an empty list, an
    // object, a number) is a failure, and the screen stays empty.
    if (!reply.isArray() || reply.size() == 0) {
      CToolLog::o()->warn("CModuleBoss: the progress was refused or unreadable: " + rt::JSON::stringify(reply));
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
      return;
    }
    if (self._bossData) {
      self._bossData->hp(at(reply, 0).toInt());
      self._bossData->ranks(at(reply, 1));
      self._bossData->leftTime(at(reply, 3).toUint());
    }
    self._cdData = at(reply, 2);
    _resetDiamond = at(reply, 4).toInt();
    callback(reply);
  });
  CRemoteCall::o()->request(ENTER_REQUEST, rt::Value::object(), CRemoteCall::Action([handle](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              handle(reply);
                            }));
}

void CModuleBoss::onModuleRequestComplete(const rt::Value& data) {
  if (_mainView) _mainView->show(data);
}

void CModuleBoss::changlle(std::function<void()> cb) {
  _fightCb = std::move(cb);
  CEngine::enterModule("CModuleNetworkLoading");
  auto handle = forThisEntry([](CModuleBoss& self, const rt::Value& reply) {
    // The fight is on only with the array [next fight, server time]: a refusal's msg, an errcode
    // without one (the channel's own 201 to 203 included) or an empty reply starts no battle, and the
    // player is told (msg, else errmsg, else the general failure text).
    if (!reply.isArray()) {
      CToolLog::o()->warn(std::string("CModuleBoss: ") + CHALLENGE_HANDLER +
                          " refused or unreadable: " + rt::JSON::stringify(reply));
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply, {"msg", "errmsg"})));
      return;
    }
    if (self._mainView) self._mainView->setCoolDownTime(at(reply, 0), at(reply, 1));
    CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", BATTLE_TYPE_WORLD_BOSS}}));
  });
  CRemoteCall::o()->request(CHALLENGE_HANDLER, rt::Value::object(), CRemoteCall::Action([handle](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              handle(reply);
                            }));
}

void CModuleBoss::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  CModuleAboveScreen::onExit(params);
  _mainView = nullptr;
  if (auto data = std::exchange(_bossData, nullptr)) data->destroy();
  _fightCb = nullptr;
}
