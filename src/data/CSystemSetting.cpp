/*
 * Keeps the player's settings, taken from the local store or, when nothing is stored, built from
 * defaults. Callers get a copy from getData, change it and hand it back to setData, which
 * replaces, saves and announces the whole record.
 */
#include "data/CSystemSetting.h"

#include "assets/JsonManager.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolClone.h"

namespace {
// Missing, null, false, 0, NaN or "".
bool emptyValue(const rt::Value& v) { return !v.truthy(); }
}  // namespace

void CSystemSetting::onInit(const rt::Value& params) {
  CDataModuleBase::onInit(params);
  rt::Value stored = loadData(KEY);
  if (!stored.isNullish()) {
    // A stored record is taken whole, without filling in defaults, so a member it lacks stays
    // missing.
    _settingData = stored;
    return;
  }
  rt::Value dic = JsonManager::o()->getJson("xdataDic", true);
  rt::Value anim = dic.isObject() ? dic.get("battle_anim_open") : rt::Value();
  rt::Value speed = dic.isObject() ? dic.get("battleSpeed") : rt::Value();
  // A missing or 0 battleSpeed in the table becomes 1, while a missing battle_anim_open turns the
  // animation off.
  _settingData = rt::Value::object({{"sound", true},
                                    {"music", true},
                                    {"animation", anim.truthy()},
                                    {"battleSpeed", emptyValue(speed) ? rt::Value(1) : speed},
                                    {"isFirstHelp", true}});
}

rt::Value CSystemSetting::getData(const rt::Value&) { return CToolClone::clone(_settingData); }

void CSystemSetting::setData(const rt::Value& data, const rt::Value&) {
  _settingData = data;
  saveData(_settingData, KEY, false);
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataSystemSetting, false, data);
}

void CSystemSetting::onDestroy(const rt::Value& params) {
  _settingData = nullptr;
  CDataModuleBase::onDestroy(params);
}
