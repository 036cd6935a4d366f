/*
 * Sends the second battle's own analytics: one event after each fill, another in place of the
 * first battle's tip event.
 */
#include "tutorial/BattleGuideGateEndView2.h"

#include "extensions/UmengameManager.h"

void BattleGuideGateEndView2::refreshData(const rt::Value& params) {
  BattleGuideGateEndView::refreshData(params);
  UmengameManager::Event(rt::Value("EVENT_BATTLE_GUIDE_2_7"));
}

void BattleGuideGateEndView2::tipEvent() { UmengameManager::Event(rt::Value("EVENT_BATTLE_GUIDE_2_8")); }
