/*
 * Keeps a list of highlighted targets per game slot; every access goes through table(), which
 * first discards entries whose target has been destroyed.
 */
#include "startup/TipEffectManager.h"

#include <algorithm>

#include "kernel/GameSlot.h"

namespace {
struct TipEffects {
  std::vector<TipEffectManager::Entry> entries;
};
std::vector<TipEffectManager::Entry>& table() {
  auto& t = GameSlot::current().single<TipEffects>([] { return std::make_shared<TipEffects>(); }).entries;
  std::erase_if(t, [](const TipEffectManager::Entry& e) { return e.target.expired(); });
  return t;
}
}  // namespace

void TipEffectManager::addTipEffect(const std::shared_ptr<fl::DisplayObject>& target,
                                    const std::shared_ptr<fl::DisplayObject>& parent, int type) {
  if (!target) return;
  // Removing first keeps one entry per target and moves a repeated target to the end of the list.
  removeTipEffect(target);
  table().push_back({target, parent, type});
}

void TipEffectManager::removeTipEffect(const std::shared_ptr<fl::DisplayObject>& target) {
  // Expired entries are already gone here, so a null target matches nothing.
  std::erase_if(table(), [&](const Entry& e) { return e.target.lock() == target; });
}

void TipEffectManager::removeAllTipEffects() { table().clear(); }

const std::vector<TipEffectManager::Entry>& TipEffectManager::entries() { return table(); }
