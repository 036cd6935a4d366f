// The battle's root module: every battle starts by entering "CModuleBattle" with its entry object and
// ends by exiting it. Entry publishes the object as BattleParams.params (the caller's own object), picks
// the background, reports a level start (loose Single or GuideLevel), stops the music, closes a result
// screen still open, opens the duel module and the duel loading. Exit, only while entered, restarts the
// normal music when asked, clears the parameters and closes loading, table (with the same exit object)
// and duel module.
//
// The "battlebg" rows are cached by bgid on the first entry with a truthy bgid, never rebuilt. An empty
// table gives "battleground_1_0.atf" and no movie background (logged).
#pragma once

#include "flow/BattleModuleBase.h"

class CModuleBattle : public BattleModuleBase {
  KESTROVE_CLASS(CModuleBattle, CModuleBase, "kestrove.battle")
 public:
  static constexpr const char* DEFAULT_BG = "battleground_1_0.atf";
  CModuleBattle();
  void enter(const rt::Value& params = nullptr) override { BattleModuleBase::enter(params); }
  const rt::Value& bgDic() const { return _bgDic; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _setBattleBg(const rt::Value& params);

  rt::Value _bgDic = nullptr;
};
