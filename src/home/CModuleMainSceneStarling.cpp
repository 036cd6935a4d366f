/*
 * Runs the home screen through entry, day and night changes and exit. An entry shows the loading
 * overlay, lets showDayOrNight pick the look and load its library, builds the view and then pushes
 * the scene. The look is shared for the game, while the view, the replaced view, the timer and the
 * tween belong to the module. Asynchronous steps carry the entry number, which changes at each
 * entry and exit, so late results are dropped. endReplacement is the one place where a cross-fade
 * is wound up, whether it ran out or was cut short.
 */
#include "home/CModuleMainSceneStarling.h"

#include <utility>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfSprite.h"
#include "home/MainSceneStarling.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "guide/GuideManager.h"
#include "tw/Ease.h"
#include "tw/TweenLite.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

constexpr const char* kOverlay = "CModuleNetworkLoading";

// The current look, for the whole game.
struct Look {
  std::string library;  // "" until the first check
  std::string time;     // "day", "night" or ""
};
// Held by the game slot and not by the module, so the static getters work without a module
// instance.
Look& look() { return GameSlot::current().single<Look>([] { return std::make_shared<Look>(); }); }

}  // namespace

// Never returns null: an unloaded library, a thrown exception and a null sprite all end in the
// logged, empty replacement.
std::shared_ptr<SwfSprite> CModuleMainSceneStarling::commonSprite(const std::string& symbol, const std::string& who) {
  std::shared_ptr<SwfSprite> out;
  if (auto swf = StarlingSwfManager::o()->getSwf(COMMON_LIBRARY)) {
    try {
      out = swf->createSprite(symbol);
    } catch (const std::exception&) {
      out = nullptr;
    }
  }
  if (!out) {
    CToolLog::o()->error(who + ": the symbol " + symbol + " is missing from " + COMMON_LIBRARY);
    out = std::make_shared<SwfSprite>();
  }
  return out;
}

std::string CModuleMainSceneStarling::crtStarlingAsset() { return look().library; }
std::string CModuleMainSceneStarling::crtTime() { return look().time; }

CModuleMainSceneStarling::CModuleMainSceneStarling()
    : CModuleBase(NAME), _enterParam(rt::Value()), _scene(std::make_shared<VFlashStarlingScene>()) {}

// Cancels the pending timer and the closing tween, so neither stays scheduled after the module is
// gone.
CModuleMainSceneStarling::~CModuleMainSceneStarling() {
  if (_fadeTimer) rt::clearTimeout(_fadeTimer);
  if (_fade) _fade->kill();
}

void CModuleMainSceneStarling::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  _enterParam = params.truthy() ? params : rt::Value::object();
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CModuleMainSceneStarling> weak =
      std::static_pointer_cast<CModuleMainSceneStarling>(shared_from_this());
  // Taken after newEntry, so it names this entry. onExit calls newEntry again, which makes the
  // inEntry checks fail for callbacks still on their way.
  const unsigned entry = entryNumber();
  CToolAsync::series(
      std::vector<CToolAsync::Task>{[weak](CToolAsync::Done done) {
        auto self = weak.lock();
        if (!self) return;
        self->showDayOrNight([done] { done({}); });
      }},
      [weak, entry](const CToolAsync::Args& args) {
        // Both modules are left before the error and entry checks, so a failed series or an
        // outdated entry closes them too.
        CEngine::exitModule(kOverlay);
        CEngine::exitModule("CModuleLogin");
        if (!args.empty() && args[0].truthy()) return;
        auto self = weak.lock();
        if (!self || !self->inEntry(entry)) return;
        // Tells onExit that there is a scene to pop. Without it an exit would take the branch for
        // a scene that was never pushed.
        self->_pushed = true;
        VUXDirector::o()->pushScene(
            self->_scene, [] { CEngine::enterModule("CModuleCardCountsCheck"); }, true);
      });
}

// Compares the time of day with the last one recorded and loads and builds only on a difference.
// The first check goes from "" to, say, "day" and builds a view; a second check in the same entry
// finds "day" again and just runs cb. Since an exit sets the time back to "", the next entry
// builds a view even if the time of day is the same.
void CModuleMainSceneStarling::showDayOrNight(std::function<void()> cb) {
  // Read before the look is overwritten below, because buildView needs the old library's name to
  // release it after the fade.
  const std::string previous = look().library;
  _preTime = look().time;
  const bool night = CToolDate::isCurrentTimeAtNight();
  look().time = night ? NIGHT : DAY;
  look().library = night ? NIGHT_LIBRARY : DAY_LIBRARY;
  if (_preTime == look().time) {
    if (cb) cb();
    return;
  }
  std::weak_ptr<CModuleMainSceneStarling> weak =
      std::static_pointer_cast<CModuleMainSceneStarling>(shared_from_this());
  const unsigned entry = entryNumber();
  // Copied so that the load uses the library chosen by this check, even if the look changes later.
  const std::string library = look().library;
  CToolAsync::parallel(std::vector<CToolAsync::Task>{[library](CToolAsync::Done done) {
                         StarlingSwfManager::o()->loadStarlingSwf(library, [done] { done({}); }, 30,
                                                                  StarlingSwfManager::FORMAT_DEFAULT);
                       }},
                       [weak, entry, previous, cb](const CToolAsync::Args&) {
                         auto self = weak.lock();
                         // A load that ends after an exit builds nothing.
                         if (!self || !self->inEntry(entry)) return;
                         self->buildView(previous, entry);
                         if (cb) cb();
                       });
}

// The first view of an entry is simply added. With a view already in place, the new one is put
// beneath it and the old one is faded away on top, which needs the order kept here: end an older
// fade, silence the old view, build the new one, then schedule the fade.
void CModuleMainSceneStarling::buildView(const std::string& previousLibrary, unsigned) {
  auto layer = _scene->starlingScene->normalLayer();
  if (!_starlingView) {
    _starlingView = std::make_shared<MainSceneStarling>(_scene);
    layer->addChild(_starlingView);
    return;
  }
  // A replacement while another one fades ends the older one first.
  endReplacement();
  auto old = _starlingView;
  const double rotation = old->getRotation();
  CToolLog::o()->debug("swich:" + rt::Value(rotation).toString());
  // The old view hears nothing more: only the new one acts on pushes and bus events.
  old->stopListening();
  _starlingView = std::make_shared<MainSceneStarling>(_scene);
  // Index 0 puts the new view behind the old one, so it shows through as the old one's alpha
  // falls.
  layer->addChildAt(_starlingView, 0);
  _starlingView->setRotation(rotation);
  _oldView = old;
  _oldLibrary = previousLibrary;
  std::weak_ptr<CModuleMainSceneStarling> weak =
      std::static_pointer_cast<CModuleMainSceneStarling>(shared_from_this());
  _fadeTimer = rt::setTimeout(
      [weak] {
        auto self = weak.lock();
        if (!self || !self->_oldView) return;
        // The timer has fired, so its id is dropped and endReplacement will not try to clear it
        // later.
        self->_fadeTimer = 0;
        const auto targets = self->_oldView->getTweenObj();
        // Nothing to fade means no tween would ever report the end, so the replacement ends here.
        // This also guards targets.back() below, which is undefined on an empty list.
        if (targets.empty()) {
          self->endReplacement();
          return;
        }
        // Every target fades; the last one's tween carries the end of the replacement.
        for (size_t i = 0; i + 1 < targets.size(); ++i)
          tw::TweenLite::to(targets[i], FADE_SECONDS, tw::Vars{{"alpha", 0}}.setEase(&tw::Linear::easeNone));
        // With three targets the loop above starts tweens for 0 and 1, and this one takes 2. All
        // have the same length and start together, so one completion callback is enough.
        self->_fade = tw::TweenLite::to(targets.back(), FADE_SECONDS,
                                        tw::Vars{{"alpha", 0}}.setEase(&tw::Linear::easeNone).setOnComplete([weak] {
                                          if (auto s = weak.lock()) {
                                            // Dropped first, so that endReplacement does not kill
                                            // the tween whose callback is still running.
                                            s->_fade.reset();
                                            s->endReplacement();
                                          }
                                        }));
      },
      FADE_DELAY_MS);
}

// May be called at any time and more than once: the fields are emptied before use, so a second
// call finds no old view and returns. The tweens stop before their targets are disposed, and the
// view goes before the library its art comes from.
void CModuleMainSceneStarling::endReplacement() {
  if (_fadeTimer) rt::clearTimeout(_fadeTimer);
  _fadeTimer = 0;
  if (auto fade = std::move(_fade)) fade->kill();
  _fade.reset();
  auto old = std::move(_oldView);
  _oldView.reset();
  if (!old) return;
  // _fade covers only the last target, so the tweens of the others are killed by target.
  for (const auto& target : old->getTweenObj()) tw::TweenLite::killTweensOf(target.get());
  old->removeFromParent(true);
  const std::string library = std::exchange(_oldLibrary, std::string());
  if (!library.empty()) StarlingSwfManager::o()->disposeStarlingSwf(library, true);
}

void CModuleMainSceneStarling::onExit(const rt::Value& params) {
  // An exit without an entry, or a second one, must not pop a scene or reset the look.
  if (!isEnter()) return;
  newEntry();
  CEngine::exitModule("CModuleVipListener");
  CEngine::exitModule("CModuleAchListener");
  // A replacement under way ends before the pop disposes the scene's views.
  endReplacement();
  std::weak_ptr<CModuleMainSceneStarling> weak =
      std::static_pointer_cast<CModuleMainSceneStarling>(shared_from_this());
  // Runs as the pop's callback or directly when nothing was pushed. It clears the recorded time so
  // that the next entry's check sees a change and builds a view again; without that the scene
  // would be pushed empty.
  auto forget = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->_starlingView) self->_starlingView->removeFromParent();
    self->_starlingView.reset();
    self->_preTime = "";
    look().time = "";
  };
  // The exchange clears the flag while reading it, so one push is matched by at most one pop.
  if (std::exchange(_pushed, false)) {
    VUXDirector::o()->popScene(forget);
  } else {
    // Left before its art arrived: the scene was never pushed, so there is nothing of ours to pop.
    if (_starlingView) _starlingView->removeFromParent(true);
    forget();
  }
  CModuleBase::onExit(params);
}

// Ends a running fade first, so the old view and its library are released even when no exit came
// before.
void CModuleMainSceneStarling::onDestroy(const rt::Value& params) {
  endReplacement();
  if (_starlingView) _starlingView->removeFromParent();
  _starlingView.reset();
  CEngine::destroyModule("CModuleCardCountsCheck");
  GuideManager::inst()->hideAutoPoint();
  CModuleBase::onDestroy(params);
}

void CModuleMainSceneStarling::hideFirstChargeBtn() {
  if (_starlingView) _starlingView->hideFirstChargeBtn();
}

void CModuleMainSceneStarling::showSpEnter(const rt::Value& record) {
  if (_starlingView) _starlingView->showSpEnter(record);
}

void CModuleMainSceneStarling::hideSpEnter() {
  if (_starlingView) _starlingView->hideSpEnter();
}

void CModuleMainSceneStarling::checkBuyEnergy() {
  CRemoteCall::o()->request("main.energyHandler.checkFirstBuy", rt::Value::object(),
                            CRemoteCall::Action([](const rt::Value& reply) {
                              if (!reply.isObject()) return;
                              const rt::Value code = reply["errcode"];
                              // Accepts a reply with no code, a null one or the number 0. Any
                              // other value, the text "0" included, counts as a refusal and leaves
                              // the account untouched.
                              if (!code.isNullish() && !(code.isNumber() && code.asNumber() == 0)) return;
                              if (!reply["buyed"].isBool()) {
                                // The flag the energy purchase reads stays as it was.
                                CToolLog::o()->warn("CModuleMainSceneStarling: the first energy purchase reply has no flag: " +
                                                    rt::JSON::stringify(reply));
                                return;
                              }
                              rt::Value account = CEngine::getData("CDataUserInfo");
                              if (account.isObject()) account.set("firstBuyEnergy", reply["buyed"]);
                            }));
}

// The result tells the caller whether there was a view to act on; false means neither step ran.
bool CModuleMainSceneStarling::refreshButtonsAndStartGuide() {
  if (!_starlingView) return false;
  _starlingView->setButtonVisible();
  _starlingView->startGuide();
  return true;
}
