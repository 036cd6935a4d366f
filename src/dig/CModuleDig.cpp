/*
 * Entry starts the library load and the record request side by side, and a shared counter lets the
 * one that finishes last build the screen. Each pending step holds the module weakly and remembers
 * the number of the entry that started it; leaving takes a new number, so late steps no longer
 * match. The record reaches the view through CEngine's "CDataDigInfo" rather than by argument.
 */
#include "dig/CModuleDig.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/CDataDigInfo.h"
#include "data/GuideService.h"
#include "dig/DigView.h"
#include "extensions/UmengameManager.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

rt::Value CModuleDig::_getDigConfigInfo(const std::string& digid) { return DigManager::getDigConfigInfo(digid); }

void CModuleDig::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // Read after newEntry(), so that it names this entry and not the one before.
  const unsigned entry = entryNumber();
  _params = params.isObject() ? params : rt::Value::object();
  if (!_params.get("chapter").truthy()) _params.set("chapter", 1);
  CEngine::enterModule("CModuleNetworkLoading", nullptr);
  // Both copies of the callback share this count: 2 becomes 1 with the first success and 0 with
  // the second. A refused record does not call back, so the count stays above 0 and no scene is
  // built.
  auto left = std::make_shared<int>(2);
  std::weak_ptr<CModuleDig> me = std::static_pointer_cast<CModuleDig>(shared_from_this());
  auto done = [me, entry, left] {
    if (--*left != 0) return;
    auto self = me.lock();
    if (self && self->inEntry(entry)) self->_allLoadComplete();
  };
  _loadUI(done);
  _loadNetwork(done);
}

void CModuleDig::_loadUI(std::function<void()> cb) {
  CClass::loadSwf({LIBRARY}, nullptr, [cb](const rt::ValueList&) { cb(); });
}

void CModuleDig::_loadNetwork(std::function<void()> cb) {
  std::weak_ptr<CModuleDig> me = std::static_pointer_cast<CModuleDig>(shared_from_this());
  auto handle = [me, cb, entry = entryNumber()](const rt::Value& reply) {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) {
      CEngine::exitModule("CModuleNetworkLoading");
      return;
    }
    rt::Value digInfo = reply.isObject() ? reply.get("digInfo") : rt::Value();
    // A success without the record (none, or no object) is a failure too: the screen would stand on
    // nothing it could dig or collect with.
    if (!reply.isObject() || reply.get("errcode").truthy() || !digInfo.isObject()) {
      CToolLog::o()->warn("CModuleDig: the dig record was refused or missing: " + rt::JSON::stringify(reply));
      // The player is told either way: the server's text, else the general failure text
      // (the connection-failure text when nothing came back).
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
      CEngine::exitModule("CModuleNetworkLoading");
      CEngine::exitModule("CModuleDig");
      return;
    }
    rt::Value digid = digInfo.get("digid");
    rt::Value row = _getDigConfigInfo(digid.isNullish() ? "" : digid.toString());
    // Compared loosely, so that a chapter 1 matches a row's "1". Without a row there is nothing to
    // compare and the entry goes on.
    if (row.isObject() && !rt::Value::looseEquals(row.get("chapter"), self->_params.get("chapter"))) {
      MessageBox::popWithData(rt::Value("不要贪心哦，您已经在第" + row.get("chapter").toString() + "章进行挖掘啦~"));
      CEngine::exitModule("CModuleDig");
      CEngine::exitModule("CModuleNetworkLoading");
      return;
    }
    // Stored before cb(), which may run _allLoadComplete at once, and that reads the record back
    // from CEngine.
    CEngine::setData("CDataDigInfo", digInfo);
    cb();
  };
  CRemoteCall::o()->request(INFO_ROUTE, rt::Value::object(), CRemoteCall::Action(handle));
}

void CModuleDig::_allLoadComplete() {
  CEngine::exitModule("CModuleNetworkLoading");
  _view = std::make_shared<DigView>();
  auto scene = std::make_shared<VFlashLayerScene>();
  scene->normalLayer()->addChild(_view);
  VUXDirector::o()->pushScene(scene, nullptr, true);
  _view->initData(_params);
  if (GuideService::inst()->isGuide(GUIDE, 1)) {
    _view->refreshWithData(CEngine::getData("CDataDigInfo"));
    return;
  }
  // On this path the refresh is left to the view, which does it when the last digger has spoken.
  GuideService::inst()->nextGuide(GUIDE);
  UmengameManager::Event("EVENT_DIGGUIDE_ENTER");
  _view->showSpeak();
  _view->isGuide = true;
}

void CModuleDig::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  _params = nullptr;
  if (_view) {
    auto view = _view;
    std::weak_ptr<CModuleDig> me = std::static_pointer_cast<CModuleDig>(shared_from_this());
    // The callback keeps the view alive until the pop has run, and clears _view only if it is
    // still the same one, so a view built by a new entry meanwhile is kept.
    VUXDirector::o()->popScene([me, view] {
      auto self = me.lock();
      if (self && self->_view == view) self->_view = nullptr;
    });
  }
  CModuleBase::onExit(params);
}
