/*
 * Runs one matchmaking search at a time and ends it with a battle, a message or a cancel.
 * _findOpponent sends the join request and arms two push listeners and a timer, whose answers may
 * come in any order. Two marks sort them out: callbacks carry the _search number they were made
 * under, and _armed tells whether the search still waits. Found, timed out and refused all clear
 * the listeners and raise the number, so the first outcome wins and later ones no longer match.
 */
#include "pvp/CModuleBattleDouble.h"

#include "common/MessageBox.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "pvp/CHallConsts.h"
#include "pvp/HallWaitPairDialog.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace {
constexpr const char* kOpponentFound = "onOpponentFound";
constexpr const char* kHallTimeout = "onHallTimeout";
// The battle module's types (Free 2, Ladder 3, Arena 8).
constexpr int kBattleFree = 2, kBattleLadder = 3, kBattleArena = 8;
}  // namespace

// The empty string for an unknown mode is also what onEnter tests a mode with, so a new mode needs
// a case here as well as in leaveRoute and battleTypeOf.
const char* CModuleBattleDouble::joinRoute(int type) {
  switch (type) {
    case CHallConsts::Type_Free: return "hall.hallHandler.joinFreeBattle";
    case CHallConsts::Type_Ladder: return "hall.hallHandler.joinLadderBattle";
    case CHallConsts::Type_Arena: return "hall.hallHandler.joinArenaBattle";
    default: return "";
  }
}

const char* CModuleBattleDouble::leaveRoute(int type) {
  switch (type) {
    case CHallConsts::Type_Free: return "hall.hallHandler.leaveFreeBattle";
    case CHallConsts::Type_Ladder: return "hall.hallHandler.leaveLadderBattle";
    case CHallConsts::Type_Arena: return "hall.hallHandler.leaveArenaBattle";
    default: return "";
  }
}

// Translates the hall mode into the number handed to the battle module: Type_Ladder gives 3,
// Type_Arena gives 8. The 0 for an unknown mode does not come up in a search, because onEnter has
// replaced such a mode by then.
int CModuleBattleDouble::battleTypeOf(int type) {
  switch (type) {
    case CHallConsts::Type_Free: return kBattleFree;
    case CHallConsts::Type_Ladder: return kBattleLadder;
    case CHallConsts::Type_Arena: return kBattleArena;
    default: return 0;
  }
}

void CModuleBattleDouble::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  _hasFound = false;
  rt::Value type = params.isObject() ? params.get("type") : rt::Value();
  // A missing or falsy type keeps the mode of the last entry: after a ladder search, an entry
  // without a type searches the ladder again. The free mode is the fallback when no mode was ever
  // set.
  if (type.truthy()) _type = type.toInt();
  if (_type == 0) _type = CHallConsts::Type_Free;
  if (!*joinRoute(_type)) {
    CToolLog::o()->warn("CModuleBattleDouble: unknown hall mode " + std::to_string(_type) + "; a free search");
    _type = CHallConsts::Type_Free;
  }
  _findOpponent();
}

void CModuleBattleDouble::_findOpponent() {
  // A search still armed (entered again while searching) is dropped first.
  _clearMatchListener();
  // Raised before the request goes out, so callbacks of the previous search stop matching. If
  // search 1 is replaced by search 2, the late join reply of 1 compares 1 with 2 and does no more
  // than close its overlay.
  unsigned search = ++_search;
  // Held weakly, so a pending request, listener or timer does not keep the module alive.
  std::weak_ptr<CModuleBattleDouble> me = std::static_pointer_cast<CModuleBattleDouble>(shared_from_this());
  CEngine::enterModule("CModuleBlankLoading");
  CRemoteCall::o()->request(joinRoute(_type), rt::Value::object(),
                            CRemoteCall::Action([me, search](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self) return;
                              if (search != self->_search) {
                                // The search ended before its reply: only the overlay goes.
                                CEngine::exitModule("CModuleBlankLoading");
                                return;
                              }
                              self->onJoinReply(reply);
                            }));
  _foundListener = CRemoteCall::Action([me, search](const rt::Value& data) {
    auto self = me.lock();
    if (self && search == self->_search && self->_armed) self->_onOpponentFound(data);
  });
  _timeoutListener = CRemoteCall::Action([me, search](const rt::Value& data) {
    auto self = me.lock();
    if (self && search == self->_search && self->_armed) self->_onMatchTimeout(data);
  });
  CRemoteCall::o()->addEventListener(kOpponentFound, _foundListener);
  CRemoteCall::o()->addEventListener(kHallTimeout, _timeoutListener);
  _matchTimeout = rt::setTimeout(
      [me, search] {
        auto self = me.lock();
        if (self && search == self->_search && self->_armed) {
          // The timer has already fired; zeroing its handle first keeps _clearMatchListener from
          // clearing a spent timer.
          self->_matchTimeout = 0;
          self->_onMatchTimeout();
        }
      },
      MATCH_TIMEOUT_MS);
  _armed = true;
}

void CModuleBattleDouble::onJoinReply(const rt::Value& reply) {
  CEngine::exitModule("CModuleBlankLoading");
  rt::Value errcode = reply.isObject() ? reply.get("errcode") : rt::Value();
  // A reply that is no object counts as a refusal, just like a truthy errcode.
  if (!reply.isObject() || errcode.truthy()) {
    CToolLog::o()->warn("CModuleBattleDouble: the join was refused: " + rt::JSON::stringify(reply));
    _clearMatchListener();
    ++_search;
    CEngine::exitModule("CModuleNetworkLoading");
    CEngine::exitModule("CModuleBattleDouble");
    // The server's text, else the general failure text: a refused join never passes in silence.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
    return;
  }
  // A dialog opened after the search has ended would stay up, since the _clearMatchListener call
  // that closes it has already run.
  if (_hasFound || !_armed) return;
  std::weak_ptr<CModuleBattleDouble> me = std::static_pointer_cast<CModuleBattleDouble>(shared_from_this());
  _watingDialog = HallWaitPairDialog::popWithData([me] {
    if (auto self = me.lock()) self->_onCancelFindOpponent();
  });
}

// The pushed data is not read; the arrival of the push is the whole signal. The search is ended
// and this module left before the battle is entered.
void CModuleBattleDouble::_onOpponentFound(const rt::Value&) {
  _hasFound = true;
  _clearMatchListener();
  ++_search;
  CEngine::exitModule("CModuleBattleDouble");
  // The mode is copied into the retry function, which therefore works without this module object
  // and passes the mode back in as `type`.
  int type = _type;
  rt::Value retry = rt::Value::function([type](const rt::ValueList&) {
    CEngine::enterModule("CModuleBattleDouble", rt::Value::object({{"type", type}}));
    return rt::Value();
  });
  CEngine::enterModule("CModuleBattle",
                       rt::Value::object({{"battleType", battleTypeOf(type)}, {"onRetry", retry}}));
}

// Serves the server's push and the local timer alike. Whichever comes first disarms the other, so
// the message is shown once.
void CModuleBattleDouble::_onMatchTimeout(const rt::Value&) {
  _clearMatchListener();
  ++_search;
  CEngine::exitModule("CModuleBattleDouble");
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("BATTLE_MATCH_FAIL")));
  CToolLog::o()->debug("match time out");
}

// The search stays armed until the leave is answered. An opponent found in the meantime still
// starts the battle, and the leave reply, by then from an old search, merely takes the network
// overlay down.
void CModuleBattleDouble::_onCancelFindOpponent() {
  unsigned search = _search;
  std::weak_ptr<CModuleBattleDouble> me = std::static_pointer_cast<CModuleBattleDouble>(shared_from_this());
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(leaveRoute(_type), rt::Value::object(),
                            CRemoteCall::Action([me, search](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              auto self = me.lock();
                              if (self && search == self->_search) self->onLeaveReply(reply);
                            }));
}

void CModuleBattleDouble::onLeaveReply(const rt::Value& reply) {
  if (reply.isObject() && reply.get("errcode").truthy())
    CToolLog::o()->debug("CModuleBattleDouble: the leave was refused: " + rt::JSON::stringify(reply));
  _clearMatchListener();
}

// May be called at any stage and more than once: what it undoes is tested first and emptied
// afterwards, so a second call finds nothing left.
void CModuleBattleDouble::_clearMatchListener() {
  // Emptied before close(), so a call coming back here from the dialog would not close it twice.
  if (auto dialog = std::exchange(_watingDialog, nullptr)) dialog->close();
  // Removal is given the same Action that was added, which is why both listeners are kept as
  // members.
  if (_foundListener) CRemoteCall::o()->removeEventListener(kOpponentFound, _foundListener);
  if (_timeoutListener) CRemoteCall::o()->removeEventListener(kHallTimeout, _timeoutListener);
  _foundListener = nullptr;
  _timeoutListener = nullptr;
  if (_matchTimeout) rt::clearTimeout(std::exchange(_matchTimeout, 0u));
  _armed = false;
}

void CModuleBattleDouble::onExit(const rt::Value& params) { CModuleBase::onExit(params); }
