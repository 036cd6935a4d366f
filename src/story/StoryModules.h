// The story subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include <vector>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "startup/FeatureServices.h"
#include "story/CModuleComic.h"
#include "story/CModuleHardChoose.h"
#include "story/CModuleWorldMap.h"
#include "story/CModuleWorldMapChapter.h"

// The prologue chapter. So far it keeps its entry parameters ({} when none); its callback is called
// when the prologue is left.
class CModulePrelude : public CModuleBase {
  KESTROVE_CLASS(CModulePrelude, CModuleBase, "kestrove.story")
 public:
  CModulePrelude() : CModuleBase("CModuleWorldPrelude") {}
  // Replaces the callback of the current entry parameters.
  void setCallback(const rt::Value& cb);
  const rt::Value& params() const { return _params; }

 protected:
  void onEnter(const rt::Value& params) override;

 private:
  rt::Value _params = rt::Value::object();
};

class CDataPrelude : public CDataModuleBase {
  KESTROVE_CLASS(CDataPrelude, CDataModuleBase, "kestrove.story")
 public:
  CDataPrelude() : CDataModuleBase("CDataPrelude") {}
};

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

// Not built yet: entries are recorded ({towerId}).
class CModuleTower : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleTower, CModuleBase, "kestrove.story")
 public:
  CModuleTower() : CModuleRecordingPlaceholder("CModuleTower") {}
};

class CModuleTowerReset : public CModuleBase {
  KESTROVE_CLASS(CModuleTowerReset, CModuleBase, "kestrove.story")
 public:
  CModuleTowerReset() : CModuleBase("CModuleTowerReset") {}
};

// The award-card draw, not built yet: entries are recorded (null, or {bgImageName}).
class CModuleGetCard : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleGetCard, CModuleBase, "kestrove.story")
 public:
  CModuleGetCard() : CModuleRecordingPlaceholder("CModuleGetCard") {}
};

// Not built yet: entries are recorded ({chapter}).
class CModuleDig : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CModuleDig, CModuleBase, "kestrove.story")
 public:
  CModuleDig() : CModuleRecordingPlaceholder("CModuleDig") {}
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
