/*
 * Fills the free-battle lobby with its fixed texts and keeps its battle count up to date.
 * onInitialize builds the art first and then subscribes to the push, whose handler passes the
 * "times" record on to refreshTimes. _initView does not write the count, so it appears only once
 * refreshTimes is called. dispose ends the subscription that onInitialize began.
 */
#include "pvp/HallFreeIntroView.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "pvp/CHallConsts.h"
#include "rt/Json.h"

HallFreeIntroView::HallFreeIntroView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer(""), _contentMovieClip(std::move(content)) {}

void HallFreeIntroView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
  std::weak_ptr<HallFreeIntroView> me = std::static_pointer_cast<HallFreeIntroView>(shared_from_this());
  // The remote call service holds this action, so it captures the view weakly: a push that comes
  // after the view is gone does nothing. The action is kept in a member because dispose must hand
  // the same one back to unsubscribe.
  _pushListener = CRemoteCall::Action([me](const rt::Value& data) {
    if (auto self = me.lock()) self->_onFreeIntroChanged(data);
  });
  CRemoteCall::o()->addEventListener(PUSH, _pushListener);
}

void HallFreeIntroView::_initView() {
  if (!_contentMovieClip) {
    CToolLog::o()->error("HallFreeIntroView: built without its art; nothing shown");
    return;
  }
  addChild(_contentMovieClip);
  std::weak_ptr<HallFreeIntroView> me = std::static_pointer_cast<HallFreeIntroView>(shared_from_this());
  auto listen = [&](const char* name, void (HallFreeIntroView::*method)(rt::Event&)) {
    if (auto button = _contentMovieClip->getChild<fl::DisplayObject>(name))
      button->addEventListener("click", rt::EventListener::bindWeak(me, method), false, 0, true);
  };
  listen("closeButton", &HallFreeIntroView::_onClickClose);
  listen("startButton", &HallFreeIntroView::_onClickStart);
  listen("deckButton", &HallFreeIntroView::_onClickDeck);
  if (auto intro = _contentMovieClip->getChild<fl::TextField>("introText"))
    CFontUtils::setEmbeddedFonts(intro, rt::Value(CToolLanguage::o()->getLanguageString("HALL_FREE_RULE")));
  if (auto tip = _contentMovieClip->getChild<fl::TextField>("tipText"))
    CFontUtils::setEmbeddedFonts(tip, rt::Value(CToolLanguage::o()->getLanguageString("HALL_FREE_TIP")));
}

void HallFreeIntroView::dispose() {
  VFlashLayer::dispose();
  // The exchange empties the member while passing the action on, so a second dispose finds nothing
  // to remove.
  if (_pushListener) CRemoteCall::o()->removeEventListener(PUSH, std::exchange(_pushListener, nullptr));
}

// Does nothing without the art or its "progressText" field, so it may be called on a view built
// without art. A record with num 3 and total 5 writes "3/5"; num 0 is a valid count and writes
// "0/5".
void HallFreeIntroView::refreshTimes(const rt::Value& data) {
  auto text = _contentMovieClip ? _contentMovieClip->getChild<fl::TextField>("progressText") : nullptr;
  if (!text) return;
  if (!countReadable(data)) {
    // No count to show: the field stays empty rather than reading "undefined/undefined".
    CToolLog::o()->warn("HallFreeIntroView: the battle count has no num or total: " +
                        rt::JSON::stringify(data));
    CFontUtils::setEmbeddedFonts(text, rt::Value(""));
    return;
  }
  CFontUtils::setEmbeddedFonts(text, rt::Value(data.get("num").toString() + "/" + data.get("total").toString()));
}

bool HallFreeIntroView::countReadable(const rt::Value& data) {
  if (!data.isObject()) return false;
  for (const char* key : {"num", "total"}) {
    const rt::Value v = data.get(key);
    // The nullish test comes first, so a missing key is refused whatever number it might convert
    // to. Infinity and values that are not numbers fail the second test.
    if (v.isNullish() || !std::isfinite(v.toNumber())) return false;
  }
  return true;
}

void HallFreeIntroView::_onFreeIntroChanged(const rt::Value& data) {
  rt::Value times = data.isObject() ? data.get("times") : rt::Value();
  // A push without "times" leaves the count on screen as it was.
  if (times.truthy()) refreshTimes(times);
}

void HallFreeIntroView::_onClickDeck(rt::Event&) { CEngine::enterModule("CModuleCardGroup"); }

void HallFreeIntroView::_onClickClose(rt::Event&) {
  // The layer leaves its parent before the event goes out, so listeners on the bus find it already
  // detached.
  removeFromParent(true);
  CEventBus::sharedBus()->dispatchEventWith(CLOSE_EVENT, false);
}

void HallFreeIntroView::_onClickStart(rt::Event&) {
  auto* guides = GuideService::inst();
  // The guide moves on, and the event is reported, only when the check for step 3 fails and the
  // one for step 2 holds. The battle module opens in either case.
  if (!guides->isGuide("guide_free_fight", 3) && guides->isGuide("guide_free_fight", 2)) {
    UmengameManager::Event(rt::Value("EVENT_C1_FREEFIGHT2"));
    guides->nextGuide("guide_free_fight");
  }
  CEngine::enterModule("CModuleBattleDouble", rt::Value::object({{"type", CHallConsts::Type_Free}}));
}
