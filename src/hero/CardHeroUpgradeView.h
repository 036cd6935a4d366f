// The hero's skill-tree screen over the art "card.hero.upgrade.view": the spendable experience against
// the total (taken once), its bar, the diamonds, the shop and close buttons, and the tree
// (CardHeroUpgradeSkillView): one node per skill whose "skill" + id clip the art has, and a bar per
// branch (tree positions 0-4, 5-9, 10-14) 160 points per learned node. "KDataHeroCard" refreshes the
// tree, "KCostExpUpdate" the pool, "KDataUserInfo" the account copy and the diamonds only. No
// experience at all, or a pool below 0, draws an empty bar.
#pragma once

#include <map>
#include <memory>

#include "gpu/Event.h"
#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

class CAccountInfo;
class HeroCardSkillTreeNode;
namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class CardHeroUpgradeSkillView {
 public:
  explicit CardHeroUpgradeSkillView(std::shared_ptr<fl::MovieClip> mc, rt::Value aidArr = nullptr);
  ~CardHeroUpgradeSkillView();

  void initView();
  void refreshView();
  const std::map<int, std::shared_ptr<HeroCardSkillTreeNode>>& nodes() const { return _skillTree; }

 private:
  std::shared_ptr<fl::MovieClip> _contentMC;
  std::map<int, std::shared_ptr<HeroCardSkillTreeNode>> _skillTree;
  rt::Value _aidArr;
  std::shared_ptr<fl::MovieClip> _redbar, _bluebar, _purplebar;
};

class CardHeroUpgradeView : public VFlashLayer {
 public:
  static constexpr double BAR_WIDTH = 382;

  CardHeroUpgradeView(std::shared_ptr<fl::MovieClip> mc, rt::Value aidArr);
  ~CardHeroUpgradeView() override;

  void dispose() override;
  void _updateLabelExppool();

  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }
  const std::shared_ptr<CardHeroUpgradeSkillView>& skillView() const { return _skillView; }

 protected:
  void onInitialize() override;

 private:
  void _initView();
  void _refreshDiamonds();

  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<fl::InteractiveObject> _closeBtn, _buyBtn;
  std::shared_ptr<fl::TextField> _expPoolText, _allExpText, _diamondText;
  std::shared_ptr<fl::MovieClip> _expbar, _skillViewMC;
  std::shared_ptr<CardHeroUpgradeSkillView> _skillView;
  rt::Value _aidArr;
  std::shared_ptr<CAccountInfo> _playerInfo;
  int _allExpValue = 0;
  bool _disposed = false;
  rt::EventListener _onClose, _onBuy;
  gpu::EventListener _onHeroCard, _onCostExp, _onUserInfo;
};
