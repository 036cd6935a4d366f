// The rule panel over a running battle: six tabs, each showing one rule picture ("battle_rule_" + n +
// ".png"), and a close button that leaves "CModuleBattleRule". Only the chosen tab shows its state
// pictures; the others show the panel art beneath (their hit areas stay). Children missing from the
// panel clip are logged and left out.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class VFlashImageLoader;

class BattleRuleView : public VFlashLayer {
  KESTROVE_CLASS(BattleRuleView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  static constexpr int kButtonNum = 6;
  explicit BattleRuleView(std::shared_ptr<fl::MovieClip> content);

  virtual void setChooseIndex(int page);
  virtual void refreshWithParams(const rt::Value& params);
  int chooseIndex() const { return _chooseIndex; }
  const std::shared_ptr<VFlashImageLoader>& ruleImage() const { return _ruleImage; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickTab(rt::Event& e);
  virtual void _onClickClose(rt::Event& e);

  std::shared_ptr<fl::MovieClip> _content;
  std::shared_ptr<VFlashImageLoader> _ruleImage;
  int _chooseIndex = 0;
  rt::EventListener _tabListener = rt::EventListener::bind(this, &BattleRuleView::_onClickTab);
  rt::EventListener _closeListener = rt::EventListener::bind(this, &BattleRuleView::_onClickClose);
};
