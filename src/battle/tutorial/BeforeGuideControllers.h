// The six prelude fights' step controllers, one object per level for the run (o). initialize binds the
// level's table (weakly: the table goes with its fight), puts the shared clip at 0, 0 and listens to
// "KBattlePlayerStartChoose" (level 2 also to "KBattleSoliderNumChanged"); start does nothing, the
// script being driven by those events; dispose stops listening and touches neither table nor clip.
//
// installPreludeGuides registers the six levels' table and controller, the prelude playback for every
// battle of type 7 and its end gate.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "views/BattleGuideLevels.h"

namespace beforeguide {

class BattleGuideBaseView;

// What the six share: the bound table and the bus subscriptions.
class LevelGuideController : public IBattleGuideController {
 public:
  void initialize(const std::shared_ptr<BattleView>& view) override;
  void start() override {}
  void dispose() override;
  std::shared_ptr<BattleView> battleView() const { return _battleView.lock(); }
  void battleView(const std::shared_ptr<BattleView>& view) { _battleView = view; }

 protected:
  virtual void _onPlayerStartChoose(gpu::Event&) {}
  virtual bool listensToSoldiers() const { return false; }
  virtual void _onSoldierNumChanged(gpu::Event&) {}

  std::weak_ptr<BattleView> _battleView;
  bool _listening = false;
  gpu::EventListener _startChoose = gpu::EventListener([this](gpu::Event& e) { _onPlayerStartChoose(e); });
  gpu::EventListener _soldierNum = gpu::EventListener([this](gpu::Event& e) { _onSoldierNumChanged(e); });
};

namespace level1 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
 protected:
  void _onPlayerStartChoose(gpu::Event&) override;
};
}  // namespace level1
namespace level2 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
 protected:
  void _onPlayerStartChoose(gpu::Event&) override;
  bool listensToSoldiers() const override { return true; }
  void _onSoldierNumChanged(gpu::Event& e) override;
};
}  // namespace level2
namespace level3 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
};
}  // namespace level3
namespace level4 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
 protected:
  void _onPlayerStartChoose(gpu::Event&) override;
};
}  // namespace level4
namespace level5 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
 protected:
  void _onPlayerStartChoose(gpu::Event&) override;
};
}  // namespace level5
namespace level6 {
class BattleGuideController : public LevelGuideController {
 public:
  static std::shared_ptr<BattleGuideController> o();
 protected:
  void _onPlayerStartChoose(gpu::Event&) override;
};
}  // namespace level6

void installPreludeGuides();

}  // namespace beforeguide
