#include "pvp/CModuleHallArena.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/HallArenaIntroView.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallArena::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  const unsigned entry = entryNumber();
  _queryDone = _artDone = false;
  _reply = rt::Value();
  _art = nullptr;
  CEngine::enterModule("CModuleNetworkLoading");
  _overlayUp = true;
  std::weak_ptr<CModuleHallArena> me = std::static_pointer_cast<CModuleHallArena>(shared_from_this());
  CRemoteCall::o()->request(HallArenaIntroView::QUERY, rt::Value::object(),
                            CRemoteCall::Action([me, entry](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || !self->inEntry(entry)) return;
                              self->_queryDone = true;
                              self->_reply = reply;
                              self->finish();
                            }));
  CClass::getClassAsync(HallArenaIntroView::SYMBOL, "hall.swf", nullptr, [me, entry](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
    self->_art = cls ? cls->createAs<fl::MovieClip>() : nullptr;
    self->_artDone = true;
    self->finish();
  });
}

void CModuleHallArena::finish() {
  // A success without the player's arena record (`info`, an object) is a failure too: the lobby could
  // not tell which of its buttons the run allows.
  bool failed = _queryDone && (!_reply.isObject() || _reply.has("errcode") || !_reply.get("info").isObject());
  // A failed query ends the load at once; a missing art only with the query's answer (never inside
  // the entry itself).
  if (!failed && !(_queryDone && _artDone)) return;
  bool noArt = !_art;
  newEntry();  // the other task's answer is dropped
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleNetworkLoading");
  }
  if (failed || noArt) {
    if (failed) {
      CToolLog::o()->warn("CModuleHallArena: the arena state failed: " + rt::JSON::stringify(_reply));
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(_reply)));
    } else {
      CToolLog::o()->error("CModuleHallArena: no symbol hall.arenaIntro in hall.swf; no lobby");
    }
    // Nothing to show: the module leaves itself, so that its exit takes no scene away.
    CEngine::exitModule("CModuleHallArena");
    return;
  }
  _movieClip = std::exchange(_art, nullptr);
  _view = std::make_shared<HallArenaIntroView>(_movieClip, _reply);
  _scene = std::make_shared<VFlashLayerScene>();
  _scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(_scene);
}

void CModuleHallArena::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  if (_overlayUp) {
    _overlayUp = false;
    CEngine::exitModule("CModuleNetworkLoading");
  }
  if (auto scene = std::exchange(_scene, nullptr)) {
    auto view = std::exchange(_view, nullptr);
    VUXDirector::o()->removeScene(scene, [view] {
      if (view) view->removeFromParent(true);
    });
  }
  _view = nullptr;
  _movieClip = nullptr;
  CModuleBase::onExit(params);
}
