/*
 * Gathers four independent replies in _data and opens the lobby over the running scene when the
 * last one is in. The handlers store their part and call _checkAllLoaded, which returns until the
 * four keys are filled, so the order of the replies does not matter. A bad top list, ladder record
 * or barred group makes the module leave itself, while a bad score reward counts as an empty list.
 * _data is also the sign of a live entry: an object after onEnter, null after onExit.
 */
#include "pvp/CModuleHallLadder.h"

#include <cmath>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/HallLadderIntroView.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

void CModuleHallLadder::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // Entered before the requests because onMyScore writes the record into this data module.
  CEngine::enterDataModule("CDataLadderMyScore");
  CEngine::enterModule("CModuleNetworkLoading");
  // Has to be an object before the first request, since request() drops replies while it is not.
  _data = rt::Value::object();
  _requestTopPlayers();
  _requestMyScore();
  _requestDenyGroup();
  _requestScoreReward();
}

// Sends a request and passes its reply to the given member function, provided the entry is still
// current and _data is still an object.
void CModuleHallLadder::request(const char* route, const rt::Value& params,
                                void (CModuleHallLadder::*onReply)(const rt::Value&)) {
  auto handle = forThisEntry([onReply](CModuleHallLadder& self, const rt::Value& reply) {
    if (self._data.isObject()) (self.*onReply)(reply);
  });
  CRemoteCall::o()->request(route, params, CRemoteCall::Action(handle));
}

void CModuleHallLadder::_requestTopPlayers() {
  request("main.ladderHandler.getTopPlayers", rt::Value::object({{"num", 3}}), &CModuleHallLadder::onTopPlayers);
}
void CModuleHallLadder::_requestMyScore() {
  request("main.ladderHandler.getMyScore", rt::Value::object(), &CModuleHallLadder::onMyScore);
}
void CModuleHallLadder::_requestDenyGroup() {
  request("main.ladderHandler.getDenyGroup", rt::Value::object(), &CModuleHallLadder::onDenyGroup);
}
void CModuleHallLadder::_requestScoreReward() {
  request("main.ladderHandler.getUserScoreReward", rt::Value::object(), &CModuleHallLadder::onScoreReward);
}

// `readable` is the caller's own check of the reply's shape; a truthy errcode fails the reply
// whatever its shape. When this returns true the module has been told to leave and the player has
// been informed, so the caller must return without storing anything.
bool CModuleHallLadder::failed(const rt::Value& reply, const char* what, bool readable) {
  if (!(reply.isObject() && reply.get("errcode").truthy()) && readable) return false;
  CToolLog::o()->warn(std::string("CModuleHallLadder: ") + what + (readable ? " failed: " : " is unreadable: ") +
                      rt::JSON::stringify(reply));
  CEngine::exitModule("CModuleNetworkLoading");
  CEngine::exitModule("CModuleHallLadder");
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
  return true;
}

void CModuleHallLadder::onTopPlayers(const rt::Value& reply) {
  if (failed(reply, "the top players", reply.isArray())) return;
  _data.set("topPlayerList", reply);
  _checkAllLoaded();
}

void CModuleHallLadder::onMyScore(const rt::Value& reply) {
  const rt::Value score = reply.isObject() ? reply.get("score") : rt::Value();
  // A score of 0 is a valid record and passes; a missing or null score, or one that is not a
  // finite number, does not.
  if (failed(reply, "the ladder record", !score.isNullish() && std::isfinite(score.toNumber()))) return;
  CEngine::setData("CDataLadderMyScore", reply);
  if (!_data.isObject()) return;  // a listener of the record left the lobby
  // Just a mark that the record has arrived; the record itself lives in the data module.
  _data.set("myScore", true);
  _checkAllLoaded();
}

void CModuleHallLadder::onDenyGroup(const rt::Value& reply) {
  if (failed(reply, "the barred group", reply.isObject())) return;
  _data.set("denyGroup", reply);
  _checkAllLoaded();
}

void CModuleHallLadder::onScoreReward(const rt::Value& reply) {
  if (!reply.isObject() || reply.get("errcode").truthy()) {
    CToolLog::o()->warn("CModuleHallLadder: the score rewards failed: " + rt::JSON::stringify(reply));
    _data.set("scoreRewardList", rt::Value::array());
  } else {
    rt::Value list = reply.get("rewardList");
    if (!list.isArray()) {
      // Without a list the lobby would wait for it for good: it opens with no score rewards.
      CToolLog::o()->warn("CModuleHallLadder: the score reward reply has no reward list: " +
                          rt::JSON::stringify(reply));
      list = rt::Value::array();
    }
    _data.set("scoreRewardList", list);
    _data.set("rewardTips", reply.get("tips"));
  }
  _checkAllLoaded();
}

void CModuleHallLadder::_checkAllLoaded() {
  // A lobby that is already up is not built a second time.
  if (!_data.isObject() || _view) return;
  for (const char* key : {"denyGroup", "myScore", "topPlayerList", "scoreRewardList"}) {
    rt::Value v = _data.get(key);
    // An array counts as arrived even when empty, so a player without score rewards still gets the
    // lobby. With three keys filled and denyGroup missing, the check stops here and waits for the
    // next reply.
    if (!v.truthy() && !v.isArray()) return;
  }
  CEngine::exitModule("CModuleNetworkLoading");
  auto cls = CClass::getClassDirect(HallLadderIntroView::SYMBOL, "hall.swf");
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (!clip || !scene) {
    CToolLog::o()->error("CModuleHallLadder: no hall.ladderIntro in hall.swf or no display-list scene; no lobby");
    return;
  }
  _view = std::make_shared<HallLadderIntroView>(clip);
  scene->normalLayer()->addChild(_view);
  _view->initWithData(_data);
}

void CModuleHallLadder::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  newEntry();
  CEngine::exitDataModule("CDataLadderMyScore");
  if (auto view = std::exchange(_view, nullptr)) view->removeFromParent(true);
  // Null also stops a handler that is still running, such as onMyScore when setData led to this
  // exit: its isObject test then fails.
  _data = nullptr;
  CModuleBase::onExit(params);
}
