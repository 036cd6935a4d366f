// One skill of the hero's skill tree, over the clip "skill" + id of the tree's art (name "_SkillNameTF",
// optional star clip "_StarLvMC" sent to "lv"/"lvMAX" (skills 15, 25, 35) + maximum + level). Each
// refresh works out its level, cost, effect text and conditions (an achievement of id 0 or more held;
// prerequisite skills at level 1 or more) and greys the clip while locked. A tap shows the information
// dialog when locked or full, else asks to level up; the confirmation checks the spendable experience,
// sends the request and, on "ok", writes the new level into the "CHeroCard" card (announced), adds the
// cost to the spent counter and sends "KCostExpUpdate".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/Value.h"

namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl

class HeroCardSkillTreeNode : public std::enable_shared_from_this<HeroCardSkillTreeNode> {
 public:
  static constexpr const char* ROUTE = "main.heroCardHandler.upgradeHeroCardSkillTree";

  HeroCardSkillTreeNode(std::shared_ptr<fl::MovieClip> parent, int32_t skillId);
  ~HeroCardSkillTreeNode();

  void refreshState(const rt::Value& levelAry, const rt::Value& aidAry);
  void onThisClick();
  void showInfo();
  void questionLvUp();
  void onConfirmLvUp();
  static void changeImgGray(const std::shared_ptr<fl::DisplayObject>& target, bool gray = true);

  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }
  const std::shared_ptr<fl::MovieClip>& starLevelMC() const { return _starLevelMC; }
  int32_t skillId() const { return _skillId; }
  std::string mySkillName;
  int myLevel = 0;
  int myMaxLevel = 0;
  int myLvUpNeedExp = 0;
  std::string mySkillEffectStr;
  bool isLock() const { return _isLock; }
  bool isMaxLevel() const { return _isMaxLevel; }
  bool isNeedAidMeet() const { return _isNeedAidMeet; }
  bool isNeedSkill1Meet() const { return _isNeedSkill1Meet; }
  bool isNeedSkill2Meet() const { return _isNeedSkill2Meet; }

 private:
  std::string effectAt(int level) const;

  std::shared_ptr<fl::MovieClip> _contentMC, _parentMC, _starLevelMC;
  int32_t _skillId = 0;
  rt::Value _skillUpgradeInfo = nullptr;
  int _needAid = -1, _needSkill1 = 0, _needSkill2 = 0;
  bool _isNeedAidMeet = true, _isNeedSkill1Meet = true, _isNeedSkill2Meet = true;
  bool _isLock = false, _isMaxLevel = false, _isFirstRefresh = false;
  rt::EventListener _onClick;
};
