// The story subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleWorldMap : public CModuleBase {
  KESTROVE_CLASS(CModuleWorldMap, CModuleBase, "kestrove.story.CModuleWorldMap")
 public:
  CModuleWorldMap() : CModuleBase("CModuleWorldMap") {}
};

class CModuleWorldMapChapter : public CModuleBase {
  KESTROVE_CLASS(CModuleWorldMapChapter, CModuleBase, "kestrove.story.CModuleWorldMapChapter")
 public:
  CModuleWorldMapChapter() : CModuleBase("CModuleWorldMapChapter") {}
};

class CModuleHardChoose : public CModuleBase {
  KESTROVE_CLASS(CModuleHardChoose, CModuleBase, "kestrove.story.CModuleHardChoose")
 public:
  CModuleHardChoose() : CModuleBase("CModuleDifficultChoose") {}
};

class CModulePrelude : public CModuleBase {
  KESTROVE_CLASS(CModulePrelude, CModuleBase, "kestrove.story.CModulePrelude")
 public:
  CModulePrelude() : CModuleBase("CModuleWorldPrelude") {}
};

class CDataPrelude : public CDataModuleBase {
  KESTROVE_CLASS(CDataPrelude, CDataModuleBase, "kestrove.story.CDataPrelude")
 public:
  CDataPrelude() : CDataModuleBase("CDataPrelude") {}
};

class CModuleDrama : public CModuleBase {
  KESTROVE_CLASS(CModuleDrama, CModuleBase, "kestrove.story.CModuleDrama")
 public:
  CModuleDrama() : CModuleBase("CModuleDRAMA") {}
};

class CModuleFirstGuide : public CModuleBase {
  KESTROVE_CLASS(CModuleFirstGuide, CModuleBase, "kestrove.story.CModuleFirstGuide")
 public:
  CModuleFirstGuide() : CModuleBase("CModuleFirstGuide") {}
};

class CModuleComic : public CModuleBase {
  KESTROVE_CLASS(CModuleComic, CModuleBase, "kestrove.story.CModuleComic")
 public:
  CModuleComic() : CModuleBase("CModuleComic") {}
};

class CModuleTower : public CModuleBase {
  KESTROVE_CLASS(CModuleTower, CModuleBase, "kestrove.story.CModuleTower")
 public:
  CModuleTower() : CModuleBase("CModuleTower") {}
};

class CModuleTowerReset : public CModuleBase {
  KESTROVE_CLASS(CModuleTowerReset, CModuleBase, "kestrove.story.CModuleTowerReset")
 public:
  CModuleTowerReset() : CModuleBase("CModuleTowerReset") {}
};

class CModuleGetCard : public CModuleBase {
  KESTROVE_CLASS(CModuleGetCard, CModuleBase, "kestrove.story.CModuleGetCard")
 public:
  CModuleGetCard() : CModuleBase("CModuleGetCard") {}
};

class CModuleDig : public CModuleBase {
  KESTROVE_CLASS(CModuleDig, CModuleBase, "kestrove.story.CModuleDig")
 public:
  CModuleDig() : CModuleBase("CModuleDig") {}
};

class CModuleBoss : public CModuleBase {
  KESTROVE_CLASS(CModuleBoss, CModuleBase, "kestrove.story.CModuleBoss")
 public:
  CModuleBoss() : CModuleBase("CModuleBoss") {}
};

class CModuleWorldBossRank : public CModuleBase {
  KESTROVE_CLASS(CModuleWorldBossRank, CModuleBase, "kestrove.story.CModuleWorldBossRank")
 public:
  CModuleWorldBossRank() : CModuleBase("CModuleWorldBossRank") {}
};
