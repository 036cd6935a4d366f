/*
 * Turns one skill's table row and the hero's levels into the state of a tree clip, and carries a
 * level-up from the tap to the stored card. refreshState must run before the other steps: it loads
 * the row, works out level, cost and locks, and adds the click listener. A confirmed level-up does
 * not touch the node's own fields; it changes the shared card and the spent counter and announces
 * both, and the new level reaches the node through its next refreshState.
 */
#include "hero/HeroCardSkillTreeNode.h"

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "common/MessageBox.h"
#include "data/CAccountInfo.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/HeroCardDataManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "hero/CardHeroSkillDialogs.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "kernel/NetWorkCheckUtil.h"

namespace {

// The level of a skill in the tree (0 for a skill without a place).
int levelOf(const rt::Value& levelAry, int32_t skillId) {
  // A skill that has no position, or one beyond the end of the array, reads as level 0, so as a
  // prerequisite it counts as not met.
  const int32_t index = HeroCardDataManager::getIndexBySkillIdInSkillTree(skillId);
  if (index < 0 || !levelAry.isArray() || static_cast<size_t>(index) >= levelAry.size()) return 0;
  return levelAry[index].toInt();
}

}  // namespace

HeroCardSkillTreeNode::HeroCardSkillTreeNode(std::shared_ptr<fl::MovieClip> parent, int32_t skillId)
    : _parentMC(std::move(parent)), _skillId(skillId) {
  _contentMC = _parentMC ? _parentMC->getChild<fl::MovieClip>("skill" + std::to_string(_skillId)) : nullptr;
  mySkillName = HeroCardDataManager::_getSkillNameById(static_cast<uint32_t>(_skillId));
  // The node stays usable without its clip: id and name are set, and the later methods test the
  // clip before they touch it.
  if (!_contentMC) {
    CToolLog::o()->error("HeroCardSkillTreeNode: no clip skill" + std::to_string(_skillId));
    return;
  }
  if (auto name = _contentMC->getChild<fl::TextField>("_SkillNameTF")) CFontUtils::setEmbeddedFonts(name, rt::Value(mySkillName));
  _starLevelMC = _contentMC->getChild<fl::MovieClip>("_StarLvMC");
  // Holds the star clip still until refreshState picks the frame for the level.
  if (_starLevelMC) _starLevelMC->stop();
}

HeroCardSkillTreeNode::~HeroCardSkillTreeNode() {
  // Despite its name, _isFirstRefresh is true once a refresh has run, which is when the listener
  // has been added.
  if (_contentMC && _isFirstRefresh) _contentMC->removeEventListener(fl::MouseEvent::CLICK, _onClick);
}

// Builds the column names from the level: level 3 reads "skilllevel3value_1" and
// "skilllevel3value_2". The row must have been loaded by refreshState.
std::string HeroCardSkillTreeNode::effectAt(int level) const {
  const rt::Value& row = _skillUpgradeInfo;
  const std::string prefix = "skilllevel" + std::to_string(level);
  return CardDataManager::getSkillInfo(row["skilltype"].toInt(), row["skillcond_1"].toInt(), row["skillcond_2"].toInt(),
                                       row[prefix + "value_1"].toInt(), rt::Value(row[prefix + "value_2"].toInt()))["detail"]
      .toString();
}

void HeroCardSkillTreeNode::refreshState(const rt::Value& levelAry, const rt::Value& aidAry) {
  // The row is looked up once and kept; a lookup that gave nothing is tried again at the next
  // refresh.
  if (_skillUpgradeInfo.isNullish()) _skillUpgradeInfo = HeroCardDataManager::getSkillUpgradeInfoByID(static_cast<uint32_t>(_skillId));
  const rt::Value& row = _skillUpgradeInfo;
  myMaxLevel = row["maxlevel"].toInt();
  myLevel = levelOf(levelAry, _skillId);
  _isMaxLevel = myLevel >= myMaxLevel;
  // The cost belongs to the next level: at level 2 of 5 it comes from "level3exp". At the maximum
  // the field keeps its former value, which a tap does not use because it then opens the
  // information dialog.
  if (myLevel < myMaxLevel) myLvUpNeedExp = row["level" + std::to_string(myLevel + 1) + "exp"].toInt();
  // An unlearned skill shows what level 1 would give, as level 0 has no effect of its own.
  mySkillEffectStr = effectAt(myLevel >= 1 ? myLevel : myLevel + 1);
  if (_starLevelMC) {
    const bool max = _skillId == 15 || _skillId == 25 || _skillId == 35;
    // The label joins maximum and level without a separator: maximum 5 at level 2 gives "lv52",
    // and skill 15 with maximum 1 at level 0 gives "lvMAX10".
    _starLevelMC->gotoAndStop(rt::Value((max ? "lvMAX" : "lv") + std::to_string(myMaxLevel) + std::to_string(myLevel)));
  }
  // The lock is worked out afresh on each refresh, so a condition met since the last one frees the
  // skill.
  _isLock = false;
  _needAid = row["achievementid"].toInt();
  _isNeedAidMeet = true;
  // Achievement 0 is a real condition; only a negative id means that none is needed. For the
  // prerequisite skills below, an id under 1 means none.
  if (_needAid >= 0) {
    bool held = false;
    if (aidAry.isArray())
      for (const auto& aid : aidAry.items()) held = held || aid.toNumber() == _needAid;
    if (!held) {
      _isLock = true;
      _isNeedAidMeet = false;
    }
  }
  _needSkill1 = row["needskillid1"].toInt();
  _isNeedSkill1Meet = !(_needSkill1 >= 1 && levelOf(levelAry, _needSkill1) < 1);
  _needSkill2 = row["needskillid2"].toInt();
  _isNeedSkill2Meet = !(_needSkill2 >= 1 && levelOf(levelAry, _needSkill2) < 1);
  if (!_isNeedSkill1Meet || !_isNeedSkill2Meet) _isLock = true;
  changeImgGray(_contentMC, _isLock);
  // Added once, or each refresh would add another listener and one tap would act several times. It
  // cannot move to the constructor, where weak_from_this is still empty.
  if (!_isFirstRefresh && _contentMC) {
    std::weak_ptr<HeroCardSkillTreeNode> me = weak_from_this();
    _onClick = rt::EventListener([me](rt::Event&) {
      if (auto self = me.lock()) self->onThisClick();
    });
    _contentMC->addEventListener(fl::MouseEvent::CLICK, _onClick);
  }
  _isFirstRefresh = true;
}

void HeroCardSkillTreeNode::changeImgGray(const std::shared_ptr<fl::DisplayObject>& target, bool gray) {
  // An empty filter list takes the grey off again.
  if (target) target->setFilters(gray ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
}

void HeroCardSkillTreeNode::onThisClick() {
  if (_isLock || _isMaxLevel)
    showInfo();
  else
    questionLvUp();
}

void HeroCardSkillTreeNode::showInfo() {
  CardHeroShowSkillInfo::show(rt::Value::object({{"name", mySkillName},
                                                 {"effect", mySkillEffectStr},
                                                 {"curLv", myLevel},
                                                 {"maxLv", myMaxLevel},
                                                 {"isLock", _isLock},
                                                 {"isMax", _isMaxLevel},
                                                 {"needAid", _needAid},
                                                 {"needSkill1", _needSkill1},
                                                 {"needSkill2", _needSkill2},
                                                 {"isNeedAidMeet", _isNeedAidMeet},
                                                 {"isNeedSkill1Meet", _isNeedSkill1Meet},
                                                 {"isNeedSkill2Meet", _isNeedSkill2Meet}}));
}

void HeroCardSkillTreeNode::questionLvUp() {
  // Below level 1 mySkillEffectStr already holds the text of level 1, which would appear as both
  // the current and the next effect.
  const std::string current = myLevel < 1 ? heroedit::lang("NONE_TEXT") : mySkillEffectStr;
  // The dialog can outlive the node when the tree is closed; confirming then does nothing.
  std::weak_ptr<HeroCardSkillTreeNode> me = weak_from_this();
  CardHeroQuestionLvUp::show(rt::Value::object({{"name", mySkillName},
                                                {"curEffect", current},
                                                {"nextEffect", effectAt(myLevel + 1)},
                                                {"curLv", myLevel},
                                                {"maxLv", myMaxLevel},
                                                {"needExp", myLvUpNeedExp}}),
                             [me] {
                               if (auto self = me.lock()) self->onConfirmLvUp();
                             });
}

void HeroCardSkillTreeNode::onConfirmLvUp() {
  CAccountInfo account;
  account.initWithData(CEngine::getData("CDataUserInfo"));
  // Subtracting as doubles keeps the result signed, so counters above the account's exp give a
  // negative pool that fails the test for a positive cost. With exp 1000, 300 and 500 spent, the
  // pool is 200 and a cost of 250 is refused.
  const int pool = rt::toInt32(account.exp() - static_cast<double>(CHeroCard::attriCostExp) -
                               static_cast<double>(CHeroCard::skillCostExp));
  if (pool < myLvUpNeedExp) {
    MessageBox::popWithData(rt::Value(heroedit::lang("HEROCARD_MSG_NOT_ENOUGH_EXP")));
    return;
  }
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<HeroCardSkillTreeNode> me = weak_from_this();
  // The reply handler works on these copies and not on the node, so a level-up is still recorded
  // if the node is gone by then. They also fix the level and cost as they stood when the request
  // was sent.
  const int32_t id = _skillId;
  const int level = myLevel;
  const int cost = myLvUpNeedExp;
  CRemoteCall::o()->request(ROUTE, rt::Value::object({{"skillId", id}}), CRemoteCall::Action([id, level, cost](const rt::Value& reply) {
                              // Comes before every test of the reply, so the loading module is
                              // left on failure as well.
                              CEngine::exitModule("CModuleNetworkLoading");
                              // A true result here means that the request failed.
                              if (NetWorkCheckUtil::checkObjectData(reply)) {
                                CToolLog::o()->warn(std::string("HeroCardSkillTreeNode: ") + ROUTE +
                                                    " failed: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value(heroedit::lang("CARD_UPGRADE_ERR")));
                                return;
                              }
                              if (!heroedit::isOk(reply)) {
                                CToolLog::o()->warn(std::string("HeroCardSkillTreeNode: ") + ROUTE +
                                                    " was refused: " + rt::JSON::stringify(reply));
                                MessageBox::popWithData(rt::Value("fail!"));
                                return;
                              }
                              auto card = CEngine::getData("CHeroCard").as<Card>();
                              const rt::Value tree = card ? card->get("skillTree") : rt::Value();
                              const int32_t index = HeroCardDataManager::getIndexBySkillIdInSkillTree(id);
                              // A missing card also ends here, since its tree is then null, so
                              // card is not null below.
                              if (!tree.isArray() || index < 0) {
                                CToolLog::o()->warn("HeroCardSkillTreeNode: no tree place for skill " + std::to_string(id));
                                return;
                              }
                              tree.setAt(static_cast<size_t>(index), level + 1);
                              // The counter must grow before KCostExpUpdate goes out, because the
                              // screen's handler computes the pool from it at that moment.
                              CHeroCard::skillCostExp += static_cast<uint32_t>(cost);
                              CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(card)), true);
                              CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KCostExpUpdate, false);
                            }));
  (void)me;
}
