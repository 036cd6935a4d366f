/*
 * Runs the two tutorial battles through three modules that hand over to each other. The first
 * checks the level, fills BattleParams and opens the loading module, which stores the scripted
 * duel and shows the gate view. The ready module then builds the net controller, the table and the
 * guide controller for the level, and its _initBattleController must run before _initGuide, which
 * relies on the level and controller it set. Leaving the first module takes the other two down,
 * and the caller's callback runs last.
 */
#include "tutorial/CModuleBattleGuide.h"

#include <cmath>

#include "assets/JsonManager.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "rt/System.h"
#include "tutorial/BattleGateGuideView.h"
#include "tutorial/BattleGuideController.h"
#include "tutorial/BattleGuideController2.h"
#include "tutorial/BattleGuideNetController2.h"
#include "tutorial/BattleGuideView2.h"
#include "tutorial/BattleGuideNetController.h"
#include "tutorial/BattleGuideView.h"
#include "ui/VUXDirector.h"

namespace {
rt::Value levelOf(const rt::Value& params) { return params.isObject() ? params["level"] : rt::Value(); }
// Level 2 becomes "0-2", the form used for both the statistics and BattleParams.
std::string levelText(const rt::Value& params) { return "0-" + levelOf(params).toString(); }
}  // namespace

bool CModuleBattleGuide::hasScript(const rt::Value& level) {
  // No level at all counts as having a script, since the loading and ready modules treat it as
  // level 1.
  return level.isNullish() || rt::Value::looseEquals(level, 1) || rt::Value::looseEquals(level, 2);
}

void CModuleBattleGuide::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Taken before the level check, so it is already held when a refused level leaves the module at
  // once.
  _callback = params.isObject() && params["callback"].isFunction() ? params["callback"] : rt::Value(nullptr);
  if (!hasScript(levelOf(params))) {
    CToolLog::o()->warn("CModuleBattleGuide: no tutorial battle for level " + levelOf(params).toString() +
                        "; left at once");
    // With no params, onExit reports no finished level, which matches the start that was never
    // reported.
    _params = nullptr;
    CEngine::exitModule("CModuleBattleGuide");
    return;
  }
  _params = params.truthy() ? params : rt::Value(nullptr);
  // BattleParams gets its background, battle type and level here, before the loading module is
  // entered.
  _setBattleBg(BG_ID);
  if (_params.truthy()) {
    UmengameManager::startLevel(rt::Value(levelText(_params)));
    UmengameManager::Event(rt::Value::looseEquals(levelOf(_params), 1) ? "EVENT_BATTLE_GUIDE_1_1"
                                                                       : "EVENT_BATTLE_GUIDE_2_1");
  }
  CSoundManager::getInstance()->stopMusic(true);
  CEngine::enterDataModule(CDataModuleDuel::NAME);
  CEngine::enterModule("CModuleBattleGuideLoading", params);
}

void CModuleBattleGuide::_setBattleBg(const std::string& bgid) {
  rt::Value row;
  if (!bgid.empty()) {
    // The rows are indexed by "bgid" on first use and kept for later calls. When two rows share an
    // id, the later one replaces the earlier.
    if (_bgDic.isNullish()) {
      _bgDic = rt::Value::object();
      rt::Value rows = JsonManager::o()->getJson("battlebg", true);
      if (rows.isArray())
        for (const auto& r : rows.items())
          if (r.isObject()) _bgDic.set(r["bgid"].toString(), r);
    }
    row = _bgDic[bgid];
  }
  // An empty or unknown id falls back to a random row: with 4 rows, a random value of 0.6 gives
  // 2.4 and so index 2. This list is fetched again because the index is keyed by id, not by
  // position.
  if (!row.isObject()) {
    rt::Value rows = JsonManager::o()->getJson("battlebg", true);
    if (rows.isArray() && rows.size() > 0) row = rows[size_t(std::floor(rt::random() * double(rows.size())))];
  }
  rt::Value target = BattleParams::params();
  if (target.isNullish()) {
    target = rt::Value::object();
    BattleParams::params(target);
  }
  if (row.isObject()) {
    // The row names a separate image for day and night. A row with bgid 3, night 7 and battle 2,
    // entered at night, gives "battleground_3_7.atf" and "B_bg_2".
    const char* key = CToolDate::isCurrentTimeAtNight() ? "night" : "day";
    target.set("bgImageName", "battleground_" + row["bgid"].toString() + "_" + row[key].toString() + ".atf");
    target.set("animBgName", "B_bg_" + row["battle"].toString());
  } else {
    CToolLog::o()->warn("CModuleBattleGuide: battlebg has no rows; the background is left as it was");
  }
  // Written even when no background row was found, since the battle needs its type and level
  // either way.
  target.set("battleType", BATTLE_TYPE);
  target.set("level", levelText(_params));
}

void CModuleBattleGuide::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  // Reported before _params is cleared below, because the level's name is built from it.
  if (_params.truthy()) UmengameManager::finishLevel(rt::Value(levelText(_params)));
  CEngine::playBackgroundMusic(false);
  CEngine::exitModule("CModuleBattleGuideLoading");
  CEngine::exitModule("CModuleBattleGuideReady");
  CEngine::exitDataModule(CDataModuleDuel::NAME);
  // The callback is set aside rather than called, because the module is still being taken down
  // here; exit runs it afterwards.
  _leftCallback = _callback;
  _callback = nullptr;
  _params = nullptr;
  CModuleBase::onExit(params);
}

void CModuleBattleGuide::exit(const rt::Value& params) {
  BattleModuleBase::exit(params);
  rt::Value callback = _leftCallback;
  // Cleared before the call, so a callback that enters or leaves this module again does not find
  // itself still stored and run twice.
  _leftCallback = nullptr;
  if (callback.isFunction()) callback.call();
}

rt::Value CModuleBattleGuideLoading::duelDataFor(const rt::Value& level) {
  if (level.isNullish() || rt::Value::looseEquals(level, 1)) return BattleGuideNetController::getDuelData();
  if (rt::Value::looseEquals(level, 2)) return BattleGuideNetController2::getDuelData();
  // A null here makes onEnter give up, so the gate is never built for a level without a duel.
  return nullptr;
}

void CModuleBattleGuideLoading::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _params = params;
  _uiLoaded = false;
  CEngine::enterModule("CModuleNetworkLoading");
  rt::Value data = duelDataFor(levelOf(params));
  if (!data.isObject()) {
    CToolLog::o()->warn("CModuleBattleGuideLoading: no scripted duel for level " + levelOf(params).toString());
    // The network indicator entered above has to come off on this path too; on the normal path
    // _checkAllLoaded removes it.
    CEngine::exitModule("CModuleNetworkLoading");
    return;
  }
  // The duel is stored before _loadUI, which in this class runs straight through to building the
  // gate and refreshing its data.
  CEngine::setData(CDataModuleDuel::NAME, data["duel"]);
  _loadUI();
}

void CModuleBattleGuideLoading::_loadUI() { _loadUIComplete(); }

void CModuleBattleGuideLoading::_loadUIComplete() {
  auto weak = std::weak_ptr<CModuleBattleGuideLoading>(
      std::static_pointer_cast<CModuleBattleGuideLoading>(shared_from_this()));
  // The close callback has to know its own gate, which does not exist until make_shared returns,
  // so it gets a shared slot that is filled just after. The comparison keeps a gate that closes
  // late from clearing a newer one in _view. The slot and the module are held weakly, so the gate
  // does not keep itself or the module alive.
  auto which = std::make_shared<std::weak_ptr<SBattleGateView>>();
  auto gate = std::make_shared<BattleGateGuideView>(
      [weak, which] {
        auto self = weak.lock();
        if (self && self->_view && self->_view == which->lock()) self->_view = nullptr;
      },
      _params);
  *which = gate;
  _view = gate;
  _uiLoaded = true;
  _checkAllLoaded();
}

void CModuleBattleGuideLoading::_checkAllLoaded() {
  if (!_uiLoaded || !_view) return;
  CEngine::exitModule("CModuleNetworkLoading");
  auto scene = std::make_shared<VFlashStarlingScene>();
  // The gate joins the scene and the scene is pushed before refreshData, so the data is filled in
  // on a gate that is already in place.
  scene->starlingScene->aboveLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, false);
  _view->refreshData();
}

void CModuleBattleGuideLoading::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  if (_view) {
    // _view is emptied before close, so the gate's close callback finds nothing to clear and a
    // nested exit cannot close the same gate again.
    auto gate = std::move(_view);
    _view = nullptr;
    gate->close();
  }
  _params = nullptr;
  CModuleBase::onExit(params);
}

void CModuleBattleGuideReady::_initBattleController(const rt::Value& params) {
  _level = 1;
  rt::Value level = levelOf(params);
  if (!level.isNullish()) {
    double n = level.toNumber();
    // The bound keeps the cast to int within range, as casting an oversized double is undefined.
    // 2.7 becomes 2, while text that is not a number, infinity or 1e12 becomes 0, which gets the
    // plain controller below.
    _level = std::isfinite(n) && std::fabs(n) < 1e9 ? int(n) : 0;
  }
  std::shared_ptr<BattleNetController> net;
  if (_level == 1) net = std::make_shared<BattleGuideNetController>();
  if (_level == 2) net = std::make_shared<BattleGuideNetController2>();
  if (!net) {
    CToolLog::o()->warn("CModuleBattleGuideReady: no substitute for level " + std::to_string(_level) +
                        "; the plain channel holds the table");
    net = std::make_shared<BattleNetController>();
  }
  _battleNetController = net;
  _battleNetController->initialize();
  _battleNetController->isQueueBusy(true);
}

void CModuleBattleGuideReady::_initGuide(const std::shared_ptr<fl::DisplayObject>& battleMC) {
  _guideController = nullptr;
  if (_level == 1) {
    // The cast succeeds because _initBattleController made this very type for the same _level; the
    // result is used without a check, so the two methods must keep choosing alike.
    auto net = std::dynamic_pointer_cast<BattleGuideNetController>(_battleNetController);
    auto view = std::make_shared<BattleGuideView>(battleMC);
    net->battleView(view);
    view->netController(net);
    BattleGuideController::o()->initialize(view, net);
    _view = view;
    // Started last, once table and controller know each other and _view holds the table, so the
    // first guide step finds everything connected.
    BattleGuideController::o()->start();
    return;
  }
  if (_level == 2) {
    auto net = std::dynamic_pointer_cast<BattleGuideNetController2>(_battleNetController);
    auto view = std::make_shared<BattleGuideView2>(battleMC);
    net->battleView(view);
    view->netController2(net);
    BattleGuideController2::o()->initialize(view, net);
    _view = view;
    BattleGuideController2::o()->start();
    return;
  }
  // Other levels get a plain table with no guide, matching the plain controller chosen earlier.
  _view = std::make_shared<BattleView>(battleMC);
}

void CModuleBattleGuideReady::_exitLoadingModule() { CEngine::exitModule("CModuleBattleGuideLoading"); }

void CModuleBattleGuideReady::_disposeGuideController() {
  // Both shared controllers are disposed whatever the level, so neither keeps hold of a table from
  // this battle.
  BattleGuideController::o()->dispose();
  BattleGuideController2::o()->dispose();
}

void CModuleBattleGuideReady::abandon(const std::string& why) {
  CToolLog::o()->warn("CModuleBattleGuideReady: " + why + "; the tutorial battle ends");
  // Leaves through the outer module rather than this one, because its onExit also takes down the
  // loading and ready modules and its exit runs the caller's callback.
  CEngine::exitModule("CModuleBattleGuide");
}
