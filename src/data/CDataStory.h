// Story mode's data: the stage table "story" (CDataStory, rows keyed by their id chapter_level_difficulty)
// and the player's progress rows grouped per chapter (CDataStoryProgress).
#pragma once

#include <string>

#include "kernel/CModuleBase.h"

// Built from a copy of "story" on every init; the rows stay readable after the module was left. getConfig
// (and so getBgid and getBarrierCond) raises "找不到关卡配置:" + id for a stage without a row.
class CDataStory : public CDataModuleBase {
  KESTROVE_CLASS(CDataStory, CDataModuleBase, "kestrove.data")
 public:
  CDataStory() : CDataModuleBase("CDataStory") {}

  // The rows, in table order.
  rt::Value getData(const rt::Value& = nullptr) override { return _storyConfigArr; }
  void setData(const rt::Value&, const rt::Value& = nullptr) override {}

  rt::Value getConfig(const std::string& id) const;
  // The row's boss flag (1, loosely); false, logged, for a stage without a row.
  bool isBossLevel(const std::string& id) const;
  std::string getBgid(int chapter, int level, int diffculty) const;
  // The clear condition's text from the text table, "" for the type -1.
  std::string getBarrierCond(int chapter, int level, int diffculty) const;
  // Ids containing chapter + "_0_" anywhere (so 11_0_1 counts for chapter 1).
  int getNumOfTowerLevel(int chaptId) const;
  // ceil((ids matching ^chapter_\d{1,2}_\d$ - tower levels) / 3).
  int getNumOfChaptLevel(int chaptId) const;
  // The chapter's name for 1 to 8, null otherwise.
  rt::Value getChapterName(int chapterId) const;
  bool isChapterValid(int chapterId) const { return chapterId >= 1 && chapterId <= 8; }

  void initConfig();

 protected:
  void onInit(const rt::Value& params) override;

 private:
  rt::Value _storyConfigArr = rt::Value::array();
  rt::Value _storyConfigObj = rt::Value::object();
};

// setData takes the server's progress rows (an array; anything else is logged and the rows stay) and
// regroups them: runs of consecutive rows of the same mapStageId (compared loosely). getData answers the
// groups. No event.
class CDataStoryProgress : public CDataModuleBase {
  KESTROVE_CLASS(CDataStoryProgress, CDataModuleBase, "kestrove.data")
 public:
  CDataStoryProgress() : CDataModuleBase("CDataStoryProgress") {}

  rt::Value getData(const rt::Value& = nullptr) override { return _progressFormatData; }
  void setData(const rt::Value& data, const rt::Value& params = nullptr) override;
  // Replaces every row of the same stage (stageLevelId and mapStageId, loosely), or appends the row.
  void updateProgress(const rt::Value& oneNewProgress);
  rt::Value progressOrgData() const { return _progressOrgData; }

 protected:
  void onInit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void formatProgressData();

  rt::Value _progressOrgData = nullptr;
  rt::Value _progressFormatData = nullptr;
};
