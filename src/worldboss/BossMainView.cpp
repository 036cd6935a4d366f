/*
 * Runs the world boss screen: binds the fields and buttons of the art, fills them from the data
 * list given to show, and keeps them current through bus events and two timers. initUI has to come
 * before any writing, so onInitialize, show and setCoolDownTime each call it, and it does its work
 * once. One timer covers the cool-down between two server times, the other counts _bossTime down.
 * Buttons open other modules or boxes, or start the paid reset in onReset. Timer ticks and event
 * listeners hold the view weakly, and onDispose takes them off again.
 */
#include "worldboss/BossMainView.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "worldboss/BossRuleBox.h"
#include "worldboss/CModuleBoss.h"
#include "common/HeadImageLoader.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "kernel/TaskTimer.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "rt/Loop.h"

namespace {
// The errcode on which onReset opens the no-diamond dialog in place of the general message.
constexpr int kNoMoney = 2002;

// Fields the art lacks are null and are skipped here, so callers need no check of their own.
void write(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}
void shown(const std::shared_ptr<fl::DisplayObject>& o, bool v) {
  if (o) o->setVisible(v);
}
// Pads to at least two digits: 7 gives "07", 123 stays "123". Expects no negative value.
std::string pad(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }
// Lets show read a nested list that is missing as undefined values.
rt::Value at(const rt::Value& a, size_t i) { return a.isArray() ? a.at(i) : rt::Value(); }
}  // namespace

BossMainView::BossMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  // Not owned by the view: onFight locks the pointer and does nothing when the module is gone.
  _controller = std::dynamic_pointer_cast<CModuleBoss>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleBoss"));
  if (_ui) addChild(_ui);
}

BossMainView::~BossMainView() = default;

// Needs a shared_ptr to own the view already, so it cannot be used in the constructor; the
// listeners are therefore hooked up from onInitialize.
std::weak_ptr<BossMainView> BossMainView::weakSelf() {
  return std::static_pointer_cast<BossMainView>(shared_from_this());
}

bool BossMainView::cdTimerRunning() const { return _cdTimer && _cdTimer->running(); }

// Part seconds are cut off: 3725900 ms is 3725 s and gives "01", "02", "05". Zero, negative and
// NaN input gives three times "00".
std::vector<std::string> BossMainView::format(double milliseconds) {
  long long total = milliseconds > 0 ? static_cast<long long>(std::floor(milliseconds / 1000)) : 0;
  return {pad(total / 3600), pad(total % 3600 / 60), pad(total % 60)};
}

void BossMainView::onInitialize() {
  VFlashLayer::onInitialize();
  initUI();
  initListeners();
}

void BossMainView::initUI() {
  if (_bound) return;
  // Set before the check for the art, so a view without art logs its error once.
  _bound = true;
  if (!_ui) {
    CToolLog::o()->error("BossMainView: built without its art; nothing shown");
    return;
  }
  auto& ui = *_ui;
  _cardView = CardFaces::newCardView(nullptr);
  if (_cardView) {
    _cardView->setScaleX(CARD_SCALE);
    _cardView->setScaleY(CARD_SCALE);
    if (auto pos = ui.getChild<fl::MovieClip>("cardPos")) pos->addChild(_cardView);
  }
  _cardbtn = ui.getChild<fl::DisplayObject>("cardBtn");
  _ruleBtn = ui.getChild<fl::DisplayObject>("ruleBtn");
  _rankBtn = ui.getChild<fl::DisplayObject>("rankBtn");
  _closeBtn = ui.getChild<fl::DisplayObject>("closeBtn");
  _resetBtn = ui.getChild<fl::DisplayObject>("resetBtn");
  _fightBtn = ui.getChild<fl::DisplayObject>("fightBtn");
  shown(_resetBtn, false);
  auto timeMC = ui.getChild<fl::MovieClip>("bossTimeMC");
  _bossTimeMC = timeMC;
  // Looks in the main clip first and then in the boss time clip, so a text may sit in either.
  auto text = [&](const char* name) {
    auto t = ui.getChild<fl::TextField>(name);
    return t || !timeMC ? t : timeMC->getChild<fl::TextField>(name);
  };
  _myDTxt = text("myDamageTxt");
  _myRankTxt = text("myRankTxt");
  _bossHPTxt = text("bossHPTxt");
  // These are lookup keys and must match the child names in the art exactly; a name that matches
  // nothing gives a null field, which later writes skip without a word.
  const char* names[] = {"playerName1", "playerName2", "playName3"};
  const char* damages[] = {"PlayerD1", "playerD2", "playerD3"};
  for (int i = 0; i < 3; ++i) {
    _name[i] = text(names[i]);
    _d[i] = text(damages[i]);
  }
  _hourTxt = text("hourTxt");
  _minuteTxt = text("minutTxt");
  _secondTxt = text("secondTxt");
  _s1Txt = text("s1");
  _s2Txt = text("s2");
  _bhourTxt = text("bhourTxt");
  _bminuteTxt = text("bminutTxt");
  _bsecondTxt = text("bsecondTxt");
  _bs1Txt = text("bs1");
  _bs2Txt = text("bs2");
  for (const auto& f : {_myDTxt, _myRankTxt, _name[0], _name[1], _name[2], _d[0], _d[1], _d[2]}) write(f, "");
  for (const auto& f : {_myDTxt, _myRankTxt, _bossHPTxt, _name[0], _name[1], _name[2], _d[0], _d[1], _d[2], _hourTxt,
                        _minuteTxt, _secondTxt, _s1Txt, _s2Txt, _bhourTxt, _bminuteTxt, _bsecondTxt, _bs1Txt, _bs2Txt})
    if (f) {
      CFontUtils::setEmbeddedFonts(f);
      // Keeps the texts from catching taps meant for what lies under them.
      f->setMouseEnabled(false);
    }
  _cdTimer = std::make_shared<TaskTimer>();
  // The boss's time left is the server's: a tick a second of the wall clock at any clock rate.
  _bossLeftTimer = std::make_shared<rt::Timer>(rt::Loop::main().fromWall(1000));
  for (int i = 0; i < 3; ++i) {
    _heads[i] = std::make_shared<HeadImageLoader>(93, 93, -1);
    // Slot 0 goes into "headMC1". Without a holder the loader still exists, so updateRankList can
    // use it as usual.
    if (auto holder = ui.getChild<fl::MovieClip>("headMC" + std::to_string(i + 1))) holder->addChild(_heads[i]);
  }
}

// Remembers button and listener as a pair, because onDispose needs the same listener object to
// remove it.
void BossMainView::listen(const std::shared_ptr<fl::DisplayObject>& button, void (BossMainView::*method)(rt::Event&)) {
  if (!button) return;
  auto listener = rt::EventListener::bindWeak(weakSelf(), method);
  button->addEventListener("click", listener);
  _clicks.emplace_back(button, listener);
}

void BossMainView::initListeners() {
  // _rankListener marks the whole set as hooked up, so a second call adds no duplicates.
  if (!_rankListener) {
    // The view owns its timers and tick listeners; a strong pointer in them would keep it alive
    // through a cycle.
    auto me = weakSelf();
    _cdTick = gpu::EventListener([me](gpu::Event&) {
      if (auto self = me.lock()) self->onTimeChange();
    });
    if (_cdTimer) _cdTimer->addEventListener(TaskTimer::TIME_CHANGE, _cdTick);
    _bossTick = rt::EventListener([me](rt::Event&) {
      if (auto self = me.lock()) self->onBossTimer();
    });
    if (_bossLeftTimer) _bossLeftTimer->addEventListener(rt::Timer::TIMER, _bossTick);
    listen(_closeBtn, &BossMainView::onClose);
    listen(_cardbtn, &BossMainView::onCard);
    listen(_resetBtn, &BossMainView::onReset);
    listen(_ruleBtn, &BossMainView::onRule);
    listen(_rankBtn, &BossMainView::onRank);
    listen(_fightBtn, &BossMainView::onFight);
    _rankListener = gpu::EventListener::bindWeak(me, &BossMainView::onRankUpdate);
    _hpListener = gpu::EventListener::bindWeak(me, &BossMainView::onBossHPUpdate);
    _myDataListener = gpu::EventListener::bindWeak(me, &BossMainView::onMyDataUpdate);
    CEventBus::sharedBus()->addEventListener("boss_rank_update", _rankListener);
    CEventBus::sharedBus()->addEventListener("boss_hp_update", _hpListener);
    CEventBus::sharedBus()->addEventListener("boss_mydata_update", _myDataListener);
  }
}

// Positions in data: 0 hit points, 1 ranking, 2 the cool-down list (its 1 is the end, its 2 the
// server's time), 3 the boss's seconds left, 5 and 6 the player's damage and rank, 7 the award
// card's id.
void BossMainView::show(const rt::Value& data) {
  initUI();
  updateMyRankAndScore(at(data, 5), at(data, 6));
  updateRankList(at(data, 1));
  _awardCardID = at(data, 7);
  if (!_awardCardID.isNullish()) {
    _cardInfo = std::make_shared<Card>();
    // An unknown id is logged, and the face is still refreshed with the record as it is.
    if (!_cardInfo->initWithCardid(_awardCardID.toInt()))
      CToolLog::o()->warn("BossMainView: no card " + rt::JSON::stringify(_awardCardID) + " in the tables");
    if (_cardView) {
      _cardView->refreshWithData(_cardInfo);
      // show can run more than once; without this flag each run would add a listener, and one tap
      // would enter the card module several times.
      if (!_cardClickHooked) {
        _cardClickHooked = true;
        listen(_cardView, &BossMainView::onInviteCardClick);
      }
      _cardView->setVisible(true);
    }
  } else if (_cardView) {
    _cardView->setVisible(false);
  }
  rt::Value cd = at(data, 2);
  setCoolDownTime(at(cd, 1), at(cd, 2));
  _bossTime = at(data, 3).toInt();
  // -1 stands for no countdown: the time clip is hidden and the timer is not started.
  if (_bossTime == -1) {
    shown(_bossTimeMC, false);
  } else {
    setBossTime(_bossTime);
    shown(_bossTimeMC, true);
    if (_bossLeftTimer) _bossLeftTimer->start();
  }
  updateBossHP(rt::Value(at(data, 0).toInt()));
}

// Goes through text and parseInt, so a number and a numeric string both work; a value below 0 is
// shown as 0.
void BossMainView::updateBossHP(const rt::Value& hp) {
  int v = rt::Value(rt::parseInt(hp.toString())).toInt();
  write(_bossHPTxt, std::to_string(v < 0 ? 0 : v));
}

void BossMainView::updateRankList(const rt::Value& rankArr) {
  if (!rankArr.isArray()) return;
  // Fills at most three slots. A shorter list leaves the remaining slots as they were: with two
  // entries the third keeps its player.
  for (size_t i = 0; i < 3 && i < rankArr.size(); ++i) {
    rt::Value entry = rankArr.at(i);
    if (!entry.isObject()) {
      CToolLog::o()->warn("BossMainView: ranking entry " + std::to_string(i + 1) + " is no object; kept");
      continue;
    }
    if (_heads[i]) {
      // A missing picture sets an empty source, so the slot is not left with the source of the
      // player shown before.
      _heads[i]->setImageSource(entry.get("headpic").isNullish() ? "" : entry.get("headpic").toString());
      _heads[i]->setData(entry.get("uid"));
    }
    write(_name[i], entry.get("nickname").toString());
    write(_d[i], entry.get("score").toString());
  }
}

// The rank counts from 0, so 0 is shown as place 1. Missing damage reads "0", a missing rank
// leaves its field empty.
void BossMainView::updateMyRankAndScore(const rt::Value& d, const rt::Value& r) {
  write(_myDTxt, d.isNullish() ? "0" : d.toString());
  if (r.isNullish()) {
    write(_myRankTxt, "");
  } else {
    write(_myRankTxt, "第 " + std::to_string(rt::Value(rt::parseInt(r.toString())).toInt() + 1) + " 名");
  }
}

void BossMainView::showCDTexts(const std::string& h, const std::string& m, const std::string& s) {
  // The separators _s1Txt and _s2Txt are made visible together with the digits.
  for (const auto& f : {_hourTxt, _minuteTxt, _secondTxt, _s1Txt, _s2Txt}) shown(f, true);
  write(_hourTxt, h);
  write(_minuteTxt, m);
  write(_secondTxt, s);
}

void BossMainView::setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime) {
  initUI();
  // Stops the countdown of an earlier call before new times are judged, so it cannot go on ticking
  // over the new texts.
  if (_cdTimer) _cdTimer->stop();
  _isCDing = false;
  rt::Value next = CToolDate::dateFromJsonString(nextCD);
  rt::Value now = CToolDate::dateFromJsonString(serverTime);
  // No cool-down when the end is -1, when either date cannot be read, or when the end is not after
  // the server's time. The negated comparison also catches NaN.
  const bool none = nextCD.toNumber() == -1 || !next.isNumber() || !now.isNumber() || !(next.toNumber() > now.toNumber());
  if (none) {
    shown(_resetBtn, false);
    write(_hourTxt, NO_TIME);
    write(_minuteTxt, NO_TIME);
    write(_secondTxt, NO_TIME);
    return;
  }
  _isCDing = true;
  shown(_resetBtn, true);
  if (_cdTimer) {
    // Starts from the server's time, not the device clock: an end of 12:05:00 at server time
    // 12:00:00 leaves five minutes.
    _cdTimer->setData(now, next);
    // Called once by hand so that texts and reset button are right before the first tick arrives.
    onTimeChange();
    _cdTimer->start();
  }
}

void BossMainView::onTimeChange() {
  if (!_cdTimer) return;
  auto left = _cdTimer->getLeftTimeStr();
  // The three parts are indexed below, so any other count is ignored.
  if (left.size() != 3) return;
  // The end of the cool-down: the reset button goes away and the digits give way to NO_TIME.
  if (left[0] == "00" && left[1] == "00" && left[2] == "00") {
    _isCDing = false;
    shown(_resetBtn, false);
    showCDTexts(NO_TIME, NO_TIME, NO_TIME);
    return;
  }
  _isCDing = true;
  shown(_resetBtn, true);
  showCDTexts(left[0], left[1], left[2]);
}

void BossMainView::setBossTime(int stime) {
  auto t = format(static_cast<double>(stime) * 1000);
  write(_bhourTxt, t[0]);
  write(_bminuteTxt, t[1]);
  write(_bsecondTxt, t[2]);
}

void BossMainView::stopBossTimer() {
  // The local pointer keeps the timer alive through these calls, even when they come from its own
  // tick, and the emptied member makes a second call do nothing.
  if (auto timer = std::exchange(_bossLeftTimer, nullptr)) {
    timer->stop();
    if (_bossTick) timer->removeEventListener(rt::Timer::TIMER, _bossTick);
  }
}

void BossMainView::onBossTimer() {
  // From 2 the ticks show 1, then 0; the next one reaches -1, hides the clip and stops the timer,
  // so zero stays visible for one tick.
  --_bossTime;
  if (_bossTime >= 0) {
    setBossTime(_bossTime);
    return;
  }
  shown(_bossTimeMC, false);
  stopBossTimer();
}

void BossMainView::onClose(rt::Event&) { CEngine::exitModule("CModuleBoss"); }
void BossMainView::onCard(rt::Event&) { CEngine::enterModule("CModuleCardGroup"); }
void BossMainView::onRule(rt::Event&) { BossRuleBox::pop(); }
void BossMainView::onRank(rt::Event&) {
  CEngine::enterModule("CModuleWorldBossRank", rt::Value::object({{"cardid", _awardCardID}}));
}
void BossMainView::onFight(rt::Event&) {
  if (auto c = _controller.lock()) c->changlle([] {});
}
void BossMainView::onInviteCardClick(rt::Event&) {
  // There is no record until show has been given an award card.
  if (_cardInfo) CEngine::enterModule("CModuleCardShow", rt::Value(_cardInfo));
}

// Three steps: ask the server for the price, let the player confirm it, then send the reset. The
// loading module covers the price query alone.
void BossMainView::onReset(rt::Event&) {
  CEngine::enterModule("CModuleNetworkLoading");
  auto me = weakSelf();
  CRemoteCall::o()->request(RESET_COST_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& reply) {
    // Comes before the checks, so the loading screen goes away whatever the reply holds.
    CEngine::exitModule("CModuleNetworkLoading");
    if (!reply.isObject() || reply.get("errcode").truthy()) return;
    rt::Value cost = reply.get("cost");
    // Written as a negation so that a price that is not a number ends here too, along with zero
    // and below.
    if (!(cost.toNumber() > 0)) {
      // Nothing to ask about; the button can be pressed again (a failed price query shows nothing).
      if (!cost.isNumber())
        CToolLog::o()->warn(std::string("BossMainView: ") + RESET_COST_ROUTE +
                            " answered no price: " + rt::JSON::stringify(reply));
      return;
    }
    QuestionBox::popWithData(rt::Value("重置要花费" + cost.toString() + "晶钻，是否要重置？"), [me] {
      auto self = me.lock();
      if (!self) return;
      // The price query is not blocked while a question is open, so two confirms are possible; the
      // flag keeps a second reset from going out while the first is unanswered.
      if (self->_resetOut) {
        CToolLog::o()->warn("BossMainView: a reset is out already; this confirm is ignored");
        return;
      }
      self->_resetOut = true;
      CRemoteCall::o()->request(RESET_ROUTE, rt::Value::object(), CRemoteCall::Action([me](const rt::Value& r) {
        auto view = me.lock();
        // Cleared before the reply is judged, so the player can try again after a refusal. If the
        // view is gone, the messages below are still shown.
        if (view) view->_resetOut = false;
        rt::Value msg = r.isObject() ? r.get("msg") : rt::Value();
        // A reset is done when the reply is an object with neither msg nor a set errcode; an errcode
        // without msg (the channel's own 201 to 203 included) is a failure too: the cool-down keeps
        // running and the player is told (errmsg, else the general failure text).
        if (r.isObject() && !msg.truthy() && !r.get("errcode").truthy()) {
          if (view) view->hideCDTime();
          return;
        }
        CToolLog::o()->warn(std::string("BossMainView: ") + RESET_ROUTE +
                            " refused: " + rt::JSON::stringify(r));
        if (r.isObject() && r.get("errcode").toInt() == kNoMoney) {
          NoMoneyDialog::popNoDiamondDialog();
          return;
        }
        MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(r, {"errmsg", "msg"})));
      }));
    });
  }));
}

void BossMainView::onRankUpdate(gpu::Event& e) { updateRankList(e.data()); }
void BossMainView::onBossHPUpdate(gpu::Event& e) { updateBossHP(e.data()); }
void BossMainView::onMyDataUpdate(gpu::Event& e) {
  const rt::Value& d = e.data();
  // BossData also announces replies that carry no score or rank; data that is no object shows as
  // damage "0" and an empty rank.
  updateMyRankAndScore(d.isObject() ? d.get("score") : rt::Value(), d.isObject() ? d.get("rank") : rt::Value());
}

void BossMainView::onDispose() {
  // Takes off the listeners first, then the timers, and leaves the base class for last. Each
  // member is emptied on the way, so a second call finds nothing to remove.
  for (auto& [button, listener] : _clicks) button->removeEventListener("click", listener);
  _clicks.clear();
  if (_rankListener) CEventBus::sharedBus()->removeEventListener("boss_rank_update", std::exchange(_rankListener, nullptr));
  if (_hpListener) CEventBus::sharedBus()->removeEventListener("boss_hp_update", std::exchange(_hpListener, nullptr));
  if (_myDataListener)
    CEventBus::sharedBus()->removeEventListener("boss_mydata_update", std::exchange(_myDataListener, nullptr));
  if (auto timer = std::exchange(_cdTimer, nullptr)) {
    if (_cdTick) timer->removeEventListener(TaskTimer::TIME_CHANGE, _cdTick);
    timer->dispose();
  }
  stopBossTimer();
  VFlashLayer::onDispose();
}
