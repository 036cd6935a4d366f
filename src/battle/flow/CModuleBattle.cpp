/*
 * Opens a battle and later takes it down by entering and exiting other modules through CEngine.
 * Entry publishes the parameter object in BattleParams first; the background choice then writes
 * bgImageName and animBgName into the published object, where the table's loading code reads them.
 * The duel data module is entered before the loading module, because the loading stage stores the
 * fetched duel under that module's name.
 */
#include "flow/CModuleBattle.h"

#include "assets/JsonManager.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "rt/System.h"
#include "anim/RoundAnimationController.h"
#include "views/SBattleGateEndSprite.h"

CModuleBattle::CModuleBattle() : BattleModuleBase("CModuleBattle") {
  installBattleViewSeams();
  installRoundPlayback();
}

void CModuleBattle::onEnter(const rt::Value& entryParams) {
  CModuleBase::onEnter(entryParams);
  // A missing or non-object argument becomes a new empty object, so the key reads below always
  // work on an object.
  rt::Value params = entryParams.truthy() && entryParams.isObject() ? entryParams : rt::Value::object();
  BattleParams::params(params);
  _setBattleBg(params);
  rt::Value type = params["battleType"];
  if (rt::Value::looseEquals(type, 1) || rt::Value::looseEquals(type, CBattleConsts::GuideLevel))
    UmengameManager::startLevel(rt::Value(params["level"].toString()));
  CSoundManager::getInstance()->stopMusic(true);
  CEngine::exitModule("CModuleBattleAccount");
  CEngine::enterDataModule("CDataModuleDuel");
  CEngine::enterModule("CModuleBattleLoading");
}

void CModuleBattle::_setBattleBg(const rt::Value& params) {
  rt::Value row;
  if (params["bgid"].truthy()) {
    if (_bgDic.isNullish()) {
      _bgDic = rt::Value::object();
      rt::Value rows = JsonManager::o()->getJson("battlebg", true);
      if (rows.isArray())
        for (const auto& r : rows.items())
          if (r.isObject()) _bgDic.set(r["bgid"].toString(), r);
    }
    row = _bgDic[params["bgid"].toString()];
  }
  std::string image, anim;
  // Reached without a row when bgid is absent or matches no cached row; a random row is then
  // drawn. With 4 rows, a draw of 0.6 gives 2.4, which is cut to index 2.
  if (!row.isObject()) {
    rt::Value rows = JsonManager::o()->getJson("battlebg", true);
    if (rows.isArray() && rows.size() > 0) row = rows[size_t(rt::random() * double(rows.size()))];
  }
  if (row.isObject()) {
    const char* key = CToolDate::isCurrentTimeAtNight() ? "night" : "day";
    // A row with bgid 3 whose "night" value is 1 gives "battleground_3_1.atf" at night.
    image = "battleground_" + row["bgid"].toString() + "_" + row[key].toString() + ".atf";
    anim = "B_bg_" + row["battle"].toString();
  } else {
    CToolLog::o()->warn(std::string("CModuleBattle: battlebg has no rows; the background is ") + DEFAULT_BG);
    image = DEFAULT_BG;
  }
  rt::Value target = BattleParams::params();
  if (target.isNullish()) {
    target = rt::Value::object();
    BattleParams::params(target);
  }
  target.set("bgImageName", image);
  if (!anim.empty()) target.set("animBgName", anim);
}

void CModuleBattle::onExit(const rt::Value& params) {
  if (!_isEnter) return;
  if (params.truthy() && params["changeToNormalMusic"].truthy()) CEngine::playBackgroundMusic(false);
  BattleParams::params(nullptr);
  CEngine::exitModule("CModuleBattleLoading");
  // The exit object is passed on because its notPop decides whether the table module pops the
  // scene itself.
  CEngine::exitModule("CModuleBattleReady", params);
  CEngine::exitDataModule("CDataModuleDuel");
  CModuleBase::onExit(params);
}
