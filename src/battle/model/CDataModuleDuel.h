// The data module "CDataModuleDuel": owns the current Duel from onInit (a fresh empty one) to onDestroy
// (null). setData takes a Duel as the current one (the object itself) or merges a server duel record into
// the current one, then announces it on the bus as "KDataDuel"; false, null and undefined do nothing.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "model/Duel.h"

class CDataModuleDuel : public CDataModuleBase {
  KESTROVE_CLASS(CDataModuleDuel, CDataModuleBase, "vuxt.game.data.battle")
 public:
  static constexpr const char* NAME = "CDataModuleDuel";
  static constexpr const char* KDataDuel = "KDataDuel";
  CDataModuleDuel() : CDataModuleBase(NAME) {}

  rt::Value getData(const rt::Value& params = nullptr) override;
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  std::shared_ptr<Duel> duel() const { return _duel; }
  void duel(std::shared_ptr<Duel> v) { _duel = std::move(v); }

  // The current duel through the engine (null when the module holds none).
  static std::shared_ptr<Duel> current();

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  std::shared_ptr<Duel> _duel;
};
