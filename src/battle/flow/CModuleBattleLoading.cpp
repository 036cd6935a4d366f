/*
 * Runs two preparations, the gate view and the duel request, and shows the gate when both are
 * done. Each side sets its own flag and calls _checkAllLoaded, so the one that finishes last opens
 * the scene. A refused or empty reply goes to abandon(), which exits the whole battle, and that
 * exit comes back to this module's onExit.
 */
#include "flow/CModuleBattleLoading.h"

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "ui/VUXDirector.h"
#include "views/SBattleGateView.h"

void CModuleBattleLoading::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _uiLoaded = false;
  _networkLoaded = false;
  CEngine::enterModule("CModuleNetworkLoading");
  _loadUI();
  _loadNetwork();
}

void CModuleBattleLoading::_loadUI() { _loadUIComplete(); }

void CModuleBattleLoading::_loadUIComplete() {
  auto weak =
      std::weak_ptr<CModuleBattleLoading>(std::static_pointer_cast<CModuleBattleLoading>(shared_from_this()));
  // The callback must know its gate, yet it is created before the gate exists. This shared holder
  // is filled right after construction, and being weak it does not make the gate own itself.
  auto which = std::make_shared<std::weak_ptr<SBattleGateView>>();
  // The callback forgets the gate only while it is still this module's gate.
  auto gate = std::make_shared<SBattleGateView>([weak, which] {
    auto self = weak.lock();
    if (self && self->_view && self->_view == which->lock()) self->_view = nullptr;
  });
  *which = gate;
  _view = gate;
  _uiLoaded = true;
  _checkAllLoaded();
}

void CModuleBattleLoading::_loadNetwork() {
  uint64_t asked = entry();
  std::weak_ptr<rt::Object> me = weak_from_this();
  CRemoteCall::o()->request(
      "battle.battleHandler.getDuel", rt::Value::object(),
      CRemoteCall::Action::guarded(me, [this, asked](const rt::Value& reply) {
        if (!current(asked)) {
          CToolLog::o()->debug("CModuleBattleLoading: a duel reply after the battle was left is dropped");
          return;
        }
        if (battleReplyRefused(reply)) {
          abandon("getDuel failed with " + reply["errcode"].toString());
          return;
        }
        if (!reply["duel"].isObject()) {
          abandon("getDuel answered no duel");
          return;
        }
        // The duel is stored before the flag is set, since the check may go straight on to refresh
        // the gate.
        CEngine::setData(CDataModuleDuel::NAME, reply["duel"]);
        _networkLoaded = true;
        _checkAllLoaded();
      }));
}

void CModuleBattleLoading::abandon(const std::string& why) {
  CToolLog::o()->warn("CModuleBattleLoading: " + why + "; the battle is abandoned");
  CEngine::exitModule("CModuleNetworkLoading");
  CEngine::playBackgroundMusic(false);
  CEngine::exitModule("CModuleBattle", rt::Value::object({{"changeToNormalMusic", true}}));
}

void CModuleBattleLoading::_checkAllLoaded() {
  // On entry the gate side reports first with _networkLoaded still false, so that call returns
  // here. The reply's call then passes, provided the gate has not been dropped meanwhile.
  if (!_uiLoaded || !_networkLoaded || !_view) return;
  CEngine::exitModule("CModuleNetworkLoading");
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->starlingScene->aboveLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, false);
  _view->refreshData();
}

void CModuleBattleLoading::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  if (_view) {
    // _view is emptied before close(), so a gate callback that runs during the close finds nothing
    // to forget.
    auto gate = std::move(_view);
    _view = nullptr;
    gate->close();
  }
  CModuleBase::onExit(params);
}
