// The cards subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built; the card-capacity check
// (CModuleCardCountsCheck.h), the deck editor (CModuleCardEdit.h), the deck overview (CModuleCardGroup.h)
// and the card library (CModuleCardLib.h) are built; the upgrade host is in
// upgrade/CModuleCardUpgraderStarling.h. The hero-card editor keeps the parameters of each entry.
#pragma once

#include <vector>

#include "cards/CModuleCardCountsCheck.h"
#include "cards/CModuleCardEdit.h"
#include "cards/CModuleCardGroup.h"
#include "cards/CModuleCardLib.h"
#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CModuleFragment : public CModuleBase {
  KESTROVE_CLASS(CModuleFragment, CModuleBase, "kestrove.cards")
 public:
  CModuleFragment() : CModuleBase("CModuleFragment") {}
};

class CModuleDecomposeStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleDecomposeStarling, CModuleBase, "kestrove.cards")
 public:
  CModuleDecomposeStarling() : CModuleBase("CModuleDecomposeStarling") {}
};

class CModuleHeroCardEdit : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardEdit, CModuleBase, "kestrove.cards")
 public:
  CModuleHeroCardEdit() : CModuleBase("CModuleHeroCardEdit") {}
  // The parameters of each entry, oldest first.
  const std::vector<rt::Value>& entries() const { return _entries; }

 protected:
  void onEnter(const rt::Value& params) override {
    CModuleBase::onEnter(params);
    _entries.push_back(params);
  }

 private:
  std::vector<rt::Value> _entries;
};

class CModuleHeroCardUpgrade : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardUpgrade, CModuleBase, "kestrove.cards")
 public:
  CModuleHeroCardUpgrade() : CModuleBase("CModuleHeroCardUpgrade") {}
};
