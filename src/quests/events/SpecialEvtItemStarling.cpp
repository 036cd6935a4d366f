/*
 * Takes pending fight and boss records from the special-event module when their myindex matches
 * that of the item's own record. The item keeps what it took, and the module's copy is cleared
 * straight after, so one record is not applied again by a later refresh.
 */
#include "events/SpecialEvtItemStarling.h"

#include "events/CModuleSpecialEvent.h"

SpecialEvtItemStarling::SpecialEvtItemStarling() {
  setItemWidth(WIDTH);
  setItemHeight(HEIGHT);
}

void SpecialEvtItemStarling::refreshData() {
  const rt::Value& record = data();
  if (!record.isObject()) return;
  auto module = CModuleSpecialEvent::registered();
  if (!module) return;
  rt::Value myindex = record.get("myindex");
  // The loose comparison lets a numeric myindex match the same number held as text.
  if (module->crtFigthInfo.isObject() && rt::Value::looseEquals(module->crtFigthInfo.get("myindex"), myindex)) {
    updateFightInfo(module->crtFigthInfo);
    module->crtFigthInfo = nullptr;
  }
  if (module->crtBossHpAndKiller.isObject() &&
      rt::Value::looseEquals(module->crtBossHpAndKiller.get("myindex"), myindex)) {
    updateBossHpAndKiller(module->crtBossHpAndKiller);
    module->crtBossHpAndKiller = nullptr;
  }
}

void SpecialEvtItemStarling::updateFightInfo(const rt::Value& fightInfo) { _crtFightInfo = fightInfo; }

void SpecialEvtItemStarling::updateBossHpAndKiller(const rt::Value& boss) {
  _boss = boss;
  // The remaining hit points also go into the event record, so code reading that record sees the
  // new value.
  if (data().isObject()) data().set("boss_left_hp", boss.get("left_hp"));
}
