// The hero's skill-tree module. Each entry clears its four flags and gathers the art
// ("card.hero.upgrade.view" of "card_hero_upgrade.swf"), the spent experience, the hero (unless the
// parameter hands one over as "heroCard") and the player's achievement ids, under the waiting overlay.
// A reply fails on a non-zero errcode, and a success without what the tree reads (both prices of
// "costExp", a "heroCard" record, an "achData" list): the player is told once (the server's errmsg,
// else the general failure text) and the module leaves. Late replies of a flag already set, and
// any of an earlier entry, are dropped. A fetched hero's card goes to
// "CHeroCard" unannounced. With all four in, the screen is built once in a pushed scene; leaving pops it.
#pragma once

#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CHeroCardInfo;
class CardHeroUpgradeView;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleHeroCardUpgrade : public CModuleBase {
  KESTROVE_CLASS(CModuleHeroCardUpgrade, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* NAME = "CModuleHeroCardUpgrade";
  static constexpr const char* LIBRARY = "card_hero_upgrade.swf";
  static constexpr const char* SYMBOL = "card.hero.upgrade.view";
  static constexpr const char* COST_EXP_ROUTE = "main.heroCardHandler.getCostExp";
  static constexpr const char* HERO_ROUTE = "main.heroCardHandler.getHeroCard";
  static constexpr const char* ACHIEVEMENT_ROUTE = "main.userAchievementHandler.getUserAchievementInfo2";
  CModuleHeroCardUpgrade() : CModuleBase(NAME) {}

  const std::shared_ptr<CardHeroUpgradeView>& view() const { return _view; }
  const std::shared_ptr<CHeroCardInfo>& heroInfo() const { return _heroInfo; }
  const rt::Value& aidArr() const { return _aidArr; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUI();
  void _onRemoteCall();
  void _checkAll();
  void _onCostExp(const rt::Value& reply);
  void _onHero(const rt::Value& reply);
  void _onAchievements(const rt::Value& reply);
  void _fail(const rt::Value& reply, const std::string& why);
  void _overlayDown();

  std::shared_ptr<CardHeroUpgradeView> _view;
  std::shared_ptr<VFlashLayerScene> _scene;
  std::shared_ptr<CHeroCardInfo> _heroInfo;
  std::shared_ptr<fl::MovieClip> _mc;
  bool _isNetworkLoaded = false, _uiLoaded = false, _isHeroDataLoaded = false, _isAchievementDataLoaded = false;
  rt::Value _aidArr = rt::Value::array();
  bool _overlayUp = false;
};
