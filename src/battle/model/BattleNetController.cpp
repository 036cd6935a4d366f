/*
 * Takes the battle commands pushed by the server, sorts them by msgIndex into a queue and plays
 * them one at a time. A command goes from the push through enqueueCommand() and nextCommand() to
 * its handler, and the COMPLETE event lets the next one start, so a handler must see to it that
 * COMPLETE follows, at once or after its animation. Handlers change the duel held by
 * CDataModuleDuel and publish it again. When the queue can't be trusted to be whole, after a
 * reconnection or an overflow, the duel is reloaded. initialize() registers the listeners and
 * dispose() takes them off.
 */
#include "model/BattleNetController.h"

#include <algorithm>
#include <optional>

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/SkillConsts.h"
#include "rt/Loop.h"

namespace {
constexpr const char* kNetworkLoading = "CModuleNetworkLoading";

// A text key of a record: its text, or "" when missing or null.
std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }
}  // namespace

BattleNetController::~BattleNetController() {
  // _onPush doubles as the sign that listeners are registered; dispose() clears it, so they are
  // not removed twice.
  if (_onPush) dispose();
}

// The object must already be owned by a shared_ptr, so initialize() can't be called from the
// constructor.
std::weak_ptr<BattleNetController> BattleNetController::weakSelf() {
  return std::static_pointer_cast<BattleNetController>(shared_from_this());
}

void BattleNetController::initialize() {
  auto self = weakSelf();
  _disposed = false;
  _onPush = CRemoteCall::Action::bindWeak(self, &BattleNetController::_onNetworkBattleCommand);
  // The listeners hold weak pointers, so being registered on the bus does not keep the controller
  // alive.
  _onEscape = gpu::EventListener([self](gpu::Event& e) {
    if (auto me = self.lock()) me->_onEscapeError(&e);
  });
  _onComplete = gpu::EventListener([self](gpu::Event& e) {
    if (auto me = self.lock()) me->_onCommandComplete(&e);
  });
  _onReconnect = gpu::EventListener([self](gpu::Event& e) {
    if (auto me = self.lock()) me->_onReconnectServer(&e);
  });
  CRemoteCall::o()->addEventListener(PUSH_ROUTE, _onPush);
  CEventBus* bus = CEventBus::sharedBus();
  bus->addEventListener("onEscapeError", _onEscape);
  bus->addEventListener(COMPLETE, _onComplete);
  bus->addEventListener("KReconnectedToServer", _onReconnect);
}

void BattleNetController::dispose() {
  battleView(nullptr);
  // Set even when nothing was registered: replies, timers and dialogs that come back later test
  // this flag before they act.
  _disposed = true;
  if (!_onPush) return;
  CRemoteCall::o()->removeEventListener(PUSH_ROUTE, _onPush);
  CEventBus* bus = CEventBus::sharedBus();
  bus->removeEventListener("onEscapeError", _onEscape);
  bus->removeEventListener(COMPLETE, _onComplete);
  bus->removeEventListener("KReconnectedToServer", _onReconnect);
  _onPush = nullptr;
}

// who names the calling handler in the log; the result may be null, and each handler has to cope
// with that.
std::shared_ptr<Duel> BattleNetController::duel(const char* who) const {
  auto d = CDataModuleDuel::current();
  if (!d) CToolLog::o()->warn(std::string("BattleNetController.") + who + ": no duel held");
  return d;
}

void BattleNetController::publish(const std::shared_ptr<Duel>& d) {
  // Null is skipped, so handlers can publish without testing the duel first.
  if (d) CEngine::setData(CDataModuleDuel::NAME, rt::Value(d));
}

// Sent over the bus instead of calling the controller, so code that holds no controller, such as
// the skill animation's listener, can finish a command.
void BattleNetController::complete() { CEventBus::sharedBus()->dispatchEventWith(COMPLETE); }
void BattleNetController::startChoose() { CEventBus::sharedBus()->dispatchEventWith(START_CHOOSE); }

// ---- receiving and the queue ----

void BattleNetController::_onNetworkBattleCommand(const rt::Value& command) {
  if (!command.isObject()) {
    CToolLog::o()->warn("BattleNetController: a command that is no record was dropped");
    return;
  }
  auto d = CDataModuleDuel::current();
  std::string theirs = textOf(command["duelid"]);
  std::string ours = d ? textOf(d->duelid()) : std::string();
  // Dropped only when both ids are known and differ: with duel "12" held, a command for "9" is
  // ignored, while one without an id, or one arriving before a duel is held, goes through.
  if (!theirs.empty() && !ours.empty() && theirs != ours) return;
  CToolLog::o()->debug("BattleNetController: command " + textOf(command["subroute"]) + " " +
                       textOf(command["msgIndex"]));
  // After the player has left the fight, its end overtakes everything: the waiting commands are
  // thrown away and the end runs even while another command is playing.
  if (_checkIsEscapeCommand(command)) {
    clearQueue();
    _runCommand(command);
    return;
  }
  enqueueCommand(command);
  nextCommand();
}

bool BattleNetController::_checkIsEscapeCommand(const rt::Value& command) {
  if (textOf(command["subroute"]) != "onDuelEnd") return false;
  auto d = CDataModuleDuel::current();
  auto me = d ? d->myself() : nullptr;
  // The end alone is not enough; the local player must also carry one of the two flags, otherwise
  // it waits its turn in the queue.
  return me && (me->get("escape").truthy() || me->get("jumpBattle").truthy());
}

namespace {
bool isBroadcast(const rt::Value& command) { return textOf(command["subroute"]) == "onBroadcastDuel"; }

// Where a command with this msgIndex goes in the queue (nullopt: a waiting duplicate).
std::optional<size_t> insertionPoint(const rt::ValueList& items, int32_t index) {
  // Searches from the back, as new commands mostly belong there. With 3, 5, 7 waiting, 6 gives
  // position 2, 5 gives nullopt, and 1 runs off the front and gives 0.
  for (size_t i = items.size(); i-- > 0;) {
    int32_t number = items[i]["msgIndex"].toInt();
    // Index 0 means unnumbered and goes to the end without a duplicate test. An unnumbered command
    // also counts as smaller than a positive index, so a 3 arriving at [5, 0] is placed behind
    // both.
    if (index == 0 || number < index) return i + 1;
    if (number == index) return std::nullopt;
  }
  return 0;
}
}  // namespace

void BattleNetController::noteDropped(const rt::Value& command, const char* why) {
  // Logs the 1st drop, the 1001st and so on, so a flood of commands does not flood the log as
  // well.
  if (_dropped++ % 1000 != 0) return;
  CToolLog::o()->warn("BattleNetController: " + std::string(why) + "; dropped " +
                      textOf(command["subroute"]) + " " + textOf(command["msgIndex"]) + " (" +
                      std::to_string(_dropped) + " dropped so far)");
}

// Returns whether the caller may insert the command. Giving way is tried in order of cost: refuse
// an incoming broadcast, refuse while a reload is pending, remove a waiting command that can be
// spared, refuse when the end is waiting, and last of all reload the duel.
bool BattleNetController::makeRoomFor(const rt::Value& command) {
  if (isBroadcast(command)) {
    noteDropped(command, "the queue is full");
    return false;
  }
  if (_reloadAsked) {
    noteDropped(command, "the queue is full while the duel is reloaded");
    return false;
  }
  const rt::ValueList& items = _commandQueue.items();
  auto spare = [this](const rt::Value& c) {
    int32_t number = c["msgIndex"].toInt();
    // Broadcasts can be spared, and so can numbers already passed: with 12 as the last played, a
    // waiting 11 may go, a 13 may not. An unnumbered command is kept, since its place can't be
    // judged.
    return isBroadcast(c) || (number != 0 && number <= _lastPlayedIndex);
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (!spare(items[i])) continue;
    // Logged before the queue is replaced, because items refers to the old list; for the same
    // reason the loop is left straight after the replacement.
    noteDropped(items[i], "the queue is full");
    rt::ValueList next(items.begin(), items.end());
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
    _commandQueue = rt::Value::array(std::move(next));
    return true;
  }
  // A queued end makes a reload pointless, and clearing the queue for one would lose that end, so
  // the newcomer is dropped instead.
  for (const rt::Value& c : items)
    if (textOf(c["subroute"]) == "onDuelEnd") {
      noteDropped(command, "the queue is full and holds the end");
      return false;
    }
  CToolLog::o()->warn(
      "BattleNetController: the queue is full of commands the battle needs; the duel is reloaded");
  // The newcomer then goes into the emptied queue. An accepted reload reply clears it once more
  // before taking its own place there.
  clearQueue();
  reconnectServer();
  return true;
}

void BattleNetController::enqueueCommand(const rt::Value& command) {
  if (!command.truthy()) return;
  int32_t index = command["msgIndex"].toInt();
  // Duplicates are turned away before room is made, so that one can't push out another command or
  // set off a reload.
  if (!insertionPoint(_commandQueue.items(), index)) return;
  if (_commandQueue.size() >= MAX_QUEUE && !makeRoomFor(command)) return;
  // Read afresh, since makeRoomFor() may have replaced the list; a position worked out earlier
  // could be one too high.
  const rt::ValueList& items = _commandQueue.items();
  size_t at = insertionPoint(items, index).value_or(items.size());
  rt::ValueList next(items.begin(), items.end());
  next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), command);
  _commandQueue = rt::Value::array(std::move(next));
}

rt::Value BattleNetController::dequeueCommand() {
  if (_commandQueue.empty()) return nullptr;
  const rt::ValueList& items = _commandQueue.items();
  // Copied out before the queue is replaced by the list without it.
  rt::Value first = items.front();
  _commandQueue = rt::Value::array(rt::ValueList(items.begin() + 1, items.end()));
  return first;
}

void BattleNetController::clearQueue() { _commandQueue = rt::Value::array(); }

void BattleNetController::nextCommand() {
  if (_isQueueBusy) return;
  rt::Value command = dequeueCommand();
  if (!command.truthy()) return;
  // The maximum keeps the mark from falling when a command with a smaller number, or with none, is
  // played later.
  _lastPlayedIndex = std::max(_lastPlayedIndex, command["msgIndex"].toInt());
  // Raised before the handler runs. One that completes at once lowers it inside _runCommand();
  // raised afterwards, it would stay up and hold the queue for good.
  _isQueueBusy = true;
  _runCommand(command);
}

void BattleNetController::_onCommandComplete(gpu::Event*) {
  _isQueueBusy = false;
  nextCommand();
}

void BattleNetController::_runCommand(const rt::Value& command) {
  std::string subroute = textOf(command["subroute"]);
  if (subroute == "onDuelStart") {
    _onDuelStart(command);
  } else if (subroute == "onRoundStart") {
    _onRoundStart(command);
  } else if (subroute == "onPlayerChoosed") {
    _onPlayerChoosed(command);
  } else if (subroute == "onRoundEnd") {
    _onRoundEnd(command);
  } else if (subroute == "onBroadcastDuel") {
    _onBroadcastDuel(command);
  } else if (subroute == "onChooseTimeout") {
    _onChooseTimeout(command);
  } else if (subroute == "onReloadDuel") {
    _onReloadDuel(command);
  } else if (subroute == "onDuelEnd") {
    // Set before the handler, so that a reconnection during the closing scenes no longer reloads
    // the duel.
    _endPlayed = true;
    _onDuelEnd(command);
  } else {
    // Nothing would ever complete it: the queue would stand still behind it.
    CToolLog::o()->warn("BattleNetController: unknown command \"" + subroute + "\" skipped");
    complete();
  }
}

// ---- escape, reconnection ----

void BattleNetController::abandonBattle() {
  // The battle is left first, then the player is told. The event at the end makes
  // CModuleBattleRecovery, while it is entered, ask for a tower award.
  CEngine::exitModule("CModuleBattle", rt::Value::object({{"changeToNormalMusic", true}}));
  BattleSeams::o().message(CToolLanguage::o()->getLanguageString("BATTLE_HAS_END"));
  CEventBus::sharedBus()->dispatchEventWith("KEvent_Battle_End_Error");
}

void BattleNetController::_onEscapeError(gpu::Event*) {
  // An end already waiting explains the refused escape: the battle was over by then. It is played
  // at once, ahead of whatever stood before it.
  for (const rt::Value& command : _commandQueue.items()) {
    if (textOf(command["subroute"]) != "onDuelEnd") continue;
    // A copy is needed because command refers into the list that clearQueue() replaces.
    rt::Value end = command;
    clearQueue();
    _runCommand(end);
    return;
  }
  CToolLog::o()->warn(
      "BattleNetController: the escape was refused and no end is queued; the battle is abandoned");
  abandonBattle();
}

// Lets the queue's overflow take the same path as a real reconnection.
void BattleNetController::reconnectServer() { _onReconnectServer(nullptr); }

void BattleNetController::_onReconnectServer(gpu::Event*) {
  if (_endPlayed) {
    CToolLog::o()->debug("BattleNetController: reconnected after the end command ran; nothing is reloaded");
    return;
  }
  // With the end already waiting, the rest of the queue is enough to finish the battle, and no
  // reload is asked for.
  for (const rt::Value& command : _commandQueue.items())
    if (textOf(command["subroute"]) == "onDuelEnd") return;
  CEngine::enterModule(kNetworkLoading);
  std::weak_ptr<BattleNetController> self = weakSelf();
  // While this is set, a full queue refuses commands instead of asking for a second reload.
  _reloadAsked = true;
  CRemoteCall::o()->request(
      "battle.battleHandler.reloadDuel", rt::Value::object(),
      CRemoteCall::Action([self](const rt::Value& reply) {
        // The overlay is closed before the controller is tested, since it has to go even when the
        // battle was left in the meantime.
        CEngine::exitModule(kNetworkLoading);
        auto me = self.lock();
        if (!me || me->_disposed) return;
        me->_reloadAsked = false;
        // battleReplyRefused() lets a reply that is no record pass, hence the second test.
        if (battleReplyRefused(reply) || !reply.isObject()) {
          CToolLog::o()->warn("BattleNetController: reload refused (errcode " + textOf(reply["errcode"]) +
                              "); the battle is abandoned");
          me->abandonBattle();
          return;
        }
        // The reply stands for the present state, so older waiting commands are discarded. It is
        // played like a pushed command, by its own subroute, and waits if another command is still
        // playing.
        me->clearQueue();
        me->enqueueCommand(reply);
        me->nextCommand();
      }));
  // Sent right behind the reload request, without waiting for its reply.
  _notifyServerReady();
}

void BattleNetController::_notifyServerReady() {
  CRemoteCall::o()->request("battle.battleHandler.readyRound", rt::Value::object(),
                            CRemoteCall::Action([](const rt::Value&) {}));
}

// ---- the handlers ----

void BattleNetController::_onDuelStart(const rt::Value& command) {
  // The raw record is handed to the data module, and duel() then reads back the Duel object it
  // holds.
  CEngine::setData(CDataModuleDuel::NAME, command["duel"]);
  auto d = duel("_onDuelStart");
  if (d) {
    d->setServerTime(command["startTime"].toNumber());
    auto me = d->myself();
    if (me)
      _addCardStatstic(me->cardList());
    else
      CToolLog::o()->warn("BattleNetController._onDuelStart: the duel has no local player");
  }
  // The versus gate completes the start when its closing has played; with no gate up nobody would.
  bool gate = VersusGateHandOff::isGateUp();
  // The gate was asked once, before the event goes out, so a listener that changes it can't alter
  // who completes the start. The mark is set before the event for the same reason.
  if (gate) VersusGateHandOff::markStartWaiting();
  CEventBus::sharedBus()->dispatchEventWith("onDuelStart");
  if (!gate) complete();
}

void BattleNetController::_addCardStatstic(const rt::Value& cardList) {
  if (!cardList.isArray()) {
    CToolLog::o()->warn("BattleNetController._addCardStatstic: no card list");
    return;
  }
  rt::Value ids = rt::Value::array();
  // A card held twice adds its id twice, so the use count rises by copies. Entries that are no
  // Card, those with cardid 1011 and those without a cardorderid are passed over.
  for (const rt::Value& entry : cardList.items()) {
    auto card = entry.as<Card>();
    if (!card) continue;
    if (card->get("cardid").toInt() == 1011) continue;
    int32_t id = card->get("cardorderid").toInt();
    if (id != 0) ids.push(id);
  }
  BattleSeams::o().increaseCardUsedTimes(ids);
}

void BattleNetController::_onRoundStart(const rt::Value& command) {
  _notifyServerReady();
  auto d = duel("_onRoundStart");
  std::shared_ptr<Round> round;
  if (d) {
    if (command["round"].isObject()) round = d->setRoundData(command["round"]);
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  // With no table or no round there is nothing to play, so choosing opens at once and the queue
  // moves on.
  if (!_battleView || !round) {
    startChoose();
    complete();
    return;
  }
  IBattleTable* table = _battleView.get();
  // Two stages run one after the other: the table's round start, then the round's skill
  // operations. Choosing and the next command wait for the end of the second, so later commands
  // can't change the table during the playback.
  _battleView->playRoundStart([table, round] {
    auto player = BattleSeams::o().skillAnimation(table);
    player->operations(round->operations());
    // Once: the step player may say it again; it keeps the listener, the listener keeps only its flag.
    auto done = std::make_shared<bool>(false);
    player->addEventListener(BattleEvent::All_Skill_End, gpu::EventListener([done](gpu::Event&) {
                               if (*done) return;
                               *done = true;
                               startChoose();
                               complete();
                             }));
    player->start();
  });
}

void BattleNetController::_onPlayerChoosed(const rt::Value& command) {
  auto d = duel("_onPlayerChoosed");
  auto round = d ? d->getCurrentRound() : nullptr;
  if (round && command["round"].isObject()) round->refreshWithData(command["round"], d.get());
  rt::Value choose = command["choose"];
  std::shared_ptr<Card> card;
  bool popUp = false;
  // Only the opponent's choice is handled here; the player's own needs no reveal. Without a round
  // it can't be told whose it is, and the branch ends in a warning.
  if (choose.isObject() && !(round && round->isMyPlayer(textOrNull(choose["playerName"])))) {
    if (!round) {
      CToolLog::o()->warn("BattleNetController._onPlayerChoosed: a choice without a current round");
    } else {
      int32_t index = choose["cardIndex"].toInt();
      auto opponent = d->opponent();
      card = opponent ? opponent->cardAt(index) : nullptr;
      auto oppoChoose = std::make_shared<RoundChoose>();
      round->oppoChoose(oppoChoose);
      oppoChoose->initWithData(rt::Value::object({{"cardIndex", index}}), opponent);
      bool entrusting = _battleView && _battleView->isEntrusting();
      // The card is revealed only to a player who is choosing by hand: entrusting or an automatic
      // battle skips the dialog.
      popUp = !entrusting && !d->get("autoBattle").truthy();
      if (popUp && !card) {
        CToolLog::o()->warn("BattleNetController._onPlayerChoosed: the opponent's card " +
                            std::to_string(index) + " is missing");
        // Without a card there is nothing to reveal; clearing popUp lets the command complete
        // below.
        popUp = false;
      }
    }
  }
  publish(d);
  if (popUp) {
    _popOppoCardDialog(card, choose);
    // Returns without completing: the dialog's callback does that, which holds the queue while the
    // card is shown.
    return;
  }
  complete();
  startChoose();
}

void BattleNetController::_popOppoCardDialog(const std::shared_ptr<Card>& card, const rt::Value& choose) {
  auto dialog = BattleSeams::o().oppoCardDialog();
  std::weak_ptr<BattleNetController> self = weakSelf();
  dialog->popWithData(card ? rt::Value(card) : rt::Value(nullptr), [self] {
    auto me = self.lock();
    // After dispose() the events are held back, as they travel over the shared bus and could reach
    // the next battle's listeners.
    if (!me || me->_disposed) return;
    complete();
    startChoose();
  });
  // Called after the dialog was filled; a missing number counts as 0 and shows nothing.
  if (choose["soldierNum"].toInt() != 0) dialog->showSoldierNum(choose);
}

void BattleNetController::_onRoundEnd(const rt::Value& command) {
  auto d = duel("_onRoundEnd");
  if (!d) {
    // Both early exits complete the command, since no animation will run that could do it later.
    complete();
    return;
  }
  if (command["round"].isObject()) d->setRoundData(command["round"]);
  publish(d);
  auto round = d->getCurrentRound();
  if (!round) {
    CToolLog::o()->warn("BattleNetController._onRoundEnd: no current round " +
                        std::to_string(d->currentRound()));
    complete();
    return;
  }
  // From here on the command is not completed in this method: the queue stays busy until COMPLETE
  // is sent elsewhere.
  auto animation = BattleSeams::o().battleAnimation(_battleView.get());
  animation->round(round);
  if (!d->get("autoBattle").truthy()) {
    animation->start();
    return;
  }
  std::weak_ptr<BattleNetController> self = weakSelf();
  // An automatic battle pauses for 500 ms before the animation. The callback keeps the animation
  // alive until then, and starts nothing if the battle was disposed of during the pause.
  rt::setTimeout(
      [self, animation] {
        auto me = self.lock();
        if (!me || me->_disposed) return;
        animation->start();
      },
      500);
}

// Brings the held duel up to date without animation, which is why makeRoomFor() treats these
// commands as the first to go.
void BattleNetController::_onBroadcastDuel(const rt::Value& command) {
  if (auto d = duel("_onBroadcastDuel")) {
    if (command["round"].isObject()) d->setRoundData(command["round"]);
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  complete();
}

void BattleNetController::_onChooseTimeout(const rt::Value& command) {
  auto d = duel("_onChooseTimeout");
  auto round = d ? d->getCurrentRound() : nullptr;
  if (round) {
    // Only the two times of the current round change; the choices made so far stay as they are.
    round->set("chooseStartTime", command["chooseStartTime"]);
    round->set("chooseTotalTime", command["chooseTotalTime"]);
    publish(d);
  } else if (d) {
    CToolLog::o()->warn("BattleNetController._onChooseTimeout: no current round");
  }
  complete();
}

void BattleNetController::_onReloadDuel(const rt::Value& command) {
  if (auto d = duel("_onReloadDuel")) {
    d->setServerTime(command["startTime"].toNumber());
    if (command["round"].isObject()) {
      // The times belong to the round that setRoundData() gives back, and are skipped when it
      // gives none.
      if (auto round = d->setRoundData(command["round"])) {
        round->set("chooseStartTime", command["chooseStartTime"]);
        round->set("chooseTotalTime", command["chooseTotalTime"]);
      }
    }
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  // Cards may have been left halfway through a move by the interrupted play, so the table puts
  // them back in place for the reloaded state.
  if (_battleView)
    _battleView->resetCardPosition();
  else
    CToolLog::o()->warn("BattleNetController._onReloadDuel: no table view");
  complete();
}

void BattleNetController::_onDuelEnd(const rt::Value& command) {
  rt::Value params = rt::Value::object();
  auto d = duel("_onDuelEnd");
  if (d) {
    if (command["duel"].isObject()) d->refreshWithData(command["duel"]);
    publish(d);
  }
  // The duel is passed as null when none is held, so the key is there either way.
  params.set("duel", d ? rt::Value(d) : rt::Value(nullptr));
  rt::Value duelEnd = command["duelEnd"];
  if (duelEnd.isObject()) {
    params.set("reward", duelEnd["reward"]);
    params.set("win", duelEnd["win"]);
  } else if (!duelEnd.isNullish()) {
    // A missing or null duelEnd passes without a warning; just a value of another kind, such as a
    // text, is logged. In both cases reward and win stay unset.
    CToolLog::o()->warn("BattleNetController._onDuelEnd: the duel's end " + textOf(duelEnd) +
                        " is no record; no reward (" + PUSH_ROUTE + " onDuelEnd)");
  }
  rt::Value battleParam = BattleParams::params();
  params.set("battleParam", battleParam);
  // The battle type comes from the entry parameters, not from the command; 7 picks the guide form
  // of the gate.
  bool guide = battleParam.truthy() && battleParam["battleType"].toNumber() == CBattleConsts::GuideLevel;
  auto gate =
      BattleSeams::o().endGate(guide, [params] { CEngine::enterModule("CModuleBattleAccount", params); });
  auto layer = BattleSeams::o().endGateLayer();
  if (!layer) {
    CToolLog::o()->warn(
        "BattleNetController._onDuelEnd: no scene for the end gate; the result comes at once");
    // The gate can't be shown without a layer, so the result screen is entered here in place of
    // its callback. The return keeps the gate from being started as well, which could open the
    // result twice.
    CEngine::enterModule("CModuleBattleAccount", params);
    return;
  }
  gate->addTo(layer);
  // No COMPLETE is sent from this method: the end is the last command, and the gate's callback
  // leads on to the result screen.
  gate->refreshData(params);
}
