// The guided story stages' step controllers: one object per stage for the run (o()), bound to one
// table from initialize to dispose. initialize hears "KBattlePlayerStartChoose" (and, with soldiers,
// "KBattleSoliderNumChanged"); each handler acts only when there is a current round and it is the
// player's turn, and then hands the round number (and the new soldier count) to the table's script.
// start does nothing; dispose stops listening and leaves the table alone.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "kernel/CEventBus.h"
#include "kernel/GameSlot.h"
#include "tutorial/StoryGuideBaseView.h"
#include "views/BattleGuideLevels.h"

namespace newLevelGuide {

// View: a story table with onPlayerStartChoose(round) and, when Soldiers, onSoldierNumChanged(n, round).
template <class View, bool Soldiers = true>
class StoryLevelController : public IBattleGuideController {
 public:
  static std::shared_ptr<StoryLevelController> o() {
    return GameSlot::current().single<Holder>([] { return std::make_shared<Holder>(); }).get();
  }

  void initialize(const std::shared_ptr<BattleView>& view) override {
    dispose();
    _battleView = std::dynamic_pointer_cast<View>(view);
    auto bus = CEventBus::sharedBus();
    _onStart = gpu::EventListener([this](gpu::Event& e) { _onPlayerStartChoose(e); });
    bus->addEventListener("KBattlePlayerStartChoose", _onStart);
    if constexpr (Soldiers) {
      _onSoldiers = gpu::EventListener([this](gpu::Event& e) { _onSoldierNumChanged(e); });
      bus->addEventListener("KBattleSoliderNumChanged", _onSoldiers);
    }
  }
  void start() override {}
  void dispose() override {
    if (!_onStart) return;
    auto bus = CEventBus::sharedBus();
    bus->removeEventListener("KBattlePlayerStartChoose", _onStart);
    if (_onSoldiers) bus->removeEventListener("KBattleSoliderNumChanged", _onSoldiers);
    _onStart = nullptr;
    _onSoldiers = nullptr;
  }
  std::shared_ptr<View> battleView() const { return _battleView.lock(); }
  void battleView(const std::shared_ptr<View>& v) { _battleView = v; }

  void _onPlayerStartChoose(gpu::Event&) {
    auto view = battleView();
    int round = BattleGuideBaseView::myTurnRound();
    if (view && view->alive() && round) view->onPlayerStartChoose(round);
  }
  void _onSoldierNumChanged(gpu::Event& e) {
    if constexpr (Soldiers) {
      auto view = battleView();
      int round = BattleGuideBaseView::myTurnRound();
      if (view && view->alive() && round) view->onSoldierNumChanged(e.data().toInt(), round);
    }
  }

 private:
  struct Holder {
    std::shared_ptr<StoryLevelController> o = std::make_shared<StoryLevelController>();
    std::shared_ptr<StoryLevelController> get() const { return o; }
  };
  // The table lives for one battle; the controller holds it weakly.
  std::weak_ptr<View> _battleView;
  gpu::EventListener _onStart, _onSoldiers;
};

}  // namespace newLevelGuide
