/*
 * Asks the server for one of two ranking lists and lays it over the running scene once it arrives.
 * Each entry calls newEntry and removes the former view first; the callback is bound through
 * forThisEntry, so an answer reaches onList only for the entry that asked. onList then either
 * leaves with a message or builds the view.
 */
#include "pvp/CModuleHallLadderRank.h"

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/HallLadderRankView.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallLadderRank::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  if (auto old = std::exchange(_view, nullptr)) old->removeFromParent(true);
  _params = params;
  _loadNetwork();
}

void CModuleHallLadderRank::_loadNetwork() {
  CEngine::enterModule("CModuleNetworkLoading");
  // Read once and captured by value, so the route asked and the way the answer is shown stay the
  // same choice even if _params changes in between.
  bool mine = _params.isObject() && _params.get("showMyRank").truthy();
  auto onList =
      forThisEntry([mine](CModuleHallLadderRank& self, const rt::Value& reply) { self.onList(reply, mine); });
  CRemoteCall::o()->request(mine ? "main.ladderHandler.getMyNeighbours" : "main.ladderHandler.getTopPlayers",
                            rt::Value::object(), CRemoteCall::Action([onList](const rt::Value& reply) {
                              // An answer of an entry left takes only the overlay away.
                              CEngine::exitModule("CModuleNetworkLoading");
                              onList(reply);
                            }));
}

void CModuleHallLadderRank::onList(const rt::Value& reply, bool mine) {
  if (!reply.isArray()) {
    CToolLog::o()->warn("CModuleHallLadderRank: the list failed or is no list: " + rt::JSON::stringify(reply));
    CEngine::exitModule("CModuleHallLadderRank");
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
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
  // The state comes before the rows, and scrolling comes last because the player's row has to be
  // there first.
  if (mine) _view->currentState(HallLadderRankView::STATE_MINE);
  _view->refreshWithData(reply);
  if (mine) _view->scrollToMine();
}

void CModuleHallLadderRank::onExit(const rt::Value& params) {
  // A second leave stops here; on the first, newEntry cuts off an answer still on its way.
  if (!isEnter()) return;
  newEntry();
  _params = nullptr;
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  CModuleBase::onExit(params);
}
