#include "pvp/CModuleHallLadderRank.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "pvp/HallLadderRankView.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallLadderRank::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  ++_entry;
  if (auto old = std::exchange(_view, nullptr)) old->removeFromParent(true);
  _params = params;
  _loadNetwork();
}

void CModuleHallLadderRank::_loadNetwork() {
  CEngine::enterModule("CModuleNetworkLoading");
  bool mine = _params.isObject() && _params.get("showMyRank").truthy();
  std::weak_ptr<CModuleHallLadderRank> me = std::static_pointer_cast<CModuleHallLadderRank>(shared_from_this());
  unsigned entry = _entry;
  CRemoteCall::o()->request(mine ? "main.ladderHandler.getMyNeighbours" : "main.ladderHandler.getTopPlayers",
                            rt::Value::object(), CRemoteCall::Action([me, entry, mine](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || entry != self->_entry) {
                                CEngine::exitModule("CModuleNetworkLoading");
                                return;
                              }
                              self->onList(reply, mine);
                            }));
}

void CModuleHallLadderRank::onList(const rt::Value& reply, bool mine) {
  CEngine::exitModule("CModuleNetworkLoading");
  if (reply.isObject() && reply.get("errcode").truthy()) {
    CToolLog::o()->warn("CModuleHallLadderRank: the list failed: " + rt::JSON::stringify(reply));
    rt::Value errmsg = reply.get("errmsg");
    if (mine && errmsg.truthy()) MessageBox::popWithData(rt::Value(errmsg.toString()));
    CEngine::exitModule("CModuleHallLadderRank");
    return;
  }
  auto cls = CClass::getClassDirect(HallLadderRankView::SYMBOL, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (!clip || !scene) {
    CToolLog::o()->error("CModuleHallLadderRank: no hall.laddertop in hall.swf or no display-list scene; no ranking");
    return;
  }
  _view = std::make_shared<HallLadderRankView>(clip);
  scene->normalLayer()->addChild(_view);
  if (mine) _view->currentState(HallLadderRankView::STATE_MINE);
  _view->refreshWithData(reply);
  if (mine) _view->scrollToMine();
}

void CModuleHallLadderRank::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  ++_entry;
  _params = nullptr;
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  CModuleBase::onExit(params);
}
