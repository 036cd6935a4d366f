/*
 * Holds one tip per GameSlot and loads its clip asynchronously. The frame is kept apart from the
 * clip, so changeToFrame works before and after the art arrives.
 */
#include "views/BattleRuleTip.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

std::shared_ptr<BattleRuleTip> BattleRuleTip::o() {
  auto& slot = GameSlot::current();
  slot.single<BattleRuleTip>([] { return std::make_shared<BattleRuleTip>(); });
  return slot.shared<BattleRuleTip>();
}

std::shared_ptr<BattleRuleTip> BattleRuleTip::getRuleTipWithFrame(int frame) {
  auto tip = o();
  tip->changeToFrame(frame);
  return tip;
}

void BattleRuleTip::removeTipFromParent() {
  // Looked up with find, not o(): taking the tip off must not create one.
  auto* tip = GameSlot::current().find<BattleRuleTip>();
  if (tip && tip->parent()) tip->parent()->removeChild(tip->self());
}

void BattleRuleTip::resetInstance() {
  // The flag drops before the slot lets go of the tip. A class callback still pending then returns
  // before it uses its raw this, even if someone else holds the tip.
  if (auto* tip = GameSlot::current().find<BattleRuleTip>()) *tip->_alive = false;
  GameSlot::current().replace<BattleRuleTip>(nullptr);
}

void BattleRuleTip::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void BattleRuleTip::_initView() {
  std::weak_ptr<bool> alive = _alive;
  CClass::getClassAsync("battle.ruleTip", "battle_ruleTip.swf", nullptr, [alive, this](const rt::ValueList& args) {
    if (auto live = alive.lock(); !live || !*live) return;
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    if (!clip) {
      CToolLog::o()->debug("rule tip: no battle.ruleTip in battle_ruleTip.swf; the tip stays empty");
      return;
    }
    _mc = clip;
    // Applies the last frame asked for while the clip was loading, 1 if none was.
    _mc->gotoAndStop(_frame);
    addChild(_mc);
  });
}

void BattleRuleTip::changeToFrame(int frame) {
  _frame = frame;
  if (_mc) _mc->gotoAndStop(frame);
}
