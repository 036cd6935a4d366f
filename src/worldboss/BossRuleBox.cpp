/*
 * Builds the rules box in one call and takes it down on a background tap. The tap goes through
 * close, and disposal then unhooks the listener.
 */
#include "worldboss/BossRuleBox.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolLog.h"
#include "ui/VFlashRootNode.h"

std::shared_ptr<BossRuleBox> BossRuleBox::pop() {
  auto box = std::make_shared<BossRuleBox>();
  box->build();
  return box;
}

// Must run on a box already owned by a shared_ptr, since shared_from_this is used here; hence pop
// builds only after make_shared.
void BossRuleBox::build() {
  auto cls = CClass::getClassDirect(SYMBOL, LIBRARY);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    CToolLog::o()->error(std::string("BossRuleBox: no ") + SYMBOL + " in " + LIBRARY + "; the box is empty");
  } else {
    _content = clip;
    addChild(clip);
    _bgMC = clip->getChild<fl::DisplayObject>("bgMC");
    _ruleTxt = clip->getChild<fl::TextField>("ruleTxt");
    if (_ruleTxt) CFontUtils::setEmbeddedFonts(_ruleTxt, rt::Value(RULE_TEXT));
  }
  auto self = std::static_pointer_cast<BossRuleBox>(shared_from_this());
  VFlashRootNode::o()->aboveLayer()->addChild(self);
  if (_bgMC) {
    // The listener holds the box weakly, so the art's listener list does not keep it alive.
    _onBg = rt::EventListener::bindWeak(std::weak_ptr<BossRuleBox>(self), &BossRuleBox::onBg);
    _bgMC->addEventListener("click", _onBg);
  }
}

void BossRuleBox::onBg(rt::Event&) { close(); }

void BossRuleBox::close() { removeFromParent(true); }

void BossRuleBox::onDispose() {
  // The exchange empties _onBg, so a second pass removes nothing.
  if (_bgMC && _onBg) _bgMC->removeEventListener("click", std::exchange(_onBg, nullptr));
  VFlashLayer::onDispose();
}
