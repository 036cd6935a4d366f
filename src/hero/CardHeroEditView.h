// The hero-card editor screen over the art "card.hero.edit": the hero's face (its click opens the card
// detail without the upgrade entry), its star row, leadership and power as numbers and bar frames, race
// and skill, the player's diamonds and the spendable experience: the account's exp less both spent
// counters of "CHeroCard", kept signed so that a stale record shows 0 and an empty bar rather than a
// wrapped amount. Built by CModuleHeroCardEdit with its art, the account record, the hero record and the
// free resets left. "KDataHeroCard" redraws everything that depends on the hero card, "KDataUserInfo" the
// account copy and the diamonds. A first visit (guide "gcard_hero_upgrade" below step 1) locks everything
// but the skill-tree button until it is tapped. Star cut, power and leadership are in
// CardHeroAttributes.cpp, race and skill in CardHeroRaceSkill.cpp, the resets in
// CardHeroReset.cpp. Closing copies the hero into the owned card 1011 of
// "CDataCards" (announced) and leaves the module; disposing destroys the module.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CAccountInfo;
class CHeroCardInfo;
class Card;
class CardView;
namespace fl {
class Bitmap;
class DisplayObject;
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class CardHeroEditView : public VFlashLayer {
 public:
  static constexpr const char* GUIDE_NAME = "gcard_hero_upgrade";
  static constexpr double BAR_WIDTH = 382;
  static constexpr double SKILL_NAME_FIT_SIZE = 18;
  static constexpr const char* STAR_ROUTE = "main.heroCardHandler.subHeroCardMaxStar";
  static constexpr const char* POWER_ROUTE = "main.heroCardHandler.upgradeHeroCardPower";
  static constexpr const char* LEADERSHIP_ROUTE = "main.heroCardHandler.upgradeHeroCardLeaderShip";
  static constexpr const char* SKILL_TREE_ROUTE = "main.heroCardHandler.upgradeHeroCardSkillTree";
  static constexpr const char* GROUP_ROUTE = "main.heroCardHandler.updateHeroCardGroupId";
  static constexpr const char* SKILL_ROUTE = "main.heroCardHandler.updateHeroCardSkillData";
  static constexpr const char* FREE_RESET_ROUTE = "main.heroCardHandler.resetHeroCardVIP";
  static constexpr const char* RESET_ROUTE = "main.heroCardHandler.resetHeroCard";

  CardHeroEditView(std::shared_ptr<fl::MovieClip> mc, std::shared_ptr<CAccountInfo> playerInfo,
                   std::shared_ptr<CHeroCardInfo> heroCard, int freeResetTimes);
  ~CardHeroEditView() override;

  void dispose() override;

  void heroCardRefresh();
  void refreshPlayerView();
  void setCardStarLevel(int levelValue, int maxValue);
  void _updateLabelExppool();
  void closeHandler();
  // The spendable experience: the account's exp less both spent counters (signed; may be negative).
  static double spendableExp();

  // Tests and callers.
  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }
  const std::shared_ptr<CAccountInfo>& playerInfo() const { return _playerInfo; }
  const std::shared_ptr<CHeroCardInfo>& heroCard() const { return _heroCard; }
  int freeResetTimes() const { return _freeResetTimes; }
  const std::vector<std::shared_ptr<fl::Bitmap>>& stars() const { return _imageStarArr; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<fl::DisplayObject>& guideMC() const { return _guideMC; }
  const rt::Value& groupList() const { return _groupListContentArr; }
  const rt::Value& skillList() const { return _skillListContentArr; }
  // Which reset the reset button leads to now (true: the free one).
  bool resetIsFree() const { return _resetFree; }
  bool skillButtonWired() const { return _skillWired; }

  // Attribute upgrades: the question's confirmations and their experience checks (the spendable
  // experience as a 32-bit integer against the cost of the next step).
  void onConfirmUpgradeLevel();
  void onConfirmUpgradePower();
  void onConfirmUpgradeLeadership();
  bool _checkNextLevelExpIsEnough();
  bool _checkNextPowerExpIsEnough();
  bool _checkNextLeadshipExpIsEnough();

  // Resets: the confirmations of the free and the paid reset, and the hero rebuilt after either.
  void toResetCostDiamondFree();
  void toResetCostDiamond();
  void reInitHeroCard();

  // Race and skill lists.
  rt::Value _initGroupListContent() const;
  std::string _getRaceTextByGroupid(double id) const;
  void _setGroupListDefaultSelect(double id);
  // The race button (the race list once the race skill is open, else the question to open it), the
  // race skill's purchase, the skill button and the selector's choice of either list.
  void _onGroupNameBtnClick();
  void _onUnlockGruopSKill();
  void _onSkillNameBtnClick();
  void _onUserScrollListSelectHandler(const rt::Value& item);

 protected:
  void onInitialize() override;

 private:
  void _initView();
  std::shared_ptr<fl::InteractiveObject> button(const char* name);
  std::shared_ptr<fl::TextField> textField(const char* name);
  std::shared_ptr<fl::MovieClip> clip(const char* name);
  void listen(const std::shared_ptr<fl::InteractiveObject>& target, rt::EventListener listener);
  void unlisten(const std::shared_ptr<fl::InteractiveObject>& target);
  void _wireReset(bool free);
  void _refreshSkillList(const std::shared_ptr<Card>& card);
  void _refreshSkillButton();
  void _refreshGroupName(const std::shared_ptr<Card>& card);
  void _fitSkillName();
  void _checkGuide();
  void _onGuideDone();
  void _openCardShow();
  void _onFreeRestButtonClick();
  void _onResetExpBtnClick();
  void _onUpgradeLevelBtnClick();
  void _onUpgradeLeadershipBtnClick();
  void _onUpgradePowerBtnClick();
  static std::shared_ptr<Card> hero();
  enum class Attribute { Star, Power, Leadership };
  static double _attributeCost(Attribute which);
  static bool _atLimit(Attribute which);
  bool _expIsEnough(Attribute which);
  void _askAttribute(Attribute which);
  void _sendAttribute(Attribute which);
  void _onAttributeReply(Attribute which, const rt::Value& reply);
  void _onRaceReply(const rt::Value& item, double value, const rt::Value& reply);
  void _onSkillReply(const rt::Value& item, const rt::Value& reply);

  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<CAccountInfo> _playerInfo;
  std::shared_ptr<CHeroCardInfo> _heroCard;
  int _freeResetTimes = 0;
  std::shared_ptr<fl::InteractiveObject> _closeBtn, _buyBtn, _resetBtn, _editImageBtn, _upgradeBtn, _upgradeLevelBtn,
      _upgradeLeaderBtn, _upgradePowerBtn, _skillNameBtn, _groupNameBtn;
  std::shared_ptr<fl::TextField> _diamondText, _expPoolText, _allExpText, _leaderShipValueText, _powerValueText,
      _skillNameText, _GroupNameText, _groupSkillText, _awakenSkillText;
  std::shared_ptr<fl::MovieClip> _vipLogo, _expbar, _powerbarMC, _leaderbarMC;
  std::shared_ptr<fl::DisplayObject> _guideMC;
  std::shared_ptr<CardView> _cardView;
  std::vector<std::shared_ptr<fl::Bitmap>> _imageStarArr;
  rt::Value _groupListContentArr = rt::Value::array();
  rt::Value _skillListContentArr = rt::Value::array();
  bool _resetFree = false;
  bool _skillWired = false;
  bool _disposed = false;
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clicks;
  rt::EventListener _onCardClick;
  gpu::EventListener _onHeroCardDataChanged, _onRemoteUserAccountChanged;
};
