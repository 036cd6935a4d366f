#include "model/BattleSeams.h"

#include "data/DataManagers.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"
#include "ui/VUXDirector.h"
#include "ui/common/MessageBox.h"

namespace {
// The step player is held weakly, so the slot never prolongs its life and o() answers null once
// its owners and its timer have let go.
struct SeamsSlot {
  BattleSeams seams;
  std::weak_ptr<SkillAnimationController> lastSkill;
  bool gateUp = false, startWaiting = false;
};

std::shared_ptr<VUXLayer> defaultEndGateLayer() {
  VUXDirector* director = VUXDirector::o();
  auto running = director->runningScene();
  // A combined scene whose GPU part is still null falls through to the later choices instead of
  // ending the search.
  if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(running)) {
    if (both->starlingScene) return both->starlingScene->aboveLayer();
  }
  if (auto gpuScene = std::dynamic_pointer_cast<VUXLayerScene>(running)) return gpuScene->aboveLayer();
  if (auto current = director->currentStarlingScene()) return current->aboveLayer();
  return nullptr;
}

SeamsSlot& slot() {
  return GameSlot::current().single<SeamsSlot>([] {
    auto s = std::make_shared<SeamsSlot>();
    s->seams = BattleSeams::defaults();
    return s;
  });
}
}  // namespace

BattleSeams BattleSeams::defaults() {
  BattleSeams f;
  f.skillAnimation = [](IBattleTable* table) { return std::make_shared<SkillAnimationController>(table); };
  f.battleAnimation = [](IBattleTable* table) { return std::make_shared<BattleAnimationController>(table); };
  f.oppoCardDialog = [] { return std::make_shared<SBattleOppoCardDialog>(); };
  f.endGate = [](bool guide, std::function<void()> onClose) -> std::shared_ptr<SBattleGateEndView> {
    if (guide) return std::make_shared<GuideGateEndView>(std::move(onClose));
    return std::make_shared<SBattleGateEndView>(std::move(onClose));
  };
  f.endGateLayer = defaultEndGateLayer;
  f.message = [](const std::string& text) { MessageBox::popWithData(rt::Value(text)); };
  f.increaseCardUsedTimes = [](const rt::Value& ids) { CardStatsitcManager::IncreseCardUsedTimes(ids); };
  return f;
}

BattleSeams& BattleSeams::o() { return slot().seams; }

void SkillAnimationController::start() {
  slot().lastSkill = std::static_pointer_cast<SkillAnimationController>(shared_from_this());
  auto self = std::static_pointer_cast<SkillAnimationController>(shared_from_this());
  // The captured pointer keeps the player alive until the timer fires, even if the caller drops it
  // at once.
  rt::setTimeout([self] { self->end(); }, 0);
}

void SkillAnimationController::end() { dispatchEventWith(BattleEvent::All_Skill_End); }

std::shared_ptr<SkillAnimationController> SkillAnimationController::o() { return slot().lastSkill.lock(); }

void SkillAnimationController::instance(const std::shared_ptr<SkillAnimationController>& player) {
  slot().lastSkill = player;
}

void BattleAnimationController::start() {
  auto self = std::static_pointer_cast<BattleAnimationController>(shared_from_this());
  rt::setTimeout(
      [self] {
        // The order matters: the channel runs its next command inside the first dispatch, so
        // listeners of the second event hear it after that command has begun.
        CEventBus::sharedBus()->dispatchEventWith("KBattleNetCommandComplete");
        CEventBus::sharedBus()->dispatchEventWith("KBattleAllAnimEnd");
      },
      0);
}

void SBattleOppoCardDialog::popWithData(const rt::Value&, std::function<void()> onConfirm) {
  auto self = shared_from_this();
  rt::setTimeout(
      [self, onConfirm] {
        if (onConfirm) onConfirm();
      },
      0);
}

void SBattleGateEndView::refreshData(const rt::Value&) {
  auto self = std::static_pointer_cast<SBattleGateEndView>(shared_from_this());
  rt::setTimeout(
      [self] {
        // The callback is taken out of the member before it runs, so a second refreshData finds it
        // empty and cannot close the gate twice.
        auto close = std::move(self->_onClose);
        self->_onClose = nullptr;
        if (close) close();
      },
      0);
}

void VersusGateHandOff::gateUp(bool up) { slot().gateUp = up; }
bool VersusGateHandOff::isGateUp() { return slot().gateUp; }
void VersusGateHandOff::markStartWaiting() { slot().startWaiting = true; }
bool VersusGateHandOff::isStartWaiting() { return slot().startWaiting; }
void VersusGateHandOff::forgetWaitingStart() { slot().startWaiting = false; }

bool VersusGateHandOff::completeWaitingStart() {
  if (!slot().startWaiting) return false;
  // Cleared before the dispatch, because the next command runs inside it and may mark a new start
  // waiting, which a later clear would wipe out.
  slot().startWaiting = false;
  CEventBus::sharedBus()->dispatchEventWith("KBattleNetCommandComplete");
  return true;
}
