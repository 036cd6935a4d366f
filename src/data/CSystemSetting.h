// The player's system settings {sound, music, animation, battleSpeed, isFirstHelp}, kept in the local
// data store under "KDataSystemSetting". getData hands out a deep copy: a change counts only once it is
// handed back through setData, which saves the record and announces it on the bus as
// "KDataSystemSetting". With nothing stored, the defaults come from the tuning table "xdataDic" and stay
// in memory until the first setData.
#pragma once

#include "kernel/CModuleBase.h"

class CSystemSetting : public CDataModuleBase {
  KESTROVE_CLASS(CSystemSetting, CDataModuleBase, "kestrove.data")
 public:
  static constexpr const char* KEY = "KDataSystemSetting";
  CSystemSetting() : CDataModuleBase("CSystemSetting") {}

  rt::Value settingData() const { return _settingData; }
  void settingData(const rt::Value& v) { _settingData = v; }
  rt::Value getData(const rt::Value& params = nullptr) override;
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  rt::Value _settingData = nullptr;
};
