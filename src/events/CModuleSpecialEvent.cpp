/*
 * Runs the special event screen: a Starling list of events under a Flash frame, with the fight
 * information of the selected row fetched from the server. An entry loads the art, the background
 * and the event list in parallel, builds both views, plays a drama first if one was asked for, and
 * then pushes the scene and focuses a row. The records in _eventList are shared and changed in
 * place, so a mark such as "drama_played" is seen by later lookups. Callbacks that touch the
 * screen after a wait hold a weak pointer and mostly the entry number, so a late reply to an entry
 * that was left does nothing. Server pushes reload the list, and a completion award is kept until
 * showComplete asks for it.
 */
#include "events/CModuleSpecialEvent.h"

#include <algorithm>

#include "artlib/StarlingSwfManager.h"
#include "assets/CClass.h"
#include "assets/VFlashImagePreload.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "events/SpecialEvtListStarling.h"
#include "events/SpecialEvtView.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolAsync.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rewards/RewardBox.h"
#include "rt/Json.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {
constexpr const char* kOverlay = "CModuleNetworkLoading";
constexpr const char* kBattleAccount = "CModuleBattleAccount";

// A reply that is no object fails. An object without "errcode" passes here, so callers that need
// an explicit success use fightFailed, and the list request checks for its array separately.
bool failed(const rt::Value& reply) { return !reply.isObject() || reply.get("errcode").toInt() != 0; }
// A fight (or a paid reset) taken says so (errcode 0): an empty reply did nothing.
bool fightFailed(const rt::Value& reply) { return failed(reply) || !reply.has("errcode"); }
// An event's fight information: its fighters and the boss's hit points.
bool fightInfoFailed(const rt::Value& reply) {
  // "memInfo" is not demanded: RUI uses it only to name the killer and copes without it.
  return failed(reply) || !reply.get("users").isArray() || !reply.get("leftHp").isNumber();
}

void logRefusal(const char* route, const rt::Value& reply) {
  CToolLog::o()->warn(std::string("CModuleSpecialEvent: ") + route + " refused: " + rt::JSON::stringify(reply));
}

// Leaves the battle result screen if it is still entered. It can be called when no battle came
// before, as the module may then be absent or not entered.
void leaveBattleAccount() {
  auto account = CEngine::sharedEngine()->moduleManager()->getModule(kBattleAccount);
  if (account && account->isEnter()) CEngine::exitModule(kBattleAccount);
}

// Enters the drama module and hands it "after" as its callback. Whatever must follow the drama,
// such as showing the frame again, belongs in "after", not behind this call.
void enterDrama(const rt::Value& dramaId, std::function<void()> after) {
  CEngine::enterModule("CModuleDRAMA",
                       rt::Value::object({{"dramaID", dramaId.toInt()}, {"callback", rt::Value::function([after](const rt::ValueList&) {
                                                                            after();
                                                                            return rt::Value();
                                                                          })}}));
}

// The boss's head picture of a configuration row (the default head without a picture id).
std::string headOf(const rt::Value& cfg) {
  // A missing, null or empty picture id all give the default; an id of 8123 gives
  // "card_head_8123_1.png".
  rt::Value pic = cfg.isObject() ? cfg.get("bigheadpic") : rt::Value();
  std::string id = pic.isNullish() ? "" : pic.toString();
  return id.empty() ? "card_head_8000_1.png" : "card_head_" + id + "_1.png";
}
}  // namespace

CModuleSpecialEvent::CModuleSpecialEvent() : CModuleBase(NAME) {
  // Heard for the whole run on whichever instance is registered.
  _onBattleBack = gpu::EventListener([](gpu::Event&) {
    // The listener captures no instance and looks up the registered one when the event fires, so
    // it cannot reach a destroyed module.
    if (auto self = registered()) self->onBattleBack();
  });
  CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_BATTLE_END_BACK, _onBattleBack);
}

CModuleSpecialEvent::~CModuleSpecialEvent() = default;

std::shared_ptr<CModuleSpecialEvent> CModuleSpecialEvent::registered() {
  return featureService<CModuleSpecialEvent>(NAME);
}

// Sends a request with the loading overlay up. The overlay is taken down before onReply runs, so a
// dialog or module opened there does not come up beneath it, and it goes down even if the module
// that asked is gone, because the action holds only onReply.
void CModuleSpecialEvent::behindOverlay(const std::string& route, const rt::Value& msg,
                                        std::function<void(const rt::Value&)> onReply) {
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request(route, msg, CRemoteCall::Action([onReply](const rt::Value& reply) {
                              CEngine::exitModule(kOverlay);
                              onReply(reply);
                            }));
}

// ---- entry and exit

void CModuleSpecialEvent::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  newEntry();
  // Each asynchronous step below compares this number through current(). Leaving or entering again
  // draws a new number and so cancels the steps still waiting.
  unsigned entry = entryNumber();
  _pushed = false;
  _killOut = false;
  // Later code calls get() on this value without a check, so an entry without parameters gets an
  // empty object.
  _enterParam = params.truthy() ? params : rt::Value::object();
  CEngine::enterModule(kOverlay);
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  // Both push actions are kept as members because onExit must pass the same ones to
  // removeEventListener. They hold the module weakly, so a registered action does not keep it
  // alive.
  _updatePush = CRemoteCall::Action([me](const rt::Value& msg) {
    if (auto self = me.lock()) self->onEventUpdate(msg);
  });
  _completePush = CRemoteCall::Action([me](const rt::Value& msg) {
    if (auto self = me.lock()) self->onEventComplete(msg);
  });
  CRemoteCall::o()->addEventListener(PUSH_UPDATE, _updatePush);
  CRemoteCall::o()->addEventListener(PUSH_COMPLETE, _completePush);
  // Records whether the card art was really taken, so that an abandoned or failed entry gives back
  // a reference only if it holds one.
  auto gpuLoaded = std::make_shared<bool>(false);
  // The order of the tasks matters: allLoaded expects four results and reads the list reply at
  // index 2. Only the list task reports an error; the two libraries and the background just signal
  // that they are finished, and a missing library symbol is noticed later, when the clip is
  // created.
  std::vector<CToolAsync::Task> tasks{
      [](CToolAsync::Done done) { CClass::loadSwf({LIBRARY}, nullptr, [done](const rt::ValueList&) { done({}); }); },
      [gpuLoaded](CToolAsync::Done done) {
        StarlingSwfManager::o()->loadStarlingSwf(GPU_LIBRARY, [done, gpuLoaded] {
          *gpuLoaded = true;
          done({});
        }, 30, StarlingSwfManager::FORMAT_DEFAULT);
      },
      [](CToolAsync::Done done) {
        CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([done](const rt::Value& reply) {
                                    // A success without its list of events is a failure too: nothing to show.
                                    if (!failed(reply) && !reply.get("eventList").isArray()) {
                                      CToolLog::o()->warn("CModuleSpecialEvent: the event list brought no list: " +
                                                          rt::JSON::stringify(reply));
                                      return done({rt::Value("event list without its events")});
                                    }
                                    // The first value given to done is the error and the second
                                    // the result, so a success passes an undefined error before
                                    // the reply.
                                    if (!failed(reply)) return done({rt::Value(), reply});
                                    CToolLog::o()->warn("CModuleSpecialEvent: the event list was refused: " +
                                                        rt::JSON::stringify(reply));
                                    // The refusal is handed on: its text tells the player.
                                    done({reply.isObject() && reply.truthy()
                                              ? reply
                                              : rt::Value("event list refused")});
                                  }));
      },
      [](CToolAsync::Done done) {
        VUXAtfPreload::create()->preload(BACKGROUND, [done](const rt::Value&, const std::shared_ptr<rt::ByteArray>&) {
          done({});
        });
      },
  };
  CToolAsync::parallel(tasks, [me, entry, gpuLoaded](const rt::ValueList& args) {
    auto self = me.lock();
    if (!self || !self->current(entry)) {
      // A load of an entry that was left builds nothing; its reference to the card art goes.
      CEngine::exitModule(kOverlay);
      if (*gpuLoaded) StarlingSwfManager::o()->disposeStarlingSwf(GPU_LIBRARY, false);
      return;
    }
    self->allLoaded(args, *gpuLoaded);
  });
}

// Receives the error in args[0] and the task results in args[1]. It either builds the screen and
// starts the push, or gives back the card art, leaves the module and shows why.
void CModuleSpecialEvent::allLoaded(const rt::ValueList& args, bool gpuLoaded) {
  CEngine::exitModule(kOverlay);
  rt::Value err = args.size() > 0 ? args[0] : rt::Value();
  rt::Value results = args.size() > 1 ? args[1] : rt::Value();
  bool ok = !err.truthy() && results.isArray() && results.size() == 4 && results[2].isObject();
  // The symbol is looked up only after a good load, so the error logged below means a missing clip
  // and not a failed request.
  auto cls = ok ? CClass::getClassDirect(SYMBOL, LIBRARY) : nullptr;
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (ok && !clip) CToolLog::o()->error(std::string("CModuleSpecialEvent: no ") + SYMBOL + " in " + LIBRARY);
  if (!ok || !clip) {
    // No screen: nothing will release the card art this entry took.
    if (gpuLoaded) StarlingSwfManager::o()->disposeStarlingSwf(GPU_LIBRARY, false);
    // Leaving comes before the message. No view exists yet and _pushed is false, so onExit pops no
    // scene.
    CEngine::exitModule(NAME);
    // The player is told (the server's text, else the general failure text): no dead tap.
    MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(err)));
    return;
  }
  rt::Value reply = results[2];
  // The list view is made first because the frame's constructor takes it, and takeList must fill
  // _eventList before either view is refreshed from it.
  _starlingView = std::make_shared<SpecialEvtListStarling>();
  _scene = std::make_shared<VFlashStarlingScene>();
  _scene->starlingScene->normalLayer()->addChild(_starlingView);
  _mainView = std::make_shared<SpecialEvtView>(clip, _starlingView);
  takeList(reply, true);
  _mainView->refreshMemList(_eventList);
  _starlingView->RefreshListViewWithData(_eventList, false, false);
  _scene->flashScene->normalLayer()->addChild(_mainView);
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  unsigned entry = entryNumber();
  // Shared by the direct path and the path after a drama. It checks the entry again because the
  // player may have left while the drama ran.
  auto push = [me, entry, reply](bool fromDrama) {
    auto self = me.lock();
    if (!self || !self->current(entry)) return;
    // Set before the push and not in its callback, so an exit during the transition still pops the
    // scene.
    self->_pushed = true;
    VUXDirector::o()->pushScene(self->_scene, [me, entry, reply, fromDrama] {
      auto s = me.lock();
      if (s && s->current(entry)) s->afterPush(reply, fromDrama);
    }, true);
  };
  // With a drama requested, the scene is not pushed until the drama calls back. The frame stays
  // hidden until then.
  rt::Value dramaid = _enterParam.get("dramaid");
  if (!dramaid.truthy()) {
    push(false);
    return;
  }
  hideMainView();
  enterDrama(dramaid, [me, entry, push] {
    auto self = me.lock();
    if (!self || !self->current(entry)) return;
    self->showMainView();
    rt::Value orderId = self->_enterParam.get("event_order_id");
    rt::Value r = self->getEventData(orderId);
    // The record belongs to _eventList, so this mark stops RUI from playing the event's drama
    // again when afterPush focuses that row.
    if (r.isObject()) r.set("drama_played", 1);
    CRemoteCall::o()->request(PLAY_DRAMA_ROUTE, rt::Value::object({{"event_order_id", orderId}}),
                              CRemoteCall::Action([](const rt::Value&) {}));
    // On this path the battle result screen is left before the push; passing true to push tells
    // afterPush not to do it again.
    leaveBattleAccount();
    push(true);
  });
}

// Runs once the scene is up. The cool-down is set from the reply's own server time, and focus then
// sends the first fight information request.
void CModuleSpecialEvent::afterPush(const rt::Value& reply, bool fromDrama) {
  if (_mainView) _mainView->setCoolDownTime(reply.get("nextCoolDownTime"), reply.get("serverTime"));
  if (!fromDrama) leaveBattleAccount();
  focus(_enterParam.get("event_order_id"));
}

// Selects the row of an event. It relies on "myindex" from takeList and falls back to row 0 when
// the id is missing or no longer in the list.
void CModuleSpecialEvent::focus(const rt::Value& orderid) {
  int index = 0;
  if (!orderid.isNullish()) {
    rt::Value r = getEventData(orderid);
    if (r.isObject()) index = r.get("myindex").toInt();
  }
  scrollTo(index);
  RUI(index);
}

void CModuleSpecialEvent::onExit(const rt::Value& params) {
  if (!isEnter()) return;
  // A new number makes the callbacks of this entry stale before anything is released.
  newEntry();
  _killOut = false;
  CRemoteCall::o()->removeEventListener(PUSH_UPDATE, _updatePush);
  CRemoteCall::o()->removeEventListener(PUSH_COMPLETE, _completePush);
  // The views are copied because release may run after the pop, when the members can already
  // belong to another entry. The frame was built on the list view and is disposed before it.
  auto list = _starlingView;
  auto frame = _mainView;
  auto release = [list, frame] {
    if (frame) frame->dispose();
    if (list && !list->disposed()) list->dispose();
  };
  if (_pushed) {
    std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
    VUXDirector::o()->popScene([me, list, release] {
      release();
      auto self = me.lock();
      // If the module was entered again while the scene was popping, the members hold new views.
      // They are cleared only if they still hold the ones just released.
      if (self && self->_starlingView == list) {
        self->_mainView = nullptr;
        self->_starlingView = nullptr;
        self->_scene = nullptr;
      }
    });
  } else {
    release();
    _mainView = nullptr;
    _starlingView = nullptr;
    _scene = nullptr;
  }
  _pushed = false;
  CModuleBase::onExit(params);
}

// ---- the list

void CModuleSpecialEvent::takeList(const rt::Value& reply, bool withCost) {
  // Replaces the list and adds what the views need to each record. A reply without an array leaves
  // an empty list, and withCost false keeps the reset price already known.
  rt::Value list = reply.get("eventList");
  _eventList = list.isArray() ? list : rt::Value::array();
  if (withCost) _cdcost = reply.get("cdcost").toInt();
  rt::Value serverTime = reply.get("serverTime");
  int i = 0;
  for (const auto& record : _eventList.items()) {
    if (record.isObject()) {
      record.set("serverTime", serverTime);
      // The index also counts entries that are no objects, so it matches the position in
      // _eventList: for a record, a null and a record, the two records get 0 and 2.
      record.set("myindex", i);
      record.set("headpic", headOf(SpecialEvtHelper::getCFGById(record.get("event_id"))));
    }
    ++i;
  }
  _userInfoCache = reply.get("usersInfo");
}

// Shows the home screen's entrance with the first event, but only if some are uncompleted and the
// list has entries. A missing or unreadable count compares false and hides it.
void CModuleSpecialEvent::homeEntrance(const rt::Value& reply) {
  auto home = featureService<IHomeScreen>("CModuleMainSceneStarling");
  if (!home) return;
  rt::Value list = reply.get("eventList");
  if (reply.get("uncompleteNum").toNumber() > 0 && list.isArray() && list.size() > 0)
    home->showSpEnter(list[0]);
  else
    home->hideSpEnter();
}

// Returns the list's own record, so changes to it last until the next takeList. The comparison is
// loose so that an id sent as text can match a number; the first match wins, and null means not
// found.
rt::Value CModuleSpecialEvent::getEventData(const rt::Value& eventOrderId) const {
  for (const auto& record : _eventList.items())
    if (record.isObject() && rt::Value::looseEquals(record.get("event_order_id"), eventOrderId)) return record;
  return nullptr;
}

// The cache is keyed by the user id as text and is replaced with each list. An undefined result
// means that nothing is known of the user.
rt::Value CModuleSpecialEvent::getUserInfo(const rt::Value& uid) const {
  if (!_userInfoCache.isObject() || uid.isNullish()) return rt::Value();
  return _userInfoCache.get(uid.toString());
}

void CModuleSpecialEvent::scrollTo(const rt::Value& index) {
  if (_starlingView) _starlingView->scrollTO(index);
}

// Updates the arrows for a row and then loads its fight information. With three rows, row 0 shows
// only the right arrow, row 1 both and row 2 only the left. An empty list hides both and sends no
// request.
void CModuleSpecialEvent::RUI(int index) {
  if (!_mainView || !_starlingView) return;
  int length = static_cast<int>(_eventList.size());
  if (length == 0) {
    _mainView->hideLeft();
    _mainView->hideRight();
    return;
  }
  if (index < length - 1) _mainView->showRight(); else _mainView->hideRight();
  if (index > 0) _mainView->showLeft(); else _mainView->hideLeft();
  rt::Value record = index >= 0 && index < length ? _eventList[index] : rt::Value();
  rt::Value orderId = record.isObject() ? record.get("event_order_id") : rt::Value();
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  unsigned entry = entryNumber();
  behindOverlay(FIGHT_INFO_ROUTE, rt::Value::object({{"event_order_id", orderId}}), [me, entry, index, record](const rt::Value& reply) {
    auto self = me.lock();
    if (!self || !self->current(entry)) return;
    // Without usable fight information the row cannot be shown, so after the message the whole
    // module is left. A lack of money gets its own dialog instead of the error text.
    if (fightInfoFailed(reply)) {
      logRefusal(FIGHT_INFO_ROUTE, reply);
      if (reply.isObject() && reply.get("errcode").toInt() == kNoMoney)
        NoMoneyDialog::popNoDiamondDialog();
      else
        MessageBox::popWithData(rt::Value(errorText(reply)));
      CEngine::exitModule(NAME);
      return;
    }
    self->crtFigthInfo = reply;
    reply.set("myindex", index);
    if (self->_starlingView) self->_starlingView->formatSelectItem(reply, index);
    // The killer is looked up only when no hit points are left, as the last id in "users". With
    // leftHp 0 and users 7 and 9, the name comes from memInfo "9"; if that member is missing, no
    // killer is set.
    rt::Value boss = rt::Value::object({{"left_hp", reply.get("leftHp")}});
    if (!(boss.get("left_hp").toNumber() > 0)) {
      rt::Value users = reply.get("users");
      rt::Value mem = reply.get("memInfo");
      if (users.isArray() && users.size() > 0 && mem.isObject()) {
        rt::Value killer = mem.get(users[users.size() - 1].toString());
        if (killer.isObject()) boss.set("killer", killer.get("nickname"));
      }
    }
    rt::Value cfg = record.isObject() ? SpecialEvtHelper::getCFGById(record.get("event_id")) : rt::Value();
    rt::Value big = cfg.isObject() ? cfg.get("bigheadpic") : rt::Value();
    // Without a picture id the frame keeps the head it already shows.
    if (big.truthy() && self->_mainView) self->_mainView->setBigHead("event/" + big.toString() + ".png");
    self->crtBossHpAndKiller = boss;
    boss.set("myindex", index);
    if (self->_starlingView) self->_starlingView->updateBossHPAndKiller(boss, index);
    rt::Value played = record.isObject() ? record.get("drama_played") : rt::Value();
    // The drama plays only if the record has the field and it equals 0; a record without it plays
    // none. It is marked as played before the drama starts, so selecting the row again does not
    // repeat it.
    if (!played.isUndefined() && rt::Value::looseEquals(played, rt::Value(0))) {
      record.set("drama_played", 1);
      self->hideMainView();
      rt::Value orderId = record.get("event_order_id");
      enterDrama(cfg.isObject() ? cfg.get("dramaid") : rt::Value(), [me, orderId] {
        if (auto s = me.lock()) s->showMainView();
        // The local mark is lost when a refreshed list replaces the records, so the server is told
        // as well. Its answer is not used.
        CRemoteCall::o()->request(PLAY_DRAMA_ROUTE, rt::Value::object({{"event_order_id", orderId}}),
                                  CRemoteCall::Action([](const rt::Value&) {}));
      });
    }
  });
}

// ---- fights and the cool-down

std::string CModuleSpecialEvent::errorText(const rt::Value& reply) {
  // The server's text may sit one level deeper, as an "errmsg" inside the "errmsg" object, and is
  // then preferred. Other forms are left to failureText.
  rt::Value m = reply.isObject() ? reply.get("errmsg") : rt::Value();
  if (m.isObject()) {
    rt::Value inner = m.get("errmsg");
    if (inner.truthy()) return inner.toString();
  }
  return NetWorkCheckUtil::failureText(reply);
}

// Starts the player's own fight. The battle module is entered only after an explicit errcode 0 and
// is given just the battle type, not the reply.
void CModuleSpecialEvent::fight(const rt::Value& eventOrderId) {
  behindOverlay(FIGHT_ROUTE, rt::Value::object({{"event_order_id", eventOrderId}}), [](const rt::Value& reply) {
    if (fightFailed(reply)) {
      logRefusal(FIGHT_ROUTE, reply);
      MessageBox::popWithData(rt::Value(errorText(reply)));
      return;
    }
    CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", BATTLE_TYPE_EVENT_FIRST}}));
  });
}

// Starts a fight in another player's event with the chosen card. It enters the same battle type as
// fight, but reads a refusal's "errmsg" directly as text.
void CModuleSpecialEvent::helpFight(const rt::Value& eventOrderId, const rt::Value& cardorderid,
                                    const rt::Value& evtCreatorId) {
  behindOverlay(HELP_FIGHT_ROUTE,
                rt::Value::object({{"event_order_id", eventOrderId}, {"card_order_id", cardorderid}, {"fuid", evtCreatorId}}),
                [](const rt::Value& reply) {
                  if (fightFailed(reply)) {
                    logRefusal(HELP_FIGHT_ROUTE, reply);
                    rt::Value m = reply.isObject() ? reply.get("errmsg") : rt::Value();
                    MessageBox::popWithData(rt::Value(m.isNullish() ? NetWorkCheckUtil::failureText(reply) : m.toString()));
                    return;
                  }
                  CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", BATTLE_TYPE_EVENT_FIRST}}));
                });
}

// Pays to end the cool-down. While one request is out, a further call is dropped with a warning
// and its cb is never run, so a double tap sends one reset.
void CModuleSpecialEvent::killCD(std::function<void()> cb) {
  if (_killOut) {
    CToolLog::o()->warn("CModuleSpecialEvent.killCD: a reset is out already; this one is ignored");
    return;
  }
  _killOut = true;
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  behindOverlay(KILL_CD_ROUTE, rt::Value::object(), [me, cb](const rt::Value& reply) {
    // Cleared before the reply is judged, so a refused reset can be tried again.
    if (auto self = me.lock()) self->_killOut = false;
    if (fightFailed(reply)) {
      logRefusal(KILL_CD_ROUTE, reply);
      MessageBox::popWithData(rt::Value(errorText(reply)));
      return;
    }
    if (cb) cb();
  });
}

// The cool-down state lives in the frame, so without a screen the answer is false.
bool CModuleSpecialEvent::isCDing() const { return _mainView && _mainView->isCDing; }

void CModuleSpecialEvent::showMainView() {
  if (_mainView) _mainView->setVisible(true);
}

void CModuleSpecialEvent::hideMainView() {
  if (_mainView) _mainView->setVisible(false);
}

// ---- outside calls and pushes

void CModuleSpecialEvent::trigerFromClient() {
  CRemoteCall::o()->request(TRIGGER_ROUTE, rt::Value::object(), CRemoteCall::Action([](const rt::Value&) {}));
}

// Uses the list only to update the home entrance. _eventList stays untouched, and a failed request
// leaves the entrance as it was.
void CModuleSpecialEvent::checkEvents() {
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (self && !failed(reply)) self->homeEntrance(reply);
                            }));
}

// Reloads the list and then focuses the given event. The entrance, the records and the price are
// updated even with no screen open; the views follow only if both exist. A failed request changes
// nothing.
void CModuleSpecialEvent::refreshList(const rt::Value& orderid) {
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([me, orderid](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || failed(reply)) return;
                              self->homeEntrance(reply);
                              self->takeList(reply, true);
                              if (!self->_mainView || !self->_starlingView) return;
                              self->_mainView->refreshMemList(self->_eventList);
                              self->_starlingView->RefreshListViewWithData(self->_eventList, false, false);
                              self->_mainView->setCoolDownTime(reply.get("nextCoolDownTime"), reply.get("serverTime"));
                              self->focus(orderid);
                            }));
}

// Reloads only if the pushed event is the one selected; updates to other rows are ignored.
void CModuleSpecialEvent::onEventUpdate(const rt::Value& rtdata) {
  int sel = _starlingView ? _starlingView->getSelectIndex() : -1;
  if (sel < 0 || _eventList.size() == 0) return;
  rt::Value data = rtdata.isObject() ? rtdata.get("data") : rt::Value();
  rt::Value orderId = data.isObject() ? data.get("event_order_id") : rt::Value();
  // The selection can lie past the end: onEventComplete may store a shorter list without
  // refreshing the list view. With row 2 selected and two records left, there is nothing to
  // compare.
  if (static_cast<size_t>(sel) >= _eventList.size()) return;
  rt::Value record = _eventList[sel];
  if (record.isObject() && rt::Value::looseEquals(record.get("event_order_id"), orderId)) refreshList(orderId);
}

// Keeps the award for showComplete and shows nothing by itself. The list is then reloaded without
// the price, and only the frame is refreshed, so the list view keeps its rows and selection.
void CModuleSpecialEvent::onEventComplete(const rt::Value& rtdata) {
  _evtCmp = true;
  _evtCmpAward = rtdata;
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
                              auto self = me.lock();
                              if (!self || failed(reply)) return;
                              self->takeList(reply, false);
                              if (self->_mainView) self->_mainView->refreshMemList(self->_eventList);
                            }));
}

void CModuleSpecialEvent::onBattleBack() { trigerFromClient(); }

void CModuleSpecialEvent::showComplete() {
  if (!_evtCmp) return;
  std::weak_ptr<CModuleSpecialEvent> me = std::static_pointer_cast<CModuleSpecialEvent>(shared_from_this());
  // Cleared before the award module opens, so a completion is presented once. The award data
  // stays, because showCmpAward reads it when the module calls back.
  _evtCmp = false;
  CEngine::enterModule("CModuleSpecialEventAward", rt::Value::object({{"cb", rt::Value::function([me](const rt::ValueList&) {
                                                                         if (auto self = me.lock()) self->showCmpAward();
                                                                         return rt::Value();
                                                                       })}}));
}

// Turns award data into items for the reward box: one item per copy of a card, but a single item
// per amount. Two copies of card 8123 and 500 coins give three items. The total is capped at
// kMaxRewardItems, and what is left out is counted for the log.
rt::Value CModuleSpecialEvent::rewardItems(const rt::Value& d) {
  rt::Value items = rt::Value::array();
  if (!d.isObject()) return items;
  size_t dropped = 0;
  auto add = [&](const char* name, const rt::Value& value) {
    if (items.size() >= kMaxRewardItems) {
      ++dropped;
      return;
    }
    items.push(rt::Value::object({{"name", name}, {"value", value}}));
  };
  rt::Value cards = d.get("card");
  if (cards.isObject()) {
    for (const auto& k : cards.keys()) {
      // A count that is no number becomes NaN, which fails the loop test and adds no card.
      double n = cards.get(k).toNumber();
      for (double c = 0; c < n; ++c) {
        if (items.size() >= kMaxRewardItems) {
          // Counts the remaining copies at once instead of looping over them: with 10 copies and
          // the list full after 3, 7 are dropped. The bound keeps the conversion to an integer
          // valid for huge or infinite counts.
          dropped += static_cast<size_t>(std::min(n - c, 1e9));
          break;
        }
        add("cardid", rt::Value(k));
      }
    }
  }
  // Each pair is the key in the award data and the name of the item, which differ for "ldticket".
  static const char* const kAmounts[][2] = {{"fragment", "fragment"}, {"diamond", "diamond"}, {"ldticket", "ticket"}, {"coin", "coin"}};
  for (const auto& a : kAmounts) {
    rt::Value v = d.get(a[0]);
    // Missing, zero and negative amounts give no item. One that no longer fits is counted as
    // dropped by add.
    if (v.toNumber() > 0) add(a[1], v);
  }
  if (dropped > 0)
    CToolLog::o()->warn("CModuleSpecialEvent: the completion award is cut to " + std::to_string(kMaxRewardItems) +
                        " items; " + std::to_string(dropped) + " left out");
  return items;
}

// Last step of the completion, run when the award module calls back. An award that is no object is
// treated as empty and gives a box without items.
void CModuleSpecialEvent::showCmpAward() {
  rt::Value award = _evtCmpAward.isObject() ? _evtCmpAward : rt::Value::object();
  RewardBox::popWithData(rt::Value(award.get("msg").toString()), rewardItems(award.get("data")));
}
