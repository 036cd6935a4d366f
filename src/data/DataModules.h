// The data subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "data/CDataEventLog.h"
#include "data/CDataPublicConfig.h"
#include "data/CSystemSetting.h"
#include "kernel/CModuleBase.h"

class CDataUserInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserInfo, CDataModuleBase, "kestrove.data")
 public:
  CDataUserInfo() : CDataModuleBase("CDataUserInfo") {}
};

class CDataDeck : public CDataModuleBase {
  KESTROVE_CLASS(CDataDeck, CDataModuleBase, "kestrove.data")
 public:
  CDataDeck() : CDataModuleBase("CDataDeck") {}
};

class CDataCards : public CDataModuleBase {
  KESTROVE_CLASS(CDataCards, CDataModuleBase, "kestrove.data")
 public:
  CDataCards() : CDataModuleBase("CDataCards") {}
};

class CHeroCard : public CDataModuleBase {
  KESTROVE_CLASS(CHeroCard, CDataModuleBase, "kestrove.data")
 public:
  CHeroCard() : CDataModuleBase("CHeroCard") {}
};

class CDataStoryProgress : public CDataModuleBase {
  KESTROVE_CLASS(CDataStoryProgress, CDataModuleBase, "kestrove.data")
 public:
  CDataStoryProgress() : CDataModuleBase("CDataStoryProgress") {}
};

class CDataCardStatistics : public CDataModuleBase {
  KESTROVE_CLASS(CDataCardStatistics, CDataModuleBase, "kestrove.data")
 public:
  CDataCardStatistics() : CDataModuleBase("CDataCardStatistics") {}
};

class CDataStory : public CDataModuleBase {
  KESTROVE_CLASS(CDataStory, CDataModuleBase, "kestrove.data")
 public:
  CDataStory() : CDataModuleBase("CDataStory") {}
};

class CDataLadderMyScore : public CDataModuleBase {
  KESTROVE_CLASS(CDataLadderMyScore, CDataModuleBase, "kestrove.data")
 public:
  CDataLadderMyScore() : CDataModuleBase("CDataLadderMyScore") {}
};

class CDataBoard : public CDataModuleBase {
  KESTROVE_CLASS(CDataBoard, CDataModuleBase, "kestrove.data")
 public:
  CDataBoard() : CDataModuleBase("CDataBoard") {}
};

class CDataDigInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataDigInfo, CDataModuleBase, "kestrove.data")
 public:
  CDataDigInfo() : CDataModuleBase("CDataDigInfo") {}
};

class CDataWorldCup : public CDataModuleBase {
  KESTROVE_CLASS(CDataWorldCup, CDataModuleBase, "kestrove.data")
 public:
  CDataWorldCup() : CDataModuleBase("CDataWorldCup") {}
};

class CDataUserVipInfo : public CDataModuleBase {
  KESTROVE_CLASS(CDataUserVipInfo, CDataModuleBase, "kestrove.data")
 public:
  CDataUserVipInfo() : CDataModuleBase("CDataUserVipInfo") {}
};

class CDataLoginLevel : public CDataModuleBase {
  KESTROVE_CLASS(CDataLoginLevel, CDataModuleBase, "kestrove.data")
 public:
  CDataLoginLevel() : CDataModuleBase("CDataLoginLevel") {}
};
