/*
 * Wires the tabs and the close button of a ready-made panel clip and shows one rule picture at a
 * time. Clicks and module parameters both end in setChooseIndex, which keeps tabs, page number and
 * picture in step.
 */
#include "views/BattleRuleView.h"

#include <cmath>

#include "assets/VFlashImageLoader.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"

namespace {
// Answers null for a missing clip, a missing child or a child that is no SimpleButton, so callers
// test the result.
std::shared_ptr<fl::SimpleButton> tab(const std::shared_ptr<fl::MovieClip>& content, int n) {
  return content ? std::dynamic_pointer_cast<fl::SimpleButton>(content->getChildByName("tabButton" + std::to_string(n)))
                 : nullptr;
}
}  // namespace

BattleRuleView::BattleRuleView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer("BattleRuleView"), _content(std::move(content)) {}

void BattleRuleView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void BattleRuleView::_initView() {
  if (!_content) {
    CToolLog::o()->debug("rule panel: no panel clip");
    return;
  }
  addChild(_content);
  if (auto close = _content->getChildByName("closeButton")) {
    close->addEventListener("click", _closeListener);
  } else {
    CToolLog::o()->debug("rule panel: no closeButton");
  }
  _ruleImage = std::make_shared<VFlashImageLoader>();
  if (auto pos = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(_content->getChildByName("imagePos"))) {
    pos->addChild(_ruleImage);
  } else {
    CToolLog::o()->debug("rule panel: no imagePos; the picture goes on the panel");
    addChild(_ruleImage);
  }
  for (int n = 1; n <= kButtonNum; ++n) {
    if (auto b = tab(_content, n)) {
      b->addEventListener("click", _tabListener);
    } else {
      CToolLog::o()->debug("rule panel: no tabButton" + std::to_string(n));
    }
  }
  // Comes last because setChooseIndex needs the loader made above; before that it would store the
  // page without asking for a picture.
  setChooseIndex(1);
}

// Takes the page unchecked, so callers pass 1 to kButtonNum. Without a panel clip there are no
// tabs and no loader, and just the number is stored.
void BattleRuleView::setChooseIndex(int page) {
  for (int k = 1; k <= kButtonNum; ++k) {
    auto b = tab(_content, k);
    if (!b) continue;
    for (const auto& state : {b->upState(), b->overState(), b->downState()})
      if (state) state->setVisible(k == page);
  }
  _chooseIndex = page;
  if (_ruleImage) _ruleImage->setImageSource("battle_rule_" + std::to_string(page) + ".png");
}

// One listener serves the six tabs, so the page is found by comparing the event's target with each
// button.
void BattleRuleView::_onClickTab(rt::Event& e) {
  for (int k = 1; k <= kButtonNum; ++k) {
    auto b = tab(_content, k);
    if (b && e.target() == b.get()) {
      setChooseIndex(k);
      return;
    }
  }
}

void BattleRuleView::_onClickClose(rt::Event&) { CEngine::exitModule("CModuleBattleRule"); }

void BattleRuleView::refreshWithParams(const rt::Value& params) {
  if (!params.truthy() || !params.isObject() || !params["chooseIndex"].truthy()) return;
  double n = params["chooseIndex"].toNumber();
  // Only the panel's own pages: anything else keeps the page shown.
  if (!(n >= 1 && n <= kButtonNum)) {
    CToolLog::o()->debug("rule panel: no page " + params["chooseIndex"].toString());
    return;
  }
  setChooseIndex(int(n));
}
