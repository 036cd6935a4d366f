// The story subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "startup/FeatureServices.h"
#include "story/CModuleComic.h"
#include "story/CModuleHardChoose.h"
#include "story/CModulePrelude.h"
#include "story/CModuleWorldMap.h"
#include "story/CModuleWorldMapChapter.h"

// The dialogue cut-scene, not built yet: each entry is recorded as {dramaID}, and its callback runs
// once, drama.standInMs (1000 by default) of loop time later.
class CModuleDrama : public CModuleBase {
  KESTROVE_CLASS(CModuleDrama, CModuleBase, "kestrove.story")
 public:
  CModuleDrama() : CModuleBase("CModuleDRAMA") {}
  const std::vector<rt::Value>& entries() const { return _entries; }
  static double standInMs();

 protected:
  void onEnter(const rt::Value& params) override;

 private:
  std::vector<rt::Value> _entries;
  std::vector<rt::TimerHandle> _timers;
};

class CModuleFirstGuide : public CModuleBase {
  KESTROVE_CLASS(CModuleFirstGuide, CModuleBase, "kestrove.story")
 public:
  CModuleFirstGuide() : CModuleBase("CModuleFirstGuide") {}
};

class CModuleBoss : public CModuleBase {
  KESTROVE_CLASS(CModuleBoss, CModuleBase, "kestrove.story")
 public:
  CModuleBoss() : CModuleBase("CModuleBoss") {}
};

class CModuleWorldBossRank : public CModuleBase {
  KESTROVE_CLASS(CModuleWorldBossRank, CModuleBase, "kestrove.story")
 public:
  CModuleWorldBossRank() : CModuleBase("CModuleWorldBossRank") {}
};
