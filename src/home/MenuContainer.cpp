/*
 * Builds the home screen's bottom menu and keeps its badges in step with the server. The mail,
 * task and card buttons form a row and the system button a column, both flying out from one base
 * point when the switch opens. Server pushes and bus events mostly trigger a fresh request, whose
 * reply sets the badges; the mail check runs in two chained requests, as the second reads the
 * picture set by the first. Replies and timers hold the container weakly, so they may arrive after
 * it is gone. initialize must run first, and dispose ends the listening and the timers.
 */
#include "home/MenuContainer.h"

#include <cmath>

#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/JsonManager.h"
#include "ctl/LayoutGroup.h"
#include "data/AchDataManager.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/MenuButtons.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "services/HomeNeighbours.h"

namespace {

constexpr const char* kHideNewAcTask = "hide_new_actask";
constexpr const char* kCheckAwardMail = "check_award_mail";

std::shared_ptr<SwfSprite> menuSprite(const std::string& symbol) { return CModuleMainSceneStarling::commonSprite(symbol); }

bool truthy(const rt::Value& v) { return v.truthy(); }

// errcode 0 or absent.
bool succeeded(const rt::Value& reply) {
  if (!reply.isObject()) return false;
  const rt::Value code = reply["errcode"];
  return code.isNullish() || (code.isNumber() && code.asNumber() == 0);
}

void playNewMail() {
  if (auto* sound = CSoundManager::getInstance()) sound->playSoundByName(MenuContainer::NEW_MAIL_SOUND);
}

}  // namespace

// The order of adding is the drawing order: the switch's layer comes last, so it lies over the
// buttons gathered at the base point.
MenuContainer::MenuContainer() {
  _bgLayer = std::make_shared<ctl::LayoutGroup>();
  _listLayer = std::make_shared<ctl::LayoutGroup>();
  _menuLayer = std::make_shared<ctl::LayoutGroup>();
  addChild(_bgLayer);
  addChild(_listLayer);
  addChild(_menuLayer);
  _firstFlag = false;
}

MenuContainer::~MenuContainer() { stopListening(); }

// Gives null for a missing button, a skin that is no container or an absent child, so callers test
// the result and simply skip a badge that is not there.
std::shared_ptr<gpu::DisplayObject> MenuContainer::badgeOf(const std::shared_ptr<BtnItem>& btn, const std::string& name) {
  if (!btn) return nullptr;
  auto skin = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(btn->getSkin());
  return skin ? skin->getChildByName(name) : nullptr;
}

// The groups and buttons come first, because the requests and setButtonVisible below work on them.
void MenuContainer::initialize() {
  _initializing = true;
  initMenuGroup();
  _menuSwitcher = MenuBtn::make();
  _menuLayer->addChild(_menuSwitcher);
  _menuSwitcher->addEventListener(MenuBtn::MENU_CLICK, _onSwitch);
  CheckMenuNewEvent();
  checkAwardMail();
  _checkActiveAward();
  // The flag keeps a second initialize from registering everything twice.
  if (!_listening) {
    _listening = true;
    auto* bus = CEventBus::sharedBus();
    bus->addEventListener(CEventConsts::KEvent_ACHIEVEMENT_UNLOCKED, _onAch);
    addEventListener(gpu::Event::ADDED_TO_STAGE, _onAdded);
    std::weak_ptr<MenuContainer> weak = selfMenu();
    // Kept in members because stopListening has to hand the same actions back for removal.
    _onTaskCompletePush = CRemoteCall::Action::bindWeak(weak, &MenuContainer::_onTaskComplete);
    _onCheckTaskPush = CRemoteCall::Action::bindWeak(weak, &MenuContainer::_toCheckTaskAward);
    _onNewMailPush = CRemoteCall::Action::bindWeak(weak, &MenuContainer::onNewMail);
    CRemoteCall::o()->addEventListener("complete_active_task", _onTaskCompletePush);
    CRemoteCall::o()->addEventListener("event_check_award", _onCheckTaskPush);
    CRemoteCall::o()->addEventListener("newMail", _onNewMailPush);
    bus->addEventListener(kHideNewAcTask, _onHideTask);
    bus->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
    bus->addEventListener(kCheckAwardMail, _onCheckMail);
  }
  // The switch still counts as closed here, so adding the buttons starts no flight. setMenuOpen
  // then changes the state, and the event made by hand starts one flight for all of them, with the
  // click sound.
  setButtonVisible();
  _menuSwitcher->setMenuOpen();
  gpu::Event start(MenuBtn::MENU_CLICK);
  onSwticherClick(start);
  _initializing = false;
}

void MenuContainer::initMenuGroup() {
  _menuGroupH = std::make_shared<BtnGroup>(BASE_X, BASE_Y, _listLayer);
  _menuGroupV = std::make_shared<BtnGroup>(BASE_X, BASE_Y, _listLayer);
  std::weak_ptr<MenuContainer> weak = selfMenu();
  // Wraps a method as a click function. The container owns the buttons and the buttons own these
  // functions, so a strong pointer here would form a cycle and keep the container alive.
  auto action = [weak](void (MenuContainer::*fn)()) {
    return [weak, fn] {
      if (auto self = weak.lock()) (self.get()->*fn)();
    };
  };
  _mailBtn = BtnItem::make(menuSprite("spr_ms_menu_yj"), action(&MenuContainer::onMailBtnClick));
  _taskBtn = BtnItem::make(menuSprite("spr_ms_menu_rw"), action(&MenuContainer::onTaskBtnClick));
  _cardBtn = BtnItem::make(menuSprite("spr_ms_menu_kz"), action(&MenuContainer::onCardBtnClick));
  _sysBtn = BtnItem::make(menuSprite("spr_ms_menu_cd"), action(&MenuContainer::onSysBtnClick));
  // Starting state of the badges until the first replies arrive: plain mail picture, no flags, no
  // dot.
  _showCommonMailImage();
  _hideNewMailFlag();
  if (auto dot = badgeOf(_sysBtn, "reddot")) dot->setVisible(false);
  if (auto flag = badgeOf(_taskBtn, "newflag")) flag->setVisible(false);
}

// May be called again whenever something could have unlocked: the groups refuse members, so added
// becomes true just for a button that is new.
void MenuContainer::setButtonVisible() {
  if (!_menuGroupH) return;
  bool added = _menuGroupH->add(_mailBtn);
  // The add call stands left of the "or" here and below. The other way round, an earlier success
  // would skip the call and the button would be missing.
  added = _menuGroupV->add(_sysBtn) || added;
  auto* guides = GuideService::inst();
  const rt::Value dic = JsonManager::o()->getJson("xdataDic");
  // The guidetype setting chooses which guide unlocks the task button: step 1 of
  // "guide_prelude_7_0" for a value of 1, otherwise, or without a readable "xdataDic", step 5 of
  // "guide2".
  const bool prelude = dic.isObject() && rt::Value::looseEquals(dic["guidetype"], rt::Value(1));
  const bool taskThrough = prelude ? guides->isGuide("guide_prelude_7_0", 1) : guides->isGuide("guide2", 5);
  if (taskThrough) added = _menuGroupH->add(_taskBtn) || added;
  if (ButtonService::inst()->cardUnlocked()) added = _menuGroupH->add(_cardBtn) || added;
  // A new button lies invisible at the base point, so an open menu has to fly again to show it;
  // members already in place are sent to their places once more. A closed menu shows it at the
  // next opening.
  if (added && _menuSwitcher && _menuSwitcher->openMenu()) {
    _menuGroupH->flyH();
    _menuGroupV->flyV();
  }
}

bool MenuContainer::atRest() const {
  // A group that does not exist yet counts as resting, so the answer is true before initialize.
  return !(_menuGroupH && _menuGroupH->moving()) && !(_menuGroupV && _menuGroupV->moving());
}

void MenuContainer::onSwticherClick(gpu::Event&) {
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
  if (!_menuGroupH) return;
  // The switch has flipped its state before dispatching, so this is the new state.
  if (_menuSwitcher->openMenu()) {
    _menuGroupH->flyH();
    _menuGroupV->flyV();
  } else {
    _menuGroupH->back();
    _menuGroupV->back();
  }
}

// ---- buttons

void MenuContainer::onMailBtnClick() {
  _hideNewMailFlag();
  CEngine::enterModule(CModules::MAIL);
  UmengameManager::Event("EVENT_MAILBOX_CLICK");
}

void MenuContainer::onTaskBtnClick() { CEngine::enterModule("CModuleActiveTask"); }

void MenuContainer::onSysBtnClick() { CEngine::enterModule("CModuleMenu"); }

// The tests are separate ifs, not alternatives, so one click can advance several guides, and
// "guide_home_card_btn" by several steps. All of this runs before the card module is entered.
// Since later tests ask for the same guide again, check them together when changing the order.
void MenuContainer::onCardBtnClick() {
  auto* g = GuideService::inst();
  auto* b = ButtonService::inst();
  const char* card = "guide_home_card_btn";
  if (!g->isGuide("gcard_deck_edit", 1) && !g->isGuide(card, 1) && b->cardEditUnlocked()) g->nextGuide(card);
  if (!g->isGuide("gcard_upgrade", 1) && !g->isGuide(card, 2) && b->cardUpUnlocked()) g->nextGuide(card);
  if (!g->isGuide(card, 4) && b->cardEightUnlocked()) g->nextGuide(card);
  if (!g->isGuide(card, 3) && b->cardFragmentA()) g->nextGuide(card);
  if (g->isGuide("guide_eight_unlocked", 1) && !g->isGuide("guide_eight_unlocked", 2)) g->nextGuide("guide_eight_unlocked");
  if (!g->isGuide("guide_first_card", 1)) g->nextGuide("guide_first_card");
  if (!g->isGuide("guide_card_up_first_in", 1) && g->isGuide("gudie_card_up_unlock", 1))
    g->nextGuide("guide_card_up_first_in");
  if (_cardBtn) _cardBtn->hideAninLight();
  CEngine::enterModule("CModuleCardGroup");
}

// ---- mail

bool MenuContainer::isMailAwardImageShow() const {
  // The clip's frame is the only record of the award state: frame 1 means award mail, frame 0
  // ordinary mail. If "main" is no movie clip, the answer is false.
  auto main = std::dynamic_pointer_cast<SwfMovieClip>(badgeOf(_mailBtn, "main"));
  return main && main->currentFrame() == 1;
}

void MenuContainer::_showCommonMailImage() {
  if (auto main = std::dynamic_pointer_cast<SwfMovieClip>(badgeOf(_mailBtn, "main"))) main->gotoAndStop(0);
}

void MenuContainer::_showAwardMailImage() {
  if (auto main = std::dynamic_pointer_cast<SwfMovieClip>(badgeOf(_mailBtn, "main"))) main->gotoAndStop(1);
}

void MenuContainer::_showNewMailFlag() {
  if (auto flag = badgeOf(_mailBtn, "newflag")) flag->setVisible(true);
}

void MenuContainer::_hideNewMailFlag() {
  if (auto flag = badgeOf(_mailBtn, "newflag")) flag->setVisible(false);
}

// On success this sets the mail picture and goes on to toMailCheck, which decides by that picture.
// A failed reply leaves picture and flag alone and skips the second request.
void MenuContainer::checkAwardMail() {
  CToolLog::o()->debug("检测奖励邮件");
  std::weak_ptr<MenuContainer> weak = selfMenu();
  CRemoteCall::o()->request("main.mailHandler.checkAward", rt::Value::object(), [weak](const rt::Value& reply) {
    auto self = weak.lock();
    if (!self || !succeeded(reply)) return;
    // A missing or non-numeric awardNum counts as no award mail.
    const rt::Value n = reply["awardNum"];
    if (n.isNumber() && n.asNumber() > 0)
      self->_showAwardMailImage();
    else
      self->_showCommonMailImage();
    self->toMailCheck();
  });
}

// With 2 new mails the sound plays, and the flag shows unless the award picture is up, which takes
// its place. With none the flag goes off.
void MenuContainer::toMailCheck() {
  CToolLog::o()->debug("检测新邮件");
  std::weak_ptr<MenuContainer> weak = selfMenu();
  CRemoteCall::o()->request("main.mailHandler.checkMail", rt::Value::object(), [weak](const rt::Value& reply) {
    auto self = weak.lock();
    if (!self) return;
    // A failed reply is treated as a count of 0, so it also hides the flag.
    const rt::Value count = succeeded(reply) ? reply["count"] : rt::Value(0);
    if (count.isNumber() && count.asNumber() > 0) {
      if (self->isMailAwardImageShow())
        self->_hideNewMailFlag();
      else
        self->_showNewMailFlag();
      playNewMail();
    } else {
      // _firstFlag is false until one reply has been handled, so award mail already waiting at the
      // start makes no sound when there is no new mail; later checks do play it.
      if (self->isMailAwardImageShow() && self->_firstFlag) playNewMail();
      self->_hideNewMailFlag();
    }
    self->_firstFlag = true;
  });
}

// Shows the flag and plays the sound at once, without relying on the result of the check started
// here; that check's reply may hide the flag again if there is award mail.
void MenuContainer::onNewMail(const rt::Value&) {
  checkAwardMail();
  const bool visible = _mailBtn && _mailBtn->visible();
  if (visible || isMailAwardImageShow()) {
    if (visible) _showNewMailFlag();
    playNewMail();
  }
}

void MenuContainer::onCheckAwardMail(gpu::Event&) { checkAwardMail(); }

// ---- achievements

void MenuContainer::CheckMenuNewEvent() {
  std::weak_ptr<MenuContainer> weak = selfMenu();
  CRemoteCall::o()->request("main.guideHandler.hasMenuNewEvent", rt::Value::object(), [weak](const rt::Value& reply) {
    auto self = weak.lock();
    // Any errcode field ends the handling here, even one of 0, unlike in succeeded().
    if (!self || !reply.isObject() || reply.has("errcode")) return;
    if (!reply["hasNewAch"].isBool()) {
      // Unreadable: the badge and the held flag stay as they were.
      CToolLog::o()->warn("MenuContainer: the menu event reply has no hasNewAch flag: " + rt::JSON::stringify(reply));
      return;
    }
    const bool v = reply["hasNewAch"].asBool();
    if (auto dot = badgeOf(self->_sysBtn, "reddot")) dot->setVisible(v);
    // Stored outside the container too, so that _onAddToStage can set the dot again without a
    // request.
    AchDataManager::hasNewAch(v);
  });
}

void MenuContainer::_onNewAchievementUnlocked(gpu::Event&) {
  if (auto dot = badgeOf(_sysBtn, "reddot")) dot->setVisible(true);
}

void MenuContainer::_onAddToStage(gpu::Event& e) {
  // Reacts just to the container's own arrival on the stage, not to an event whose target is
  // another object.
  if (e.target() != this) return;
  if (auto dot = badgeOf(_sysBtn, "reddot")) dot->setVisible(AchDataManager::hasNewAch());
}

// ---- tasks and free energy

void MenuContainer::showCompleteTask(bool v) {
  if (auto flag = badgeOf(_taskBtn, "newflag")) flag->setVisible(v);
}

void MenuContainer::hideNewACTask(gpu::Event&) { showCompleteTask(false); }

// The push's content is ignored; it merely causes a new request, so the server's reply decides the
// flag.
void MenuContainer::_onTaskComplete(const rt::Value&) { _checkActiveAward(); }
void MenuContainer::_toCheckTaskAward(const rt::Value&) { _checkActiveAward(); }

// An ID of 0 means no timer is running and a NaN delay that none is planned.
void MenuContainer::_clearFreeEnergyTimers() {
  if (_noonFreeEnergyTimerID) rt::clearTimeout(_noonFreeEnergyTimerID);
  if (_nightFreeEnergyTimerID) rt::clearTimeout(_nightFreeEnergyTimerID);
  _noonFreeEnergyTimerID = _nightFreeEnergyTimerID = 0;
  _noonDelay = _nightDelay = NAN;
}

void MenuContainer::_checkActiveAward() {
  // Cleared before asking, so a timer from the last answer cannot light the flag while the reply
  // is awaited. If the reply fails, there are no timers until the next check.
  _clearFreeEnergyTimers();
  std::weak_ptr<MenuContainer> weak = selfMenu();
  CRemoteCall::o()->request("main.activeTaskHandler.checkAward", rt::Value::object(), [weak](const rt::Value& reply) {
    if (auto self = weak.lock()) self->_onActiveAward(reply);
  });
}

void MenuContainer::_onActiveAward(const rt::Value& reply) {
  if (!reply.isObject()) return;
  if (truthy(reply["errcode"])) {
    CToolLog::o()->debug("检测活跃任务奖励. err:" + reply["err"].toString());
    return;
  }
  const rt::Value free = reply["hasFreeEnergy"];
  // Must be a real boolean; a number or text counts as no award, while the free-energy fields
  // below accept any truthy value.
  const bool hasAward = reply["hasAward"].isBool() && reply["hasAward"].asBool();
  if (!free.isObject()) {
    showCompleteTask(hasAward);
    return;
  }
  const bool noonChance = truthy(free["hasNoonChance"]), nightChance = truthy(free["hasNightChance"]);
  // One flag serves three reasons: a task award, noon energy or night energy that can be fetched
  // now.
  showCompleteTask(hasAward || noonChance || nightChance);
  // A new answer replaces the time-outs of the one before.
  _clearFreeEnergyTimers();
  const rt::Value server = CToolDate::dateFromJsonString(free["serverTime"]);
  // The server's time serves as the present, so a wrong device clock does not shift the delays.
  // Without a finite time the flag set above stays, but no timers start.
  const double now = server.isNumber() ? server.asNumber() : NAN;
  if (!std::isfinite(now)) {
    CToolLog::o()->warn("home menu: serverTime \"" + free["serverTime"].toString() +
                        "\" is no time; no free-energy time-outs");
    return;
  }
  const rt::LocalDate day = rt::localDate(now);
  // Gives the next time the given hour comes round. At 10:30, target(12) is 90 minutes away (5 400
  // 000 ms); at 13:00 it is noon tomorrow, 23 hours away. At exactly 12:00 it is now, a delay of
  // 0. On a month's last day date + 1 passes the month's end, so localTimeMs must carry it over.
  auto target = [&](int hour) {
    const double at = rt::localTimeMs(day.year, day.month, day.date, hour);
    return now > at ? rt::localTimeMs(day.year, day.month, day.date + 1, hour) : at;
  };
  std::weak_ptr<MenuContainer> weak = selfMenu();
  auto light = [weak] {
    if (auto self = weak.lock()) self->showCompleteTask(true);
  };
  // A timer is needed only for energy that is neither fetched nor available yet; available energy
  // has lit the flag already.
  if (!truthy(free["isNoonGetted"]) && !noonChance) {
    _noonDelay = target(12) - now;
    _noonFreeEnergyTimerID = rt::setTimeout([weak, light] {
      // The timer is spent once it fires, so its ID is reset and a later clear does not touch it.
      if (auto self = weak.lock()) self->_noonFreeEnergyTimerID = 0;
      light();
    }, _noonDelay);
  }
  if (!truthy(free["isNightGetted"]) && !nightChance) {
    // Works like the noon timer, for 18 o'clock: at 10:30 the delay is 7.5 hours (27 000 000 ms).
    _nightDelay = target(18) - now;
    _nightFreeEnergyTimerID = rt::setTimeout([weak, light] {
      if (auto self = weak.lock()) self->_nightFreeEnergyTimerID = 0;
      light();
    }, _nightDelay);
  }
}

// ---- reconnection and end

void MenuContainer::onReconnectedToServer(gpu::Event&) {
  checkAwardMail();
  // The special-event checks run only while that module exists; the mail check does not depend on
  // it.
  if (CEngine::sharedEngine()->moduleManager()->getModule(CModules::SPECIAL_EVENT)) {
    HomeNeighbours::service().trigerFromClient();
    HomeNeighbours::service().checkEvents();
  }
}

// Called from both dispose and the destructor; the flag turns the second call into a no-op. A
// listener newly added to the bus or the remote calls in initialize needs its removal here.
void MenuContainer::stopListening() {
  if (!_listening) return;
  _listening = false;
  auto* bus = CEventBus::sharedBus();
  bus->removeEventListener(CEventConsts::KEvent_ACHIEVEMENT_UNLOCKED, _onAch);
  bus->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  bus->removeEventListener(kCheckAwardMail, _onCheckMail);
  bus->removeEventListener(kHideNewAcTask, _onHideTask);
  CRemoteCall::o()->removeEventListener("newMail", _onNewMailPush);
  CRemoteCall::o()->removeEventListener("complete_active_task", _onTaskCompletePush);
  CRemoteCall::o()->removeEventListener("event_check_award", _onCheckTaskPush);
}

void MenuContainer::dispose() {
  stopListening();
  // The weak pointers alone would not be enough: a disposed container that someone still holds
  // would have its timers fire.
  _clearFreeEnergyTimers();
  ctl::FeathersControl::dispose();
}
