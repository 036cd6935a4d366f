/*
 * Keeps one table of highlights in the current GameSlot, each entry tying a weakly held target to
 * the effect shown for it. The public methods reach it through table(), which first sweeps out
 * entries whose target has expired, so a dead target's highlight leaves the screen at the next
 * access and not at the moment the target dies.
 */
#include "guide/TipEffectManager.h"

#include <algorithm>

#include "fl/Display.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "guide/TipEffect.h"

namespace {
struct TipEffects {
  std::vector<TipEffectManager::Entry> entries;
};

// An effect may have no parent, for instance when addTipEffect() was given no container.
void takeOff(const TipEffectManager::Entry& e) {
  if (e.effect && e.effect->parent()) e.effect->parent()->removeChild(e.effect);
}

std::vector<TipEffectManager::Entry>& table() {
  auto& t = GameSlot::current().single<TipEffects>([] { return std::make_shared<TipEffects>(); }).entries;
  std::erase_if(t, [](const TipEffectManager::Entry& e) {
    if (!e.target.expired()) return false;
    takeOff(e);
    return true;
  });
  return t;
}

std::shared_ptr<TipEffect> makeEffect(int type) {
  switch (type) {
    case 1:
      return std::make_shared<TipEffect2>();
    case 2:
      return std::make_shared<TipEffect3>();
    case 3:
      return std::make_shared<TipEffect4>();
    default:
      return std::make_shared<TipEffect1>();
  }
}
}  // namespace

bool TipEffectManager::hasTipEffect(const std::shared_ptr<fl::DisplayObject>& target) {
  auto& t = table();
  return target && std::any_of(t.begin(), t.end(), [&](const Entry& e) { return e.target.lock() == target; });
}

void TipEffectManager::addTipEffect(const std::shared_ptr<fl::DisplayObject>& target,
                                    const std::shared_ptr<fl::DisplayObject>& parent, int type) {
  if (!target) return;
  auto effect = makeEffect(type);
  // Taking the former entry out before the push keeps one entry per target: adding type 1 and then
  // type 2 leaves only the TipEffect3.
  removeTipEffect(target);
  if (auto container = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(parent))
    container->addChild(effect);
  else
    CToolLog::o()->debug("TipEffectManager: no container to show the highlight in");
  // The entry is stored even when no container took the effect, so hasTipEffect() reports the
  // target either way.
  table().push_back({target, parent, type, effect});
}

void TipEffectManager::removeTipEffect(const std::shared_ptr<fl::DisplayObject>& target) {
  if (!target) return;
  std::erase_if(table(), [&](const Entry& e) {
    if (e.target.lock() != target) return false;
    takeOff(e);
    return true;
  });
}

void TipEffectManager::removeAllTipEffects() {
  auto& t = table();
  for (const auto& e : t) takeOff(e);
  t.clear();
}

const std::vector<TipEffectManager::Entry>& TipEffectManager::entries() { return table(); }
