/*
 * Adapts the ordinary battle gate to the tutorial by overriding two of its steps: refreshing,
 * where the tip and both panel titles are replaced, and going on, where the guide's module is
 * entered with the stored parameters. A sprite or field that is absent is passed over.
 */
#include "tutorial/BattleGateGuideView.h"

#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "kernel/CToolLanguage.h"
#include "gpu/TextField.h"
#include "kernel/CEngine.h"

BattleGateGuideView::BattleGateGuideView(std::function<void()> onClosed, const rt::Value& params)
    : SBattleGateView(std::move(onClosed)), _params(params) {}

const char* BattleGateGuideView::oppoTitle(const rt::Value& level) {
  return rt::Value::looseEquals(level, 1) ? "大嘴" : "白龙团长";
}

void BattleGateGuideView::refreshData() {
  // The base goes first, so that the tutorial's texts are written last and stay.
  SBattleGateView::refreshData();
  if (!_contentMovieClip) return;
  if (auto tip = _contentMovieClip->getSprite("tipSprite"))
    if (auto field = tip->getTextField("gateTipText"))
      CFontUtils::setStarlingEmbeddedFonts(field, CToolLanguage::o()->getLanguageString("GATE_TIPS_1"));
  // Without a parameter object the level is undefined, and the opponent gets the title used for
  // levels other than 1.
  rt::Value level = _params.isObject() ? _params["level"] : rt::Value();
  for (auto [panel, title] : {std::pair{"myPanel", MY_TITLE}, std::pair{"oppoPanel", oppoTitle(level)}})
    if (auto sprite = _contentMovieClip->getSprite(panel))
      if (auto field = sprite->getTextField("titleText")) field->setText(title);
}

void BattleGateGuideView::_enterReadyModule() { CEngine::enterModule("CModuleBattleGuideReady", _params); }
