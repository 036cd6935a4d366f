/*
 * Builds the home view and runs it from its first arrival on the stage to its disposal. A drag
 * changes the horizontal scroll position, the background turns to match, and the angle it answers
 * is kept in _crtRotation; setRotation goes the other way and turns a wanted angle into a scroll
 * distance. Initialization makes the children, then the listeners, then either opens the check-in
 * or goes straight to afterCheckIn, which may run more than once. The timer, the frame handler,
 * the event list reply and the check-in callback hold weak pointers, so they do not keep the view
 * alive.
 */
#include "home/MainSceneStarling.h"

#include <cmath>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "data/ButtonService.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "guide/GuideManager.h"
#include "home/BgItem.h"
#include "home/ChatEntery.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/MainSceneBg.h"
#include "home/MainSceneUserInfo.h"
#include "home/MenuButtons.h"
#include "home/MenuContainer.h"
#include "home/RemoteMSGView.h"
#include "home/TopButtonContainer.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "services/HomeNeighbours.h"
#include "services/SpecialEvents.h"
#include "services/WorldMapEntry.h"
#include "ui/common/LoadingModules.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

// The same name is used to add and to remove the listener; a removal under a different name would
// leave the listener on the bus.
constexpr const char* kRoleTrainUnlock = "roletrain unlock";

bool registered(const char* module) {
  return CEngine::sharedEngine()->moduleManager()->getModule(module) != nullptr;
}

// An exact whole number from a push (else none).
bool exactInt(const rt::Value& v, int& out) {
  // The type is tested first, so the text "2" is refused and not converted.
  if (!v.isNumber()) return false;
  const double d = v.asNumber();
  // Refuses NaN, the infinities and fractions: 2.0 gives 2, while 2.5 fails because trunc makes it
  // 2. The 1e9 limit keeps the cast below within the range of an int. On refusal out keeps its old
  // value.
  if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}

}  // namespace

// Sets up the scroll surface alone; the children come later, in initialize. Whatever runs before
// that must expect _bgContainer and the other child pointers to be null.
MainSceneStarling::MainSceneStarling(const std::shared_ptr<VFlashStarlingScene>& scene) {
  setName(NAME);
  _crtRotation = START_ROTATION;
  setElasticity(ELASTICITY);
  // Straight into the container: the globe is not turned by it.
  storeHorizontalScrollPosition(START_POSITION);
  setScrollRange(BgEarth::getMinX(), BgEarth::getMaxX(), 0, 0);
  // Without a scene _flashScene stays null, and _startPointerTutorial then logs a warning and
  // shows no pointer.
  if (scene) _flashScene = scene->flashScene;
  // Hidden while this test is false. startGuide makes the same test, and there false means going
  // on to the story map and true makes the view visible.
  setVisible(GuideService::inst()->isGuide("first_in", 1));
  const auto* config = CApplicationConfig::o();
  setWidth(config->STAGE_WIDTH);
  setHeight(config->STAGE_HEIGHT);
  setVerticalScrollPolicy("off");
  // The name is kept because dispose must release the same library that was obtained here.
  _library = CModuleMainSceneStarling::crtStarlingAsset();
  addEventListener(gpu::Event::ADDED_TO_STAGE, _onAdded);
  addEventListener(SCROLL_START, _onScrollStart);
  addEventListener(SCROLL_COMPLETE, _onScrollComplete);
}

// Covers a view destroyed without dispose. After a dispose the listening flag, the watch id and
// the timer id are already cleared, so those registrations are not removed twice.
MainSceneStarling::~MainSceneStarling() {
  // The pointer is the guides' shared clip and outlives the home.
  if (_guidePointer) _guidePointer->removeEventListener(fl::MouseEvent::CLICK, _onPointerClick);
  // The bus listeners are bound to the bare this pointer, so they have to be off the bus before
  // the object is gone.
  stopListening();
  stopWatchingReady();
  if (_timeOutId) rt::clearTimeout(_timeOutId);
}

// ---- scrolling

void MainSceneStarling::refreshMinAndMaxScrollPositions() {
  // Sets the globe's range again at every refresh, so the limits do not depend on the size of the
  // children.
  setScrollRange(BgEarth::getMinX(), BgEarth::getMaxX(), 0, 0);
}

// The horizontal position is left out on purpose: a sideways drag shows as a turn, made in
// setHorizontalScrollPosition, and not as moved content.
void MainSceneStarling::layoutChildren() {
  viewPort()->setX(0);
  viewPort()->setY(-verticalScrollPosition());
}

void MainSceneStarling::refreshClipRect() {
  // The clip is given in the view port's own coordinates, so it has to undo the shift made in
  // layoutChildren. With a vertical position of 10 the port sits at -10 and the clip starts at 10,
  // which lands at 0 in the view.
  viewPort()->setClipRect(gpu::Rectangle{0, verticalScrollPosition(), actualWidth(), actualHeight()});
}

void MainSceneStarling::setHorizontalScrollPosition(double v) {
  ctl::ScrollContainer::setHorizontalScrollPosition(v);
  // The container has already stored the value by now; exactly 0, a value that is not finite, or a
  // missing background just leaves the globe and _crtRotation as they were.
  if (v == 0 || !std::isfinite(v) || !_bgContainer) return;
  _crtRotation = _bgContainer->turnTo(v);
  CToolLog::o()->debug("crtRotation:" + rt::Value(_crtRotation).toString());
}

// Turns the angle still to go into a scroll distance, old angle minus new. From the starting
// -0.768 to 0.65 dr is about -1.418. Before the background exists the distance is that difference
// divided by BgItem::rSpeed.
void MainSceneStarling::setRotation(double r) {
  const double dr = _crtRotation - r;
  // The target is stored before the scroll begins, so getRotation answers it at once. A later
  // setHorizontalScrollPosition that turns the globe replaces it with the globe's own answer.
  _crtRotation = r;
  const double dx = _bgContainer ? _bgContainer->getDx(dr) : dr / BgItem::rSpeed;
  scrollToPosition(horizontalScrollPosition() + dx, 0);
}

// A touch group takes touches for itself instead of passing them to its children, so a drag that
// crosses a button does not press it. The complete handler below must undo this, or the buttons
// would stay dead.
void MainSceneStarling::_scrollStartHandler(gpu::Event&) { setTouchGroup(true); }
void MainSceneStarling::_scrollCompleteHandler(gpu::Event&) { setTouchGroup(false); }

std::vector<std::shared_ptr<gpu::DisplayObject>> MainSceneStarling::getTweenObj() const {
  if (!_bgContainer) return {};
  return {_bgContainer};
}

// ---- building

void MainSceneStarling::initialize() {
  ctl::ScrollContainer::initialize();
  CEngine::playBackgroundMusic(false);
  // The children come first: the check-in steps and the tutorial hints skip children that do not
  // exist yet, so in another order their buttons would not be updated.
  _initView();
  _initListeners();
  // When this holds, the check-in opens now and its callback runs afterCheckIn. Otherwise
  // afterCheckIn runs at once and the flag stays set, so that onAddToStage can still open the
  // check-in on a later arrival.
  if (GuideService::inst()->isGuide("guide2", 5)) {
    enterCheckIn();
    _needToShowCheckIn = false;
  } else {
    _needToShowCheckIn = true;
    afterCheckIn();
    startGuide();
  }
  // shared_from_this needs a shared owner, which is why this cannot be done in the constructor.
  std::weak_ptr<MainSceneStarling> weak = std::static_pointer_cast<MainSceneStarling>(shared_from_this());
  // Keeps home from waiting for ever on a check-in that does not call back. If the callback comes
  // first, afterCheckIn cancels this timer. On the path without a check-in afterCheckIn has
  // already run, and this runs it again 5000 ms later.
  _timeOutId = rt::setTimeout(
      [weak] {
        // The id is zeroed before the call because the timer has fired, and afterCheckIn would
        // otherwise clear a spent id.
        if (auto self = weak.lock()) {
          self->_timeOutId = 0;
          self->afterCheckIn();
        }
      },
      CHECKIN_FALLBACK_MS);
  watchReady();
}

// A missing menu does not hold presses back, but a menu whose buttons are still moving does.
bool MainSceneStarling::takesPresses() const {
  if (!_checkedIn || !visible() || isScrolling() || (_menuContainer && !_menuContainer->atRest())) return false;
  const auto modules = CEngine::sharedEngine()->moduleManager();
  // An overlay blocks when its module is found, is a loading module and has entered; one that is
  // absent or has not entered is passed over.
  for (const char* overlay : {"CModuleNetworkLoading", "CModuleBlankLoading"})
    if (auto loading = std::dynamic_pointer_cast<CModuleLoadingBase>(modules->getModule(overlay));
        loading && loading->hasEntered())
      return false;
  return true;
}

void MainSceneStarling::watchReady() {
  // A second call keeps the handler already running, so there is never more than one to remove.
  if (_readyWatch) return;
  std::weak_ptr<MainSceneStarling> weak = std::static_pointer_cast<MainSceneStarling>(shared_from_this());
  // The conditions are polled frame by frame, since they come from several sources: the check-in,
  // the scroll, the menu and the loading overlays.
  _readyWatch = rt::Loop::main().addFrameHandler([weak] {
    auto self = weak.lock();
    if (!self || !self->takesPresses()) return;
    // The handler takes itself off before it logs, so later frames do not repeat the line.
    self->stopWatchingReady();
    CToolLog::o()->info("home: ready for presses");
  });
}

// An id of 0 means no handler, so this may be called repeatedly: from the handler, from dispose
// and from the destructor.
void MainSceneStarling::stopWatchingReady() {
  if (_readyWatch) rt::Loop::main().removeFrameHandler(_readyWatch);
  _readyWatch = 0;
}

// Children are drawn in the order they are added, so moving one of these calls changes what covers
// what.
void MainSceneStarling::_initView() {
  _bgContainer = std::make_shared<MainSceneBg>();
  addChild(_bgContainer);
  _userInfo = std::make_shared<MainSceneUserInfo>(CModuleMainSceneStarling::commonSprite(MainSceneUserInfo::SYMBOL));
  addChild(_userInfo);
  _remoteMsg = std::make_shared<RemoteMSGView>();
  addChild(_remoteMsg);
  _chatEntery = std::make_shared<ChatEntery>();
  addChild(_chatEntery);
  _topBtnContainer = std::make_shared<TopButtonContainer>();
  addChild(_topBtnContainer);
  _menuContainer = std::make_shared<MenuContainer>();
  _menuContainer->setX(MENU_X);
  _menuContainer->setY(MENU_Y);
  addChild(_menuContainer);
  std::shared_ptr<SwfButton> button;
  if (auto swf = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::commonAsset())) {
    // createButton may throw for a symbol it cannot make. That ends the same way as a missing
    // library: a null button, reported below.
    try {
      button = swf->createButton("btn_ms_specialEvent");
    } catch (const std::exception&) {
      button = nullptr;
    }
  }
  // Home goes on without the button; showSpEnter and hideSpEnter test the pointer before they use
  // it.
  if (!button) {
    CToolLog::o()->error("home: the symbol btn_ms_specialEvent is missing from " +
                         CModuleMainSceneStarling::commonAsset());
    return;
  }
  _specialEventBtn = button;
  button->setName("btn_ms_specialEvent");
  button->setX(35);
  button->setY(181);
  // Stays hidden until checkEvents gets a reply with an uncompleted event.
  button->setVisible(false);
  button->addEventListener(gpu::Event::TRIGGERED, _onSpecial);
  addChild(button);
}

void MainSceneStarling::_initListeners() {
  // The listeners are added once, and not at all after dispose, when nothing would take them off
  // again.
  if (_listening || _disposed) return;
  _listening = true;
  std::weak_ptr<MainSceneStarling> weak = std::static_pointer_cast<MainSceneStarling>(shared_from_this());
  // The three actions are kept in members because stopListening has to pass the same ones to the
  // channel to remove them.
  _onFright = CRemoteCall::Action::bindWeak(weak, &MainSceneStarling::onNewFightRequest);
  _onFriend = CRemoteCall::Action::bindWeak(weak, &MainSceneStarling::onNewFriendRequest);
  _onAward = CRemoteCall::Action::bindWeak(weak, &MainSceneStarling::onStoryAward);
  auto* channel = CRemoteCall::o();
  channel->addEventListener("requestFright", _onFright);
  channel->addEventListener("requestFriend", _onFriend);
  channel->addEventListener("storyAward", _onAward);
  CEventBus::sharedBus()->addEventListener(kRoleTrainUnlock, _onRoleTrain);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

void MainSceneStarling::stopListening() {
  if (_listening) {
    _listening = false;
    auto* channel = CRemoteCall::o();
    channel->removeEventListener("requestFright", _onFright);
    channel->removeEventListener("requestFriend", _onFriend);
    channel->removeEventListener("storyAward", _onAward);
    CEventBus::sharedBus()->removeEventListener(kRoleTrainUnlock, _onRoleTrain);
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
  }
  // Outside the flag, so the globe is told to stop on every call, even if this view's own
  // listeners were not added.
  if (_bgContainer && _bgContainer->bgEarth()) _bgContainer->bgEarth()->stopListening();
}

void MainSceneStarling::dispose() {
  // This part runs once, so the library reference is given back once however often dispose is
  // called.
  if (!_disposed) {
    // Set before the rest, so that _initListeners refuses from here on.
    _disposed = true;
    stopListening();
    stopWatchingReady();
    if (_timeOutId) rt::clearTimeout(_timeOutId);
    _timeOutId = 0;
    if (!_library.empty()) StarlingSwfManager::o()->disposeStarlingSwf(_library);
  }
  ctl::ScrollContainer::dispose();
}

// ---- pushes and bus events

void MainSceneStarling::onNewFightRequest(const rt::Value& msg) {
  CToolLog::o()->debug("你有新的好友切磋请求");
  int data = -1;
  // A message that is no object, or whose data is no exact whole number, ends here and reaches no
  // case.
  if (!msg.isObject() || !exactInt(msg["data"], data)) return;
  auto& friends = HomeNeighbours::service();
  switch (data) {
    case 0:
      friends.fightRequestEnter(msg["friendInfo"]);
      break;
    case 1:
      friends.onGetRefuseRequest();
      break;
    case 2:
      friends.onGetAgreeRequest();
      CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", FRIEND_BATTLE_TYPE}}));
      break;
    case 3:
      friends.fightRequestExit();
      break;
    default:
      break;
  }
}

void MainSceneStarling::onNewFriendRequest(const rt::Value&) {
  CToolLog::o()->debug("你有新的好友请求");
  if (_bgContainer && _bgContainer->bgEarth()) _bgContainer->bgEarth()->showNewFriendRequest();
}

void MainSceneStarling::onStoryAward(const rt::Value& msg) {
  // The delay holds the message alone: it runs whatever became of the view.
  rt::setTimeout(
      [msg] { CEngine::enterModule("CModuleGetCard", rt::Value::object({{"type", "story"}, {"info", msg}})); },
      STORY_AWARD_DELAY_MS);
}

void MainSceneStarling::onRoleTrainUnlock(gpu::Event&) { setRotation(ROLETRAIN_ROTATION); }

void MainSceneStarling::onReconnectedToServer(gpu::Event&) {
  CEngine::enterModule("CModuleChatListener");
  specialEventChecks();
}

void MainSceneStarling::specialEventChecks() {
  // Both service calls are skipped when no special-event module is registered.
  if (!registered(CModules::SPECIAL_EVENT)) return;
  HomeNeighbours::service().trigerFromClient();
  HomeNeighbours::service().checkEvents();
}

// ---- special events

void MainSceneStarling::checkEvents() {
  // The reply may come after the view has gone; the weak pointer then makes it do nothing.
  std::weak_ptr<MainSceneStarling> weak = std::static_pointer_cast<MainSceneStarling>(shared_from_this());
  CRemoteCall::o()->request("main.specialEventHandler.getEventList", rt::Value::object(),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              auto self = weak.lock();
                              if (!self || !reply.isObject()) return;
                              const rt::Value code = reply["errcode"];
                              // A missing or null errcode, or the number 0, counts as success.
                              // Anything else, the text "0" included, leaves the button as it was.
                              if (!code.isNullish() && !(code.isNumber() && code.asNumber() == 0)) return;
                              const rt::Value n = reply["uncompleteNum"];
                              const rt::Value list = reply["eventList"];
                              if (!n.isNumber() || !list.isArray()) {
                                // Unreadable: the button stays as it was.
                                CToolLog::o()->warn("MainSceneStarling: the event list reply has no count or list: " +
                                                    rt::JSON::stringify(reply));
                                return;
                              }
                              // Both are tested because list[0] is read next: a count of 2 with an
                              // empty list hides the button. Just the first event of the list is
                              // offered.
                              if (n.asNumber() > 0 && list.size() > 0)
                                self->showSpEnter(list[0]);
                              else
                                self->hideSpEnter();
                            }));
}

void MainSceneStarling::showSpEnter(const rt::Value& info) {
  // Stored before the button shows, because a click reads the event from here. hideSpEnter does
  // not clear it.
  _specialEventInfo = info;
  if (_specialEventBtn) _specialEventBtn->setVisible(true);
}

void MainSceneStarling::hideSpEnter() {
  if (_specialEventBtn) _specialEventBtn->setVisible(false);
}

void MainSceneStarling::onSpecialBtnClick(gpu::Event&) {
  const rt::Value& info = _specialEventInfo;
  const rt::Value played = info.isObject() ? info["drama_played"] : rt::Value();
  // With no stored event, or with its drama already played, the event screen opens without any
  // data.
  if (!info.isObject() || rt::Value::looseEquals(played, rt::Value(1))) {
    CEngine::enterModule(CModules::SPECIAL_EVENT);
    return;
  }
  const rt::Value cfg = SpecialEvtHelper::getCFGById(info["event_id"]);
  if (cfg.isUndefined()) {
    // No configuration row: the event screen opens without its drama.
    CToolLog::o()->warn("home: the special event " + info["event_id"].toString() + " has no row in events");
    CEngine::enterModule(CModules::SPECIAL_EVENT, rt::Value::object({{"event_order_id", info["event_order_id"]}}));
    return;
  }
  // The drama id comes from the configuration row, the order id from the server's event.
  CEngine::enterModule(CModules::SPECIAL_EVENT,
                       rt::Value::object({{"dramaid", cfg["dramaid"]}, {"event_order_id", info["event_order_id"]}}));
}

// ---- check-in

void MainSceneStarling::enterCheckIn() {
  // The callback holds the view weakly, so a check-in that ends after home has gone does nothing
  // here.
  std::weak_ptr<MainSceneStarling> weak = std::static_pointer_cast<MainSceneStarling>(shared_from_this());
  CEngine::enterModule("CModuleCheckin", rt::Value::object({{"callback", rt::Value::function([weak](const rt::ValueList&) {
                                                              if (auto self = weak.lock()) self->afterCheckIn();
                                                              return rt::Value();
                                                            })}}));
}

// Reached from initialize, from the check-in's callback and from the fallback timer, so each step
// in it has to bear being repeated.
void MainSceneStarling::afterCheckIn() {
  _checkedIn = true;
  // Cancels the fallback when the check-in was quicker; without this the steps below would run
  // again at 5000 ms.
  if (_timeOutId) rt::clearTimeout(_timeOutId);
  _timeOutId = 0;
  checkEvents();
  setButtonVisible();
  startGuide();
  CEngine::getRemoteData("CDataDigInfo");
  specialEventChecks();
}

void MainSceneStarling::setButtonVisible() {
  if (_bgContainer) _bgContainer->setButtonVisible();
  if (_menuContainer) _menuContainer->setButtonVisible();
  if (_topBtnContainer) _topBtnContainer->setButtonVisible();
}

void MainSceneStarling::onAddToStage(gpu::Event& e) {
  // Events whose target is another object are ignored, so the arrival of a child does not start
  // this.
  if (e.target() != this) return;
  // Clearing the flag before the check-in opens means that later arrivals take the other branch.
  if (_needToShowCheckIn && GuideService::inst()->isGuide("guide2", 5)) {
    _needToShowCheckIn = false;
    setVisible(GuideService::inst()->isGuide("first_in", 1));
    enterCheckIn();
  } else {
    setButtonVisible();
    startGuide();
  }
  CEngine::playBackgroundMusic(false);
  if (auto home = std::dynamic_pointer_cast<CModuleMainSceneStarling>(
          CEngine::sharedEngine()->moduleManager()->getModule(CModuleMainSceneStarling::NAME)))
    home->showDayOrNight();
}

// ---- tutorial hints

void MainSceneStarling::startGuide() {
  // startGuide is called from several places, so this stops a repeated call from opening the story
  // map twice.
  if (WorldMapEntry::isEntering()) return;
  auto* g = GuideService::inst();
  auto* b = ButtonService::inst();
  // The guide is moved on before the map opens. isEntering(true) keeps later calls out, but this
  // call still goes on to the hints below.
  if (!g->isGuide("first_in", 1)) {
    g->nextGuide("first_in");
    setButtonVisible();
    CEngine::enterModule(CModules::WORLD_MAP);
    WorldMapEntry::isEntering(true);
  } else {
    setVisible(true);
    if (_bgContainer) {
      if (b->cardEightUnlocked())
        _bgContainer->hideStoryGestrue();
      else
        _bgContainer->showStoryGestrue();
    }
  }
  auto earth = _bgContainer ? _bgContainer->bgEarth() : nullptr;
  // Several unlocks can each ask for the card button's light; they are gathered here and the light
  // is started once, after the last test.
  bool cardLight = false;
  const char* card = "guide_home_card_btn";
  // The same guide name is tested with steps 1, 2 and 3, one each for deck editing, upgrading and
  // fragments.
  if (!g->isGuide("gcard_deck_edit", 1) && !g->isGuide(card, 1) && b->cardEditUnlocked() && b->cardUnlocked())
    cardLight = true;
  if (!g->isGuide("gcard_upgrade", 1) && !g->isGuide(card, 2) && b->cardUpUnlocked() && b->cardUnlocked())
    cardLight = true;
  if (!g->isGuide(card, 3) && b->cardFragmentA() && b->cardUnlocked()) cardLight = true;
  if (!g->isGuide("guide_home_hero_btn", 1) && b->roleTrainUnlocked() && earth) {
    earth->showGestrueInHero();
    if (earth->heroBtn()) earth->heroBtn()->showLabelMc();
  }
  if (!g->isGuide("guide_home_frag_btn", 1) && b->cardFragmentA() && earth && earth->fragmentBtn())
    earth->fragmentBtn()->showLabelMc();
  if (!g->isGuide("guide_home_fight_btn", 1) && b->freeFightUnlocked() && earth && earth->fightBtn())
    earth->fightBtn()->showLabelMc();
  // The shop's label depends on two guides: it shows while both its own step and step 2 of
  // "gudie_shop" are still open.
  if (!g->isGuide("guide_home_shop_btn", 1) && b->shopUnlocked() && !g->isGuide("gudie_shop", 2) && earth &&
      earth->shopBtn())
    earth->shopBtn()->showLabelMc();
  if (!g->isGuide("guide_first_card", 1) && b->cardUnlocked()) cardLight = true;
  if (cardLight)
    if (auto menu = menuContainer(); menu && menu->cardBtn()) menu->cardBtn()->showAninLight();

  // One pointer tutorial is picked per call, in the order ladder, arena, fragment. If all three
  // are due, this call takes the ladder with frame 14 and the others are not started.
  const bool ladder = b->freeFightUnlocked() && b->ladderFightUnlocked() && !g->isGuide("guide_ladder_fight", 1);
  const bool arena = b->freeFightUnlocked() && b->arenaFightUnlocked() && !g->isGuide("guide_arena_fight", 1);
  if (ladder) {
    _startPointerTutorial("guide_ladder_fight", 14);
    if (_bgContainer) _bgContainer->showBattleGestrue();
  } else if (arena) {
    _startPointerTutorial("guide_arena_fight", 21);
    if (_bgContainer) _bgContainer->showBattleGestrue();
  } else if (b->cardFragmentA() && !g->isGuide("guide_fragment", 1)) {
    _startPointerTutorial("guide_fragment", 19);
    if (earth) earth->showGestrueInSP();
  } else {
    return;
  }
  // Reached when a tutorial was picked, even if its pointer could not be shown; the early return
  // above leaves the globe where it is.
  setRotation(GUIDE_ROTATION);
}

void MainSceneStarling::_startPointerTutorial(const char* guide, int frame) {
  // The guide moves on before the pointer is looked up, so it has advanced even when the clip or
  // the layer is missing.
  GuideService::inst()->nextGuide(guide);
  auto pointer = GuideManager::inst()->getGuideAsset("guide5");
  if (!pointer || !_flashScene || !_flashScene->aboveLayer()) {
    CToolLog::o()->warn(std::string("home: no pointer for the tutorial ") + guide);
    return;
  }
  // If a different clip is handed out this time, the old one must not keep calling this view.
  if (_guidePointer && _guidePointer != pointer) _guidePointer->removeEventListener(fl::MouseEvent::CLICK, _onPointerClick);
  _guidePointer = pointer;
  _flashScene->aboveLayer()->addChild(pointer);
  // The frame picks the pointer's picture for this tutorial; a pointer that is no movie clip is
  // shown as it is.
  if (auto clip = std::dynamic_pointer_cast<fl::MovieClip>(pointer)) clip->gotoAndStop(rt::Value(frame));
  pointer->addEventListener(fl::MouseEvent::CLICK, _onPointerClick);
}

void MainSceneStarling::onGuidePointerClick(rt::Event&) {
  if (!_guidePointer) return;
  // The clip is shared with other guides, so the listener goes before the clip is let go; a click
  // in another guide would otherwise land here. The parent may be null if the clip was already
  // taken off.
  _guidePointer->removeEventListener(fl::MouseEvent::CLICK, _onPointerClick);
  if (auto* parent = _guidePointer->parent()) parent->removeChild(_guidePointer);
  _guidePointer.reset();
}
