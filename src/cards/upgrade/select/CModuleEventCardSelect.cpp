/*
 * Runs the event card chooser as a module, from loading to handing back its result. onEnter starts
 * three loads side by side; if all succeed, loaded builds the two views and their scene, and
 * showScene pushes it. onExit takes the scene down and passes the exit value to the af callback.
 * Each entry has its own number, which the callbacks that build or show the screen compare before
 * acting, so work begun in one entry cannot touch a later one.
 */
#include "select/CModuleEventCardSelect.h"

#include <utility>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "common/MessageBox.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "select/CardEventSelectView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {
// Entered once by onEnter and exited once by the final callback of the loads; the two must stay
// paired, or the overlay stays up.
constexpr const char* kOverlay = "CModuleNetworkLoading";
}

void CModuleEventCardSelect::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  const unsigned entry = entryNumber();
  _afterEnterCallBack = nullptr;
  _beforeCallBack = nullptr;
  _exitParam = nullptr;
  const bool object = params.isObject();
  if (object && params.get("af").isFunction()) _afterEnterCallBack = params.get("af");
  if (object && params.get("bf").isFunction()) _beforeCallBack = params.get("bf");
  _adv = object && !params.get("adv").isNullish() ? params.get("adv").toString() : std::string();
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CModuleEventCardSelect> weak =
      std::static_pointer_cast<CModuleEventCardSelect>(shared_from_this());
  // Each task reports {error, result}, with a null error for success, and the results come back as
  // one array in task order: the card reply at index 0, the flash library at 1, the art at 2.
  // Moving a task changes what loaded receives.
  CToolAsync::parallel(
      std::vector<CToolAsync::Task>{
          [](CToolAsync::Done done) {
            CRemoteCall::o()->request(
                CARDS_ROUTE, rt::Value::object(), CRemoteCall::Action([done](const rt::Value& reply) {
                  if (!reply.isObject()) {
                    done({rt::Value(std::string("no reply object"))});
                    return;
                  }
                  if (reply.has("errcode")) {
                    // Any value counts, 0 too: the reply is handed on as the error.
                    done({reply});
                    return;
                  }
                  // Without its list of cards there is nothing to choose from.
                  if (!reply.get("allcards").isArray()) {
                    CToolLog::o()->warn(std::string("CModuleEventCardSelect: ") + CARDS_ROUTE +
                                        " brought no allcards list: " + rt::JSON::stringify(reply));
                    done({rt::Value(std::string("no allcards list"))});
                    return;
                  }
                  done({rt::Value(nullptr), reply});
                }));
          },
          [](CToolAsync::Done done) {
            CClass::loadSwf({FLASH_LIBRARY}, nullptr, [done](const rt::ValueList&) {
              // The callback's arguments are not read; success is judged by looking the library up
              // afterwards, and the art task does the same.
              const bool ok = CLoaderInfo::hasLoaderInfo(CClass::pathOf(FLASH_LIBRARY));
              done({ok ? rt::Value(nullptr) : rt::Value(std::string("no library ") + FLASH_LIBRARY), ok});
            });
          },
          [](CToolAsync::Done done) {
            StarlingSwfManager::o()->loadStarlingSwf(
                ART_LIBRARY,
                [done] {
                  const bool ok = StarlingSwfManager::o()->getSwf(ART_LIBRARY) != nullptr;
                  done({ok ? rt::Value(nullptr) : rt::Value(std::string("no art ") + ART_LIBRARY), ok});
                },
                30, StarlingSwfManager::FORMAT_DEFAULT);
          }},
      [weak, entry](const CToolAsync::Args& args) {
        // The overlay goes before the checks below can return, so it also closes when the module
        // is gone or was left during the loads.
        CEngine::exitModule(kOverlay);
        auto self = weak.lock();
        if (!self || !self->inEntry(entry) || !self->isEnter()) return;
        const bool failed = !args.empty() && !args[0].isNullish();
        const rt::Value results = args.size() > 1 ? args[1] : rt::Value(nullptr);
        if (failed || !results.isArray() || results.size() != 3) {
          const rt::Value why = failed ? args[0] : rt::Value(std::string("results incomplete"));
          CToolLog::o()->error("CModuleEventCardSelect: the cards or the screen's libraries did not load (" +
                               (why.isString() ? why.asString() : rt::JSON::stringify(why)) +
                               "); nothing shown, the chooser is left");
          // Nothing to choose from: the player is told and the chooser leaves (handing nothing back).
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(why)));
          // onExit then finds no scene and takes the branch that does not call af.
          CEngine::exitModule(NAME);
          return;
        }
        self->loaded(results[0]);
      });
}

// Builds both halves from the checked reply; the list comes first because the other view is
// constructed around it. Pushing the scene is left to showScene, called directly or through the
// continuation given to bf.
void CModuleEventCardSelect::loaded(const rt::Value& reply) {
  _viewStarling = std::make_shared<CardUpgradeViewStarling>();
  _view = std::make_shared<CardEventSelectView>(reply.get("allcards"), _viewStarling);
  auto scene = std::make_shared<VFlashStarlingScene>();
  scene->flashScene->normalLayer()->addChild(_view);
  scene->starlingScene->normalLayer()->addChild(_viewStarling);
  _scene = scene;
  if (!_beforeCallBack.isFunction()) {
    showScene();
    return;
  }
  const unsigned entry = entryNumber();
  std::weak_ptr<CModuleEventCardSelect> weak =
      std::static_pointer_cast<CModuleEventCardSelect>(shared_from_this());
  // Shared by every copy of the continuation, so a bf that calls it twice still pushes the scene
  // once.
  auto shown = std::make_shared<bool>(false);
  _beforeCallBack.call({rt::Value::function([weak, entry, shown](const rt::ValueList&) {
    auto self = weak.lock();
    // Once per entry, and only while that entry lasts.
    if (!self || !self->inEntry(entry) || *shown) return rt::Value();
    *shown = true;
    self->showScene();
    return rt::Value();
  })});
}

void CModuleEventCardSelect::showScene() {
  auto scene = _scene;
  if (!scene) return;
  std::weak_ptr<CModuleEventCardSelect> weak =
      std::static_pointer_cast<CModuleEventCardSelect>(shared_from_this());
  const unsigned entry = entryNumber();
  // The advice text waits for the push callback because setADVText drops its text while the view
  // has no text field yet.
  VUXDirector::o()->pushScene(
      scene,
      [weak, entry] {
        auto self = weak.lock();
        if (self && self->inEntry(entry) && self->_view) self->_view->setADVText(self->_adv);
      },
      true);
}

// Leaves in one of three ways: a running scene is popped, a covered one is removed from the stack,
// and views that were never shown are only disposed of. In the first two, af runs from the
// callback that follows the scene's removal.
void CModuleEventCardSelect::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // A fresh number outdates the callbacks of the entry that is ending, such as a late continuation
  // from bf.
  newEntry();
  _exitParam = params;
  // Taken out of the member, so the callback lives on in the lambda below and a second exit cannot
  // call it again.
  rt::Value after = std::exchange(_afterEnterCallBack, rt::Value(nullptr));
  _beforeCallBack = nullptr;
  auto scene = std::exchange(_scene, nullptr);
  auto* director = VUXDirector::o();
  const auto& stack = director->sceneStack();
  bool stacked = false;
  if (scene)
    for (const auto& s : stack)
      if (s == std::static_pointer_cast<IScene>(scene)) stacked = true;
  if (stacked || (scene && director->runningScene() == std::static_pointer_cast<IScene>(scene))) {
    std::weak_ptr<CModuleEventCardSelect> weak =
        std::static_pointer_cast<CModuleEventCardSelect>(shared_from_this());
    // The lambda holds after and params by value, so af is still called if the module object has
    // gone; only clearing the views needs the object.
    auto done = [weak, after, params] {
      if (auto self = weak.lock()) {
        self->_view = nullptr;
        self->_viewStarling = nullptr;
      }
      if (after.isFunction()) after.call({params});
    };
    if (director->runningScene() == std::static_pointer_cast<IScene>(scene)) {
      director->popScene(done);
    } else {
      // Another scene went over the chooser's: only the chooser's own scene leaves the stack.
      CToolLog::o()->warn("CModuleEventCardSelect: the chooser's scene is not running; it is removed");
      director->removeScene(scene, done);
    }
  } else {
    // Nothing was shown (a failed load, or a before-callback that never continued): nothing to hand back;
    // a screen built but never shown lets its art go here.
    if (_view) _view->dispose();
    if (_viewStarling) _viewStarling->dispose();
    _view = nullptr;
    _viewStarling = nullptr;
  }
  CModuleBase::onExit(params);
}
