// The battle table's GPU side, for now a stand-in: the still background of the battle
// (BattleParams.params.bgImageName) under everything. It obeys "KBattleHideStarlingLayer".
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "ui/VUXNode.h"

class BattleView;
class VUXImageLoader;

class BattleStarlingView : public VUXLayer {
  KESTROVE_CLASS(BattleStarlingView, VUXLayer, "vuxt.game.ui.battle.starling")
 public:
  BattleStarlingView();
  ~BattleStarlingView() override;
  std::shared_ptr<BattleView> battleView() const { return _battleView.lock(); }
  void battleView(const std::shared_ptr<BattleView>& v) { _battleView = v; }
  // The picture asked for ("" when none).
  const std::string& bgImageName() const { return _bgImageName; }
  void detach();
  void dispose() override;

 protected:
  void onHide(gpu::Event&) { setVisible(false); }

  std::weak_ptr<BattleView> _battleView;
  std::shared_ptr<VUXImageLoader> _bg;
  std::string _bgImageName;
  bool _listening = false;
  gpu::EventListener _onHide = gpu::EventListener::bind(this, &BattleStarlingView::onHide);
};
