/*
 * Fetches the counts first and lays the lobby into an existing scene once a good reply is in. As
 * no scene is pushed, the view has to be removed by hand, both on exit and on a new entry.
 * _overlayUp makes sure the network overlay is taken down once, by the reply or by leaving,
 * whichever comes first.
 */
#include "pvp/CModuleHallFree.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/HallFreeIntroView.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallFree::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // The module can be entered again without an exit in between, so a lobby from the previous entry
  // may still be held here.
  if (_view) _view->removeFromParent(true);
  _view = nullptr;
  CEngine::enterModule("CModuleNetworkLoading");
  _overlayUp = true;
  _requestgetFreeTimes();
}

void CModuleHallFree::_requestgetFreeTimes() {
  // The reply is bound to the current entry; after newEntry() it no longer reaches onTimes.
  CRemoteCall::o()->request(ROUTE, rt::Value::object(),
                            CRemoteCall::Action(forThisEntry(
                                [](CModuleHallFree& self, const rt::Value& reply) { self.onTimes(reply); })));
}

void CModuleHallFree::onTimes(const rt::Value& reply) {
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleNetworkLoading");
  }
  if (!reply.isObject() || reply.get("errcode").truthy()) {
    CToolLog::o()->warn("CModuleHallFree: the free-battle counts failed: " + rt::JSON::stringify(reply));
    CEngine::exitModule("CModuleHallFree");
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    return;
  }
  // Looked up when the reply arrives, not on entry, because the scene may have changed during the
  // wait.
  auto scene = VUXDirector::o()->currentFlashScene();
  auto cls = CClass::getClassDirect(HallFreeIntroView::SYMBOL, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip || !scene) {
    CToolLog::o()->error("CModuleHallFree: no hall.freeIntro in hall.swf or no scene to show it on; no lobby");
    return;
  }
  _view = std::make_shared<HallFreeIntroView>(clip);
  scene->normalLayer()->addChild(_view);
  _view->refreshTimes(reply);
  // A success without a readable count: the lobby still serves (its count field stays empty), and the
  // player is told the count could not be had.
  if (!HallFreeIntroView::countReadable(reply))
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
}

void CModuleHallFree::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleNetworkLoading");
  }
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  CModuleBase::onExit(params);
}
