/*
 * Runs the hero choice as a chain of asynchronous steps: load the art, build view and scene,
 * request the list, push the scene, send the choice. Each step starts the next from its callback,
 * and those callbacks are tied to the current entry, so a late one cannot touch a newer screen.
 * The flags _active, _overlayUp and _pushed record what has been done, and onExit undoes just
 * that.
 */
#include "guide/CModuleChooseHero.h"

#include "assets/CClass.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "guide/ChooseHeroView.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/MessageBox.h"

// shared_from_this needs the module to be owned by a shared_ptr already, so this cannot be called
// from the constructor. Callbacks hold the weak pointer so that a pending request does not keep
// the module alive.
std::weak_ptr<CModuleChooseHero> CModuleChooseHero::weakSelf() {
  return std::static_pointer_cast<CModuleChooseHero>(shared_from_this());
}

// Repeated calls with the same value do nothing, which keeps enter and exit of the overlay module
// paired. onExit can therefore lower it without knowing whether a reply already did. The flag
// changes before the engine call, so a nested call sees the new state.
void CModuleChooseHero::overlay(bool up) {
  if (up == _overlayUp) return;
  _overlayUp = up;
  if (up)
    CEngine::enterModule("CModuleNetworkLoading");
  else
    CEngine::exitModule("CModuleNetworkLoading");
}

void CModuleChooseHero::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  _active = true;
  _pushed = false;
  // Parameters that are no object become an empty one, so looking up "cb" later finds nothing.
  _enterParam = params.isObject() ? params : rt::Value::object();
  overlay(true);
  moduleUI();
}

void CModuleChooseHero::moduleUI() {
  CClass::loadSwf({"chooseHero.swf", "cardshow.swf"}, nullptr,
                  forThisEntry([](CModuleChooseHero& self, const rt::ValueList&) {
                    if (self._active) self.onModuleUILoaded();
                  }));
}

void CModuleChooseHero::onModuleUILoaded() {
  auto cls = CClass::getClassDirect(MAIN_VIEW, "chooseHero.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) {
    CToolLog::o()->warn(std::string("CModuleChooseHero: no ") + MAIN_VIEW + " in chooseHero.swf; nothing to show");
    overlay(false);
    return;
  }
  // View and scene are built before the request goes out, but the scene is pushed only once a
  // usable list has come.
  _mainView = std::make_shared<ChooseHeroView>(clip);
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  auto weak = weakSelf();
  moduleRequest([weak](const rt::Value& data) {
    if (auto self = weak.lock()) self->onModuleRequestComplete(data);
  });
}

void CModuleChooseHero::moduleRequest(std::function<void(const rt::Value&)> callback) {
  CRemoteCall::o()->request(
      ENTER_ROUTE, rt::Value::object(),
      CRemoteCall::Action(forThisEntry([callback](CModuleChooseHero& self, const rt::Value& reply) {
        if (self._active) callback(reply);
      })));
}

void CModuleChooseHero::onModuleRequestComplete(const rt::Value& data) {
  overlay(false);
  auto view = _mainView;
  rt::Value list = data.isObject() ? data["heroList"] : rt::Value();
  // A reply that is no object counts as code 500 and so fails. An object without errcode passes
  // this test but still needs a non-empty list: {errcode: 0, heroList: []} ends in the message box
  // too.
  rt::Value code = data.isObject() ? data["errcode"] : rt::Value(500);
  if (code.truthy() || !list.isArray() || list.size() == 0) {
    // No hero to choose: a screen of empty faces would be a dead end. The failure shows, and its box
    // asks again.
    CToolLog::o()->warn(std::string("CModuleChooseHero: the hero list of ") + ENTER_ROUTE +
                        " cannot be shown; asking again after the box: " + rt::JSON::stringify(data));
    std::string text = NetWorkCheckUtil::failureText(data);
    auto weak = weakSelf();
    // Confirming the box raises the overlay, which was lowered above, and sends the request again
    // with this same method as its handler, so the cycle repeats for as long as the list fails.
    // After an exit the _active test ends it.
    auto askAgain = forThisEntry([weak](CModuleChooseHero& self) {
      if (!self._active) return;
      self.overlay(true);
      self.moduleRequest([weak](const rt::Value& again) {
        if (auto me = weak.lock()) me->onModuleRequestComplete(again);
      });
    });
    MessageBox::popWithData(rt::Value(text), askAgain);
    return;
  }
  // Set before the push, so an exit that comes while the scene is being pushed still pops it.
  _pushed = true;
  VUXDirector::o()->pushScene(
      _mainScence,
      [view, list] {
        view->setHeroData(list);
        view->refreshUI();
      },
      true);
}

void CModuleChooseHero::chooseHero(const rt::Value& cardid, std::function<void()> next) {
  overlay(true);
  CRemoteCall::o()->request(
      CHOOSE_ROUTE, rt::Value::object({{"cardid", cardid}}),
      CRemoteCall::Action(forThisEntry([next](CModuleChooseHero& self, const rt::Value& reply) {
        if (!self._active) return;
        self.overlay(false);
        rt::Value code = reply.isObject() ? reply["errcode"] : rt::Value();
        // The overlay is down by now, so the player can choose again on the same screen; next is
        // not called.
        if (code.truthy()) {
          CToolLog::o()->warn("CModuleChooseHero: the choice failed with " + code.toString());
          MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply, {"err_msg", "errmsg"})));
          return;
        }
        rt::Value error = reply.isObject() ? reply["err_msg"] : rt::Value();
        if (error.truthy()) {
          MessageBox::popWithData(rt::Value(error.toString()));
          return;
        }
        // The guide step is advanced before next runs, because next may leave the module.
        GuideService::inst()->updateGuide2("guide7");
        if (next) next();
      })));
}

void CModuleChooseHero::onExit(const rt::Value& params) {
  // A second exit stops here, so cb runs at most once for each entry.
  if (!_active) return;
  newEntry();
  _active = false;
  overlay(false);
  CModuleBase::onExit(params);
  // Read and copied into done now, since a later entry replaces _enterParam before the pop may
  // have completed.
  rt::Value cb = _enterParam.isObject() ? _enterParam["cb"] : rt::Value();
  auto weak = weakSelf();
  auto done = [weak, cb] {
    if (auto self = weak.lock()) self->_mainView = nullptr;
    if (cb.isFunction()) cb.call();
  };
  if (!_pushed) {
    done();  // the screen never showed: nothing to pop
    return;
  }
  _pushed = false;
  VUXDirector::o()->popScene(done);
}
