/*
 * Brings up the world map in asynchronous steps: load the art, build the view in a scene not yet
 * pushed, ask for the progress, then push. One entry number, opened in onEnter, is handed through
 * the whole chain and checked as each step resumes, which is what makes late loads and replies
 * harmless. The scene is pushed only after a usable reply, so a failure never shows a half-filled
 * map. Progress is stored before the view redraws, and the caller hears last.
 */
#include "story/CModuleWorldMap.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventConsts.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "services/WorldMapEntry.h"
#include "story/StoryData.h"
#include "story/WorldMapView.h"
#include "ui/VFlashScene.h"

bool CModuleWorldMap::isEntering() { return WorldMapEntry::isEntering(); }
void CModuleWorldMap::isEntering(bool value) { WorldMapEntry::isEntering(value); }

void CModuleWorldMap::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _enterParam = params;
  // The number is taken before any load starts, so even a load that ends at once is matched
  // against this entry.
  const unsigned entry = openEntry();
  CEngine::enterModule(story::OVERLAY);
  moduleUI(entry);
}

void CModuleWorldMap::moduleUI(unsigned entry) {
  std::weak_ptr<CModuleWorldMap> me = std::static_pointer_cast<CModuleWorldMap>(shared_from_this());
  // The weak pointer lets the module go while the load runs; the entry number covers the case
  // where it lives on but was left or entered again.
  CClass::loadSwf({LIBRARY}, nullptr, [me, entry](const rt::ValueList&) {
    if (auto self = me.lock()) self->onModuleUILoaded(entry);
  });
}

void CModuleWorldMap::onModuleUILoaded(unsigned entry) {
  if (!inEntry(entry)) return;
  auto cls = CClass::getClassDirect(SYMBOL, "world.swf");
  auto mc = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!mc) {
    CToolLog::o()->error(std::string("CModuleWorldMap: no symbol ") + SYMBOL + " after loading " + LIBRARY +
                         "; the map is left");
    CEngine::exitModule(story::OVERLAY);
    CEngine::exitModule(NAME);
    return;
  }
  _mainView = std::make_shared<WorldMapView>(mc);
  // The scene is only built here. It stays off the screen until the reply arrives, while the
  // overlay covers the wait.
  _mainScence = std::make_shared<VFlashLayerScene>();
  _mainScence->normalLayer()->addChild(_mainView);
  moduleRequest(entry);
}

void CModuleWorldMap::moduleRequest(unsigned entry) {
  std::weak_ptr<CModuleWorldMap> me = std::static_pointer_cast<CModuleWorldMap>(shared_from_this());
  CRemoteCall::o()->request(ROUTE, rt::Value::object(), CRemoteCall::Action([me, entry](const rt::Value& reply) {
                              if (auto self = me.lock()) self->onModuleRequestComplete(reply, entry);
                            }));
}

void CModuleWorldMap::onModuleRequestComplete(const rt::Value& reply, unsigned entry) {
  if (!inEntry(entry)) return;
  CEngine::exitModule(story::OVERLAY);
  // Until "guide3" is at step 1 the map is pushed invisible.
  if (_mainView) _mainView->setVisible(GuideService::inst()->isGuide("guide3", 1));
  rt::Value progress = reply.isObject() ? reply.get("progress") : rt::Value();
  // A missing or zero errcode is no refusal. So {errcode: 0, progress: []} goes on to a locked
  // map, while {errcode: 0} alone fails for want of a list.
  const bool refused = reply.isObject() && reply.get("errcode").truthy();
  // A success without its progress list is a failure too: the map would stand locked for a player who
  // has played (an empty list is a player with no progress, drawn locked).
  if (refused || !progress.isArray()) {
    CToolLog::o()->warn(std::string("CModuleWorldMap: the progress was ") + (refused ? "refused: " : "no list: ") +
                        rt::JSON::stringify(reply));
    // The module is left before the message opens, so the player reads it with the map already
    // gone.
    CEngine::exitModule(NAME);
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)), nullptr, false);
    return;
  }
  if (progress.size() == 0)
    CToolLog::o()->warn("CModuleWorldMap: the progress reply holds no rows; the map is drawn locked");
  std::weak_ptr<CModuleWorldMap> me = std::static_pointer_cast<CModuleWorldMap>(shared_from_this());
  // This runs once the scene is up, which may be after a leave, hence another entry check. The
  // progress goes into the data module before refreshUI, and cb comes last, when the map is drawn.
  pushOwnScene(_mainScence, [me, entry, progress] {
    auto self = me.lock();
    if (!self || !self->inEntry(entry)) return;
    CEngine::setData(CModules::D_STORY_PROGRESS, progress);
    isEntering(false);
    if (self->_mainView) self->_mainView->refreshUI();
    rt::Value cb = self->_enterParam.isObject() ? self->_enterParam.get("cb") : rt::Value();
    if (cb.isFunction()) cb.call();
  });
}

void CModuleWorldMap::onExit(const rt::Value& params) {
  // Closing the entry makes every load or reply still under way fail its check; when no entry is
  // open, there is nothing to leave.
  if (!closeEntry()) return;
  CModuleBase::onExit(params);
  // A leave during the load or the request needs this, because the late step returns at its entry
  // check before reaching its own overlay exit.
  CEngine::exitModule(story::OVERLAY);
  // The map goes once its scene has, unless the module was entered again meanwhile.
  auto view = _mainView;
  // The view is captured by value, so the detaching acts on the map being left even if a later
  // entry has put a new one in _mainView.
  auto unhook = [view] {
    if (view) view->removeFromParent(false);
  };
  popOwnScene(unhook, [this] {
    _mainView = nullptr;
    _mainScence = nullptr;
  });
}
