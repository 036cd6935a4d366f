/*
 * Brings two independent completions together: the library load and the state reply each set a
 * flag and call _checkAllLoaded, so either may arrive first. That gate opens once per accepted
 * reply, then either builds the map and hands it to the running scene, or arms the timers and
 * exits. Leaving starts a chain of asynchronous steps whose lambdas hold the module weakly, so a
 * step that comes back after the module is gone does nothing. The reconnection listener lives from
 * init to destroy, and _requestFailed tells it whether to enter again.
 */
#include "checkin/CModuleCheckin.h"

#include <string>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "checkin/CheckinMapView.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "quests/QuestsModules.h"
#include "rt/Json.h"
#include "services/GameInitServices.h"
#include "guide/GuideManager.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

CModuleCheckin::CModuleCheckin() : CModuleBase(NAME) {}
CModuleCheckin::~CModuleCheckin() = default;

// Works in one pass over the input, so the ampersands it writes itself are not escaped a second
// time. Bytes of multi-byte UTF-8 characters match none of the cases and go through unchanged.
std::string CModuleCheckin::escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

void CModuleCheckin::onInit(const rt::Value& params) {
  CModuleBase::onInit(params);
  std::weak_ptr<CModuleCheckin> weak = std::static_pointer_cast<CModuleCheckin>(shared_from_this());
  // The listener is kept in a member because onDestroy has to hand the same one to
  // removeEventListener.
  _onReconnected = gpu::EventListener::bindWeak(weak, &CModuleCheckin::_onReconnectedToServer);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

void CModuleCheckin::onDestroy(const rt::Value& params) {
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  CModuleBase::onDestroy(params);
}

void CModuleCheckin::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Cleared before the request goes out, so a reply from an earlier entry cannot open the gate.
  // _isLocalFinished is not reset, so after a first load the reply alone may be enough.
  _isRemoteFinished = false;
  // A parameter that is neither null nor an object clears the stored callback; a null one leaves
  // it alone.
  if (!params.isNullish()) _callback = params.isObject() ? params.get("callback") : rt::Value(nullptr);
  std::weak_ptr<CModuleCheckin> weak = std::static_pointer_cast<CModuleCheckin>(shared_from_this());
  CClass::loadSwf({CheckinMapView::LIBRARY}, nullptr, [weak](const rt::ValueList&) {
    if (auto self = weak.lock()) self->_loadUIComplete();
  });
  _requestFailed = false;
  CRemoteCall::o()->request(ROUTE_STATE, rt::Value::object(), CRemoteCall::Action([weak](const rt::Value& reply) {
                              auto self = weak.lock();
                              // A reply that arrives after the module was left is dropped, leaving
                              // both the state and the failure flag untouched.
                              if (!self || !self->isEnter()) return;
                              if (!reply.isObject() || reply.has("errcode")) {
                                CToolLog::o()->info("CModuleCheckin: the state request failed: " +
                                                    rt::JSON::stringify(reply));
                                self->_requestFailed = true;
                                return;
                              }
                              self->_checkinState = reply;
                              self->_isRemoteFinished = true;
                              self->_checkAllLoaded();
                            }));
}

void CModuleCheckin::_loadUIComplete() {
  _isLocalFinished = true;
  _checkAllLoaded();
}

void CModuleCheckin::_checkAllLoaded() {
  // The isEnter test covers a library load that ends after the module was left.
  if (!_isLocalFinished || !_isRemoteFinished || !isEnter()) return;
  // Uses up the reply: when the library load completes after the gate has already opened, its call
  // stops here and no second map is built.
  _isRemoteFinished = false;
  const rt::Value state = _checkinState.get("state");
  if (state.isNumber() && state.asNumber() == 200) {
    _view = std::make_shared<CheckinMapView>(_checkinState, _callback);
    auto running = VUXDirector::o()->runningScene();
    std::shared_ptr<VFlashLayer> layer;
    if (auto flash = std::dynamic_pointer_cast<VFlashLayerScene>(running)) layer = flash->aboveLayer();
    else if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(running)) layer = both->flashScene->aboveLayer();
    if (layer) layer->addChild(_view);
    else CToolLog::o()->warn("CModuleCheckin: the running scene has no display-list above layer; the map is not shown");
    return;
  }
  // This map is not added to a scene and dies at the end of the function. The timers survive it
  // because they are kept outside the map, in the shared pair.
  auto hidden = std::make_shared<CheckinMapView>(_checkinState);
  hidden->SetNextCheckinTime();
  CEngine::exitModule(NAME);
}

void CModuleCheckin::callBack() {
  if (_callback.isFunction()) _callback.call();
}

void CModuleCheckin::onExit(const rt::Value& params) {
  // Stops an exit without an entry from running the chain and the callback.
  if (!isEnter()) return;
  _view = nullptr;
  CModuleBase::onExit(params);
  if (CBoardFlags::inBoard) return;
  auto manager = CEngine::sharedEngine()->moduleManager();
  auto module = manager ? manager->getModule("CModuleTask") : nullptr;
  auto* tasks = dynamic_cast<IDailyTaskStarter*>(module.get());
  std::weak_ptr<CModuleCheckin> weak = std::static_pointer_cast<CModuleCheckin>(shared_from_this());
  // Shared last step of the chain: it asks for a new activity and, once that is settled, runs the
  // stored callback.
  auto query = [weak] {
    if (auto self = weak.lock())
      self->_guideUserNewActivity([weak] {
        if (auto s = weak.lock()) s->callBack();
      });
  };
  if (!tasks) {
    CToolLog::o()->warn("CModuleCheckin: no task module; the new-activity query follows at once");
    query();
    return;
  }
  // tasks is a raw pointer into module, so module is captured with it to keep the object alive
  // until the answer comes.
  tasks->requireTasks([weak, module, tasks, query] {
    auto self = weak.lock();
    if (!self) return;
    if (IDailyTaskStarter::isTaskShowed) {
      self->callBack();
    } else if (!tasks->hasNewTask()) {
      query();
    } else {
      tasks->showCurrentTaskFromLocal(query);
    }
  });
}

// When cb is set it runs once on each path: nothing to show, no picture or scene, or the end of
// the input lock. The exit chain relies on this to reach its callback.
void CModuleCheckin::_guideUserNewActivity(std::function<void()> cb, bool isReconnect) {
  CRemoteCall::o()->request(ROUTE_ACTIVITY, rt::Value::object(), CRemoteCall::Action([cb, isReconnect](const rt::Value& reply) {
    const rt::Value status = reply.isObject() ? reply.get("status") : rt::Value();
    const rt::Value msg = reply.isObject() ? reply.get("msg") : rt::Value();
    const bool show = reply.isObject() && !reply.has("errcode") && status.isNumber() && status.asNumber() == 0 &&
                      !isReconnect && msg.isString() && !msg.asString().empty();
    if (!show) {
      if (cb) cb();
      return;
    }
    auto asset = GuideManager::inst()->getGuideAsset("guide5");
    auto scene = VUXDirector::o()->currentFlashScene();
    if (!asset || !scene) {
      CToolLog::o()->warn("CModuleCheckin: no guide5 picture or display-list scene; the notice is skipped");
      if (cb) cb();
      return;
    }
    auto clip = std::dynamic_pointer_cast<fl::MovieClip>(asset);
    if (clip) clip->gotoAndStop(20);
    const rt::Value html = reply.get("htmlMsg");
    // Only msg is escaped, because the field reads its text as HTML and a bare less-than sign in
    // msg would be taken for a tag. htmlMsg goes in as it came.
    const std::string body = html.isString() && !html.asString().empty() ? html.asString() : escapeHtml(msg.asString());
    auto field = clip ? clip->getChild<fl::TextField>("msg") : nullptr;
    if (field) CFontUtils::setEmbeddedFontsForHtmlTxt(field, rt::Value("<font face='fzltdhk'>" + body + "</font>"));
    else CToolLog::o()->warn("CModuleCheckin: guide5 has no msg field at frame 20");
    auto layer = scene->aboveLayer();
    layer->addChild(asset);
    std::weak_ptr<fl::DisplayObject> weakAsset = asset;
    std::weak_ptr<VFlashLayer> weakLayer = layer;
    // The picture and the layer are held weakly, so a scene torn down during the lock is not kept
    // alive by it. The removal is then skipped, but cb still runs.
    GuideManager::inst()->autoLock(asset, 0, "", 0, 0, 0, 0, [weakAsset, weakLayer, cb] {
      auto a = weakAsset.lock();
      auto l = weakLayer.lock();
      if (a && l) l->removeChild(a);
      if (cb) cb();
    });
  }));
}

void CModuleCheckin::_onReconnectedToServer(gpu::Event&) {
  _guideUserNewActivity(nullptr, true);
  // The flag needs no reset here, since onEnter clears it before asking again.
  if (_requestFailed) CEngine::enterModule(NAME);
}
