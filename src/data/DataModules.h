// The data subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CDataUserInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserInfo, CDataModuleBase, "kestrove.data.CDataUserInfo")
 public:
  CDataUserInfo() : CDataModuleBase("CDataUserInfo") {}
};

class CDataDeck : public CDataModuleBase {
  KESTROVE_CLASS(CDataDeck, CDataModuleBase, "kestrove.data.CDataDeck")
 public:
  CDataDeck() : CDataModuleBase("CDataDeck") {}
};

class CDataCards : public CDataModuleBase {
  KESTROVE_CLASS(CDataCards, CDataModuleBase, "kestrove.data.CDataCards")
 public:
  CDataCards() : CDataModuleBase("CDataCards") {}
};

class CHeroCard : public CDataModuleBase {
  KESTROVE_CLASS(CHeroCard, CDataModuleBase, "kestrove.data.CHeroCard")
 public:
  CHeroCard() : CDataModuleBase("CHeroCard") {}
};

class CDataStoryProgress : public CDataModuleBase {
  KESTROVE_CLASS(CDataStoryProgress, CDataModuleBase, "kestrove.data.CDataStoryProgress")
 public:
  CDataStoryProgress() : CDataModuleBase("CDataStoryProgress") {}
};

class CDataCardStatistics : public CDataModuleBase {
  KESTROVE_CLASS(CDataCardStatistics, CDataModuleBase, "kestrove.data.CDataCardStatistics")
 public:
  CDataCardStatistics() : CDataModuleBase("CDataCardStatistics") {}
};

class CDataStory : public CDataModuleBase {
  KESTROVE_CLASS(CDataStory, CDataModuleBase, "kestrove.data.CDataStory")
 public:
  CDataStory() : CDataModuleBase("CDataStory") {}
};

class CSystemSetting : public CDataModuleBase {
  KESTROVE_CLASS(CSystemSetting, CDataModuleBase, "kestrove.data.CSystemSetting")
 public:
  CSystemSetting() : CDataModuleBase("CSystemSetting") {}
};

class CDataLadderMyScore : public CDataModuleBase {
  KESTROVE_CLASS(CDataLadderMyScore, CDataModuleBase, "kestrove.data.CDataLadderMyScore")
 public:
  CDataLadderMyScore() : CDataModuleBase("CDataLadderMyScore") {}
};

class CDataBoard : public CDataModuleBase {
  KESTROVE_CLASS(CDataBoard, CDataModuleBase, "kestrove.data.CDataBoard")
 public:
  CDataBoard() : CDataModuleBase("CDataBoard") {}
};

class CDataPublicConfig : public CDataModuleBase {
  KESTROVE_CLASS(CDataPublicConfig, CDataModuleBase, "kestrove.data.CDataPublicConfig")
 public:
  CDataPublicConfig() : CDataModuleBase("CDataPublicConfig") {}
};

class CDataDigInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataDigInfo, CDataModuleBase, "kestrove.data.CDataDigInfo")
 public:
  CDataDigInfo() : CDataModuleBase("CDataDigInfo") {}
};

class CDataWorldCup : public CDataModuleBase {
  KESTROVE_CLASS(CDataWorldCup, CDataModuleBase, "kestrove.data.CDataWorldCup")
 public:
  CDataWorldCup() : CDataModuleBase("CDataWorldCup") {}
};

class CDataUserVipInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserVipInfo, CDataModuleBase, "kestrove.data.CDataUserVipInfo")
 public:
  CDataUserVipInfo() : CDataModuleBase("CDataUserVipInfo") {}
};

class CDataLoginLevel : public CDataModuleBase {
  KESTROVE_CLASS(CDataLoginLevel, CDataModuleBase, "kestrove.data.CDataLoginLevel")
 public:
  CDataLoginLevel() : CDataModuleBase("CDataLoginLevel") {}
};

class CDataEventLog : public CDataModuleBase {
  KESTROVE_CLASS(CDataEventLog, CDataModuleBase, "kestrove.data.CDataEventLog")
 public:
  CDataEventLog() : CDataModuleBase("CDataEventLog") {}
};
