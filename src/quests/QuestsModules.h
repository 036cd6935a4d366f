// The quests subsystem's modules and data modules, registered by name. Each one logs its lifecycle
// steps and does nothing else until its feature is built.
#pragma once

#include "kernel/CModuleBase.h"

class CModuleAchListener : public CModuleBase {
  KESTROVE_CLASS(CModuleAchListener, CModuleBase, "kestrove.quests")
 public:
  CModuleAchListener() : CModuleBase("CModuleAchListener") {}
};

class CModuleAchViewerStarling : public CModuleBase {
  KESTROVE_CLASS(CModuleAchViewerStarling, CModuleBase, "kestrove.quests")
 public:
  CModuleAchViewerStarling() : CModuleBase("CModuleAchViewerStarling") {}
};

class CModuleCheckin : public CModuleBase {
  KESTROVE_CLASS(CModuleCheckin, CModuleBase, "kestrove.quests")
 public:
  CModuleCheckin() : CModuleBase("CModuleCheckin") {}
};

class CModuleTask : public CModuleBase {
  KESTROVE_CLASS(CModuleTask, CModuleBase, "kestrove.quests")
 public:
  CModuleTask() : CModuleBase("CModuleTask") {}
  // Prepares the task data before login.
  void initData();
};

class CModuleActiveTask : public CModuleBase {
  KESTROVE_CLASS(CModuleActiveTask, CModuleBase, "kestrove.quests")
 public:
  CModuleActiveTask() : CModuleBase("CModuleActiveTask") {}
};

class CModuleBoard : public CModuleBase {
  KESTROVE_CLASS(CModuleBoard, CModuleBase, "kestrove.quests")
 public:
  CModuleBoard() : CModuleBase("CModuleBoard") {}
};

class CModuleEventCardSelect : public CModuleBase {
  KESTROVE_CLASS(CModuleEventCardSelect, CModuleBase, "kestrove.quests")
 public:
  CModuleEventCardSelect() : CModuleBase("CModuleEventCardSelect") {}
};

class CModuleSpecialEvent : public CModuleBase {
  KESTROVE_CLASS(CModuleSpecialEvent, CModuleBase, "kestrove.quests")
 public:
  CModuleSpecialEvent() : CModuleBase("CModuleSpecialEvent") {}
};

class CModuleSpecialEventNotify : public CModuleBase {
  KESTROVE_CLASS(CModuleSpecialEventNotify, CModuleBase, "kestrove.quests")
 public:
  CModuleSpecialEventNotify() : CModuleBase("CModuleSpecialEventNotify") {}
};

class CModuleSpecialEventAward : public CModuleBase {
  KESTROVE_CLASS(CModuleSpecialEventAward, CModuleBase, "kestrove.quests")
 public:
  CModuleSpecialEventAward() : CModuleBase("CModuleSpecialEventAward") {}
};
