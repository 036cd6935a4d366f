/*
 * Builds the home screen's turning background layers and, on the globe, its feature buttons with
 * their badges, clicks and popups. The layer sprite and its pivoted "ui" come first, then the
 * globe puts its buttons on that "ui", starts listening for server events and queries the badges.
 * Drags and scroll positions become an angle on "ui", so the buttons turn along with the art.
 * Clicks consult unlock flags and guide steps before a module opens. Replies and click closures
 * hold the globe weakly, since it may be gone by the time they run.
 */
#include "home/BgItem.h"

#include <cmath>
#include <numbers>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfSprite.h"
#include "assets/CClass.h"
#include "assets/JsonManager.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "data/GuideService.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/SymbolLibrary.h"
#include "home/BgButton.h"
#include "home/CModuleMainSceneStarling.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/NetWorkCheckUtil.h"
#include "kernel/CToolLog.h"
#include "services/GameInitServices.h"
#include "guide/GuideManager.h"
#include "tw/TweenLite.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/common/MessageBox.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr const char* kOverlay = "CModuleNetworkLoading";

// The library by name; null (logged) when it is not loaded.
std::shared_ptr<Swf> library(const std::string& name) {
  // A missing library is logged here, so symbolOf adds no second message for it.
  auto swf = StarlingSwfManager::o()->getSwf(name);
  if (!swf) CToolLog::o()->error("home: the art library " + name + " is not loaded");
  return swf;
}

// A symbol of a home library, or (logged) an empty sprite of that name.
std::shared_ptr<gpu::DisplayObject> symbolOf(const std::string& libraryName, const std::string& symbol, bool sprite) {
  std::shared_ptr<gpu::DisplayObject> made;
  if (auto swf = library(libraryName)) {
    // An exception while creating counts the same as a null symbol: both end in the one log line
    // below.
    try {
      made = sprite ? std::static_pointer_cast<gpu::DisplayObject>(swf->createSprite(symbol))
                    : swf->createDisplayObject(symbol);
    } catch (const std::exception& e) {
      made = nullptr;
    }
    if (!made) CToolLog::o()->error("home: the symbol " + symbol + " is missing from " + libraryName);
  }
  // Callers use the result without a null check, so an empty sprite covers both a missing library
  // and a missing symbol.
  if (!made) made = std::make_shared<SwfSprite>();
  return made;
}

// Gives null for a null object or one that cannot hold children, so lookups can be nested, as
// showBattleLabel does.
std::shared_ptr<gpu::DisplayObject> childOf(const std::shared_ptr<gpu::DisplayObject>& o, const std::string& name) {
  auto c = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(o);
  return c ? c->getChildByName(name) : nullptr;
}

void setChildVisible(const std::shared_ptr<gpu::DisplayObject>& o, const std::string& name, bool on) {
  if (auto c = childOf(o, name)) c->setVisible(on);
}

}  // namespace

// ---------------------------------------------------------------- BgItem

BgItem::BgItem(std::string uiClassName, double maxRotation, double minRotation, double rotationSpeed)
    : _uiClassName(std::move(uiClassName)),
      _maxRotation(maxRotation * kDegree),
      _minRotation(minRotation * kDegree),
      _rotationSpeed(rotationSpeed) {}

// _initUI is virtual and BgEarth's override needs _ui, so the base version is called by its
// qualified name. A plain call would reach the button code before there is a layer to put buttons
// on.
void BgItem::initialize() {
  // The layer itself; a subclass builds the rest in onInitialize.
  BgItem::_initUI();
  onInitialize();
}

void BgItem::_initUI() {
  _content = std::static_pointer_cast<SwfSprite>(
      [&]() -> std::shared_ptr<gpu::DisplayObject> {
        // The dynamic cast checks the type, which makes the outer static cast valid; anything that
        // is not a SwfSprite is replaced by an empty one, so _content is not null afterwards.
        auto made = symbolOf(CModuleMainSceneStarling::crtStarlingAsset(), _uiClassName, true);
        return std::dynamic_pointer_cast<SwfSprite>(made) ? made : std::make_shared<SwfSprite>();
      }());
  addChild(_content);
  _ui = _content->getChildByName("ui");
  if (!_ui) {
    CToolLog::o()->error("home: " + _uiClassName + " has no child ui");
    _ui = std::make_shared<SwfSprite>();
    _ui->setName("ui");
    _content->addChild(_ui);
  }
  // Pivot and position move by the same amount. Art at (10, 20) with a zero pivot goes to (754,
  // 882), and its origin is still drawn at (10, 20) while unrotated. Running this twice on one
  // sprite would shift the position again.
  _ui->setPivotX(PIVOT_X);
  _ui->setPivotY(PIVOT_Y);
  _ui->setX(_ui->x() + PIVOT_X);
  _ui->setY(_ui->y() + PIVOT_Y);
}

double BgItem::angle() const { return _ui ? _ui->rotation() : 0; }

// Starts from the angle shown now, so a drag arriving during a tween adds to the halfway angle,
// not to the earlier target. On the globe at 0 degrees, dx = 100 aims at -10 degrees; from -40
// degrees it would aim at -50 and is held at -44. The returned value is the target, which a tween
// reaches later.
double BgItem::turn(double dx, bool tween) {
  const double to = std::min(std::max(_minRotation, angle() - dx * rSpeed * _rotationSpeed), _maxRotation);
  if (!_ui) return to;
  if (tween)
    tw::TweenLite::to(_ui, TURN_SECONDS, tw::Vars{{"rotation", to}}.setOverwrite(true));
  else
    _ui->setRotation(to);
  return to;
}

// The angle depends on x alone, not on the current one: on the globe x = 360 gives -36 degrees.
// Keeping x in range is left to the caller; getMinX and getMaxX give the globe's range.
double BgItem::turnTo(double x) {
  const double to = -x * rSpeed * _rotationSpeed;
  if (!_ui) return to;
  _ui->setRotation(to);
  return _ui->rotation();
}

// ---------------------------------------------------------------- BgEarth

namespace {
// Zero means "not computed yet". That works because neither limit can come out as zero with the
// globe's constants.
struct Limits {
  double minX = 0, maxX = 0;
};
Limits& limits() {
  static Limits l;
  return l;
}
}  // namespace

// Stops 8 degrees short of the rotation limit: 44.8 - 8 = 36.8 degrees, at a tenth of a degree per
// unit, gives about 368. Scrolled there, turnTo sets -36.8 degrees, still inside the lower limit
// of -44.
double BgEarth::getMaxX() {
  if (limits().maxX == 0) limits().maxX = (MAX_ROTATION - 8) * std::numbers::pi / 180 / (rSpeed * SPEED);
  return limits().maxX;
}

// The mirror case: -44 + 8 = -36 degrees gives -360, which turnTo maps to +36 degrees, inside the
// upper limit of 44.8.
double BgEarth::getMinX() {
  if (limits().minX == 0) limits().minX = (MIN_ROTATION + 8) * std::numbers::pi / 180 / (rSpeed * SPEED);
  return limits().minX;
}

void BgEarth::resetLimits() { limits() = {}; }

BgEarth::BgEarth() : BgItem("spr_ms_bgEarth", MAX_ROTATION, MIN_ROTATION, SPEED) {}

// _onReconnected is bound to the raw this pointer, so it must be off the event bus before the
// object goes, even if dispose was not called.
BgEarth::~BgEarth() { stopListening(); }

// Needs a globe already owned by a shared_ptr, so nothing that calls this may run from the
// constructor.
std::weak_ptr<BgEarth> BgEarth::weakSelf() { return std::static_pointer_cast<BgEarth>(shared_from_this()); }

// The buttons come first because the listeners and the three checks reach straight into them to
// set badges.
void BgEarth::onInitialize() {
  _initUI();
  _initListeners();
  _checkFriend();
  _checkShop();
  _checkNewXSTask();
}

// Creates a skin and wraps it in a BgButton. With placedFirst the skin gets its position and
// parent before make, which then adds the button to that same parent. Without it the skin goes
// inside the button, x and y are ignored, and the caller must place the button.
std::shared_ptr<BgButton> BgEarth::button(const std::string& symbol, bool common, const std::string& named, double x,
                                          double y, bool placedFirst, std::function<void()> click, double scale) {
  const std::string lib =
      common ? CModuleMainSceneStarling::commonAsset() : CModuleMainSceneStarling::crtStarlingAsset();
  auto skin = symbolOf(lib, symbol, false);
  // Renaming has to precede make, because BgButton looks up both the hit-area size and the inner
  // UI child by the skin's name.
  if (!named.empty()) skin->setName(named);
  auto ui = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_ui);
  if (placedFirst) {
    skin->setX(x);
    skin->setY(y);
    if (ui) ui->addChild(skin);
  }
  auto b = BgButton::make(skin, std::move(click), scale);
  // Covers a button that make left without a parent.
  if (placedFirst && ui && !b->parent()) ui->addChild(b);
  return b;
}

void BgEarth::_initUI() {
  // The layer is built (initialize): the buttons go onto its "ui".
  auto weak = weakSelf();
  // Turns a member function into a click action that does nothing once the globe is gone.
  auto on = [weak](void (BgEarth::*m)()) {
    return [weak, m] {
      if (auto self = weak.lock()) ((*self).*m)();
    };
  };
  // A null action leaves the button silent and without effect when pressed. For the calls with
  // placedFirst false, the coordinates here have no effect; the table further down places those
  // buttons.
  _storyBtnNoUse = button("spr_ms_storyb", false, "", 204.05, 237.5, false, nullptr, 1);
  _storyBtn = button("spr_ms_hdb", false, "spr_ms_hd", 1072.2, 142, false, on(&BgEarth::onStory), 1.1);
  _enstrongBtn = button("spr_ms_enstrongb", false, "", 58.8, 646.85, false, nullptr, 1.1);
  _unionBtn = button("spr_ms_unionb", false, "", 17.95, 414.15, false, nullptr, 1.1);
  _friendBtn = button("spr_ms_friendb", false, "spr_ms_friend", 1011.15, 443.45, true, on(&BgEarth::onFriend), 1.1);
  _heroBtn = button("spr_ms_herob", false, "spr_ms_hero", 406.05, 130.9, true, on(&BgEarth::onHero), 1.1);
  _shopBtn = button("spr_ms_shopb", false, "spr_ms_shop", 803.05, 121.45, true, on(&BgEarth::onShop), 1.1);
  _taskBtn = button("spr_ms_xsb", false, "spr_ms_xs", 673.85, 121.45, true, on(&BgEarth::onTask), 1.1);
  _fragmentBtn = button("spr_ms_spb", false, "spr_ms_sp", 1287.3, 589.4, true, on(&BgEarth::onFragment), 1.1);
  _fightBtn = button("spr_ms_battleb", false, "", 877.2, 338.7, true, on(&BgEarth::onFight), 1.1);
  _eventBtn = button("spr_ms_eventb", true, "spr_event", 438.35, 361.85, true, on(&BgEarth::onEvent), 1.1);

  _enstrongBtn->setVisible(false);
  _unionBtn->setVisible(false);
  for (const auto& b : {_friendBtn, _taskBtn, _shopBtn}) b->showBadge("reddot", false);
  hideGestrueInStory();
  hideGestrueInHero();
  hideGestrueInSP();
  hideGestrueInBattle();
  hideBattleLabel();

  // BgButton hides the "labelmc" it finds when built, so the event button's labels are switched on
  // afterwards.
  setChildVisible(_eventBtn->getUI(), "labelmc", true);
  setChildVisible(_eventBtn->getUI(), "label", true);
  if (auto ui = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(_ui)) {
    ui->addChild(_eventBtn);
    // These four were built loose, with their skins inside them, so the position goes on the
    // button itself. To move one, change its numbers here.
    const std::pair<std::shared_ptr<BgButton>, std::pair<double, double>> loose[] = {
        {_storyBtnNoUse, {204.05, 237.5}},
        {_storyBtn, {1072.2, 142}},
        {_enstrongBtn, {58.8, 646.85}},
        {_unionBtn, {17.95, 414.15}}};
    for (const auto& [b, at] : loose) {
      ui->addChild(b);
      b->setX(at.first);
      b->setY(at.second);
    }
  }
  // About -44 degrees, a hair inside the lower limit. It is set after the buttons are placed, so
  // their coordinates are those of the unrotated art.
  _ui->setRotation(START_ROTATION);
}

// The flag keeps a second call from registering twice. The push handler is kept in a member
// because stopListening must hand the same one back to remove it.
void BgEarth::_initListeners() {
  if (_listening) return;
  _listening = true;
  _onFriendPush = CRemoteCall::Action::bindWeak(weakSelf(), &BgEarth::onNewFriendRequest);
  CRemoteCall::o()->addEventListener("requestFriend", _onFriendPush);
  CEventBus::sharedBus()->addEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

// Reached from both dispose and the destructor; the flag makes the later call do nothing.
void BgEarth::stopListening() {
  if (!_listening) return;
  _listening = false;
  CRemoteCall::o()->removeEventListener("requestFriend", _onFriendPush);
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KReconnectedToServer, _onReconnected);
}

void BgEarth::dispose() {
  stopListening();
  // A chooser or tip still up goes with the globe.
  closeComposeChooser();
  // The tip sits on the root's layer, outside the globe's own tree, so removing the globe would
  // not take it off the screen.
  if (_lockedTip) {
    if (auto* parent = _lockedTip->parent()) parent->removeChild(_lockedTip);
    _lockedTip->removeEventListener("click", _onTipClick);
    _lockedTip.reset();
  }
  BgItem::dispose();
}

// ---- gestures, badges, visibility

void BgEarth::showGestrueInSP() { setChildVisible(_fragmentBtn->getSkin(), "gestrue", true); }
// The "gestrue" clip is looked up directly on the skin, while badges and labels are looked up on
// the button's UI child. A skin without one is left as it is.
void BgEarth::hideGestrueInSP() { setChildVisible(_fragmentBtn->getSkin(), "gestrue", false); }
void BgEarth::showGestrueInHero() { setChildVisible(_heroBtn->getSkin(), "gestrue", true); }
void BgEarth::hideGestrueInHero() { setChildVisible(_heroBtn->getSkin(), "gestrue", false); }
void BgEarth::showGestrueInBattle() { setChildVisible(_fightBtn->getSkin(), "gestrue", true); }
void BgEarth::hideGestrueInBattle() { setChildVisible(_fightBtn->getSkin(), "gestrue", false); }
void BgEarth::showGestrueInStory() { setChildVisible(_storyBtn->getSkin(), "gestrue", true); }
void BgEarth::hideGestrueInStory() { setChildVisible(_storyBtn->getSkin(), "gestrue", false); }

// The label lies two levels down, inside "spr_battle". If either level is absent, nothing changes.
void BgEarth::showBattleLabel() { setChildVisible(childOf(_fightBtn->getUI(), "spr_battle"), "label", true); }
void BgEarth::hideBattleLabel() { setChildVisible(childOf(_fightBtn->getUI(), "spr_battle"), "label", false); }

void BgEarth::showNewTask() { _taskBtn->showBadge("reddot", true); }
void BgEarth::hideNewTask() { _taskBtn->showBadge("reddot", false); }

// Besides the badge this sets the flag that makes onFriend pass newFriendRequest to the friend
// module.
void BgEarth::showNewFriendRequest() {
  _friendBtn->showBadge("reddot", true);
  _hasNewFriendRequest = true;
}

void BgEarth::onNewFriendRequest(const rt::Value&) { _friendBtn->showBadge("reddot", true); }

// Applies the current unlock flags, so it has to be called again after something unlocks. The
// friend button follows the mail flag, and the story flag drives _storyBtnNoUse, not _storyBtn.
// The event, enstrong and union buttons are not touched.
void BgEarth::setButtonVisible() {
  auto* flags = ButtonService::inst();
  _taskBtn->setVisible(flags->taskUnlock());
  _storyBtnNoUse->setVisible(flags->storyUnLocked());
  _fightBtn->setVisible(flags->fightBtnUnlocked());
  _shopBtn->setVisible(flags->shopUnlocked());
  _heroBtn->setVisible(flags->roleTrainUnlocked());
  _fragmentBtn->setVisible(flags->cardFragmentA());
  _friendBtn->setVisible(flags->mailUnlocked());
  if (flags->freeFightUnlocked())
    showBattleLabel();
  else
    hideBattleLabel();
}

void BgEarth::_checkFriend() {
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.friendHandler.checkHaveUnhandleRequest", rt::Value::object(),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              auto self = weak.lock();
                              if (!self) return;
                              // Strictly a boolean true counts. A failed call, a missing field or
                              // a number switches the badge off and clears the flag.
                              const bool on = reply.isObject() && reply["res"].isBool() && reply["res"].asBool();
                              self->_friendBtn->showBadge("reddot", on);
                              self->_hasNewFriendRequest = on;
                            }));
}

// Works from the tip data already stored and sends no request; getShopTips fetches fresh data and
// then comes back here.
void BgEarth::_checkShop() {
  rt::Value tip = ShopMainMenuTip::data();
  const bool on = tip.isObject() && (tip["payback"].truthy() || tip["discount"].truthy());
  _shopBtn->showBadge("reddot", on);
}

void BgEarth::getShopTips() {
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.shopHandler.getMainMenuTip", rt::Value::object(),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              // Stored before the globe is checked, so the data is kept even if
                              // this globe has gone.
                              ShopMainMenuTip::storeReply(reply);
                              if (auto self = weak.lock()) self->_checkShop();
                            }));
}

// A task module that is absent or of another type counts as having no new task, and the badge goes
// off.
void BgEarth::_checkNewXSTask() {
  auto task = std::dynamic_pointer_cast<IDailyTaskStarter>(
      CEngine::sharedEngine()->moduleManager()->getModule(CModules::TASK));
  if (task && task->mhasNewTask())
    showNewTask();
  else
    hideNewTask();
}

// Shop tips are requested again from the server, while the task state is read from the local
// module.
void BgEarth::onReconnectedToServer(gpu::Event&) {
  getShopTips();
  _checkNewXSTask();
}

// ---- clicks

void BgEarth::onStory() {
  auto* guides = GuideService::inst();
  if (guides->isGuide("guide_prelude_7_0", 1)) {
    CEngine::enterModule(CModules::WORLD_MAP);
    return;
  }
  // The prelude opens if guidetype loosely equals 1 and isGuide("guide2", 5) is false. Other
  // cases, including configuration that is not an object, lead to the world map.
  rt::Value dic = JsonManager::o()->getJson("xdataDic");
  const bool prelude = dic.isObject() && rt::Value::looseEquals(dic["guidetype"], rt::Value(1)) &&
                       !guides->isGuide("guide2", 5);
  CEngine::enterModule(prelude ? CModules::PRELUDE : CModules::WORLD_MAP);
}

void BgEarth::onFight() {
  auto* flags = ButtonService::inst();
  // Checked before the guide step, so pressing the locked button shows the tip without advancing
  // the guide.
  if (!flags->freeFightUnlocked()) {
    showLockedFightTip();
    return;
  }
  if (!GuideService::inst()->isGuide("guide_home_fight_btn", 1)) {
    GuideService::inst()->nextGuide("guide_home_fight_btn");
    _fightBtn->hideLabelMc();
  }
  hideGestrueInBattle();
  CEngine::enterModule("CModuleHall");
}

void BgEarth::showLockedFightTip() {
  auto tip = GuideManager::inst()->getGuideAsset("guide5");
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(tip);
  auto layer = VFlashRootNode::o()->aboveLayer();
  if (!clip || !layer) {
    CToolLog::o()->error("home: the locked-fight tip guide5 is not at hand");
    return;
  }
  layer->addChild(clip);
  clip->gotoAndStop(rt::Value(3));
  _lockedTip = clip;
  auto weak = weakSelf();
  // The closure owns the clip but holds the globe weakly, so a click still takes the tip off the
  // screen after the globe has gone. Locking first keeps a living globe alive until its members
  // are cleared.
  _onTipClick = [weak, clip](rt::Event&) {
    auto self = weak.lock();
    if (auto* parent = clip->parent()) parent->removeChild(clip);
    if (self) {
      clip->removeEventListener("click", self->_onTipClick);
      self->_lockedTip.reset();
    }
  };
  clip->addEventListener("click", _onTipClick);
}

// The guide step advances and the label goes only while the step is pending and the feature is
// unlocked; the module opens either way.
void BgEarth::onHero() {
  hideGestrueInHero();
  if (!GuideService::inst()->isGuide("guide_home_hero_btn", 1) && ButtonService::inst()->roleTrainUnlocked()) {
    GuideService::inst()->nextGuide("guide_home_hero_btn");
    _heroBtn->hideLabelMc();
  }
  CEngine::enterModule("CModuleHeroCardEdit");
}

// Handles its guide step as onHero does, but ends in a chooser between two modules instead of
// entering one.
void BgEarth::onFragment() {
  hideGestrueInSP();
  if (!GuideService::inst()->isGuide("guide_home_frag_btn", 1) && ButtonService::inst()->cardFragmentA()) {
    GuideService::inst()->nextGuide("guide_home_frag_btn");
    _fragmentBtn->hideLabelMc();
  }
  openComposeChooser();
}

void BgEarth::onShop() {
  _shopBtn->hideLabelMc();
  auto* guides = GuideService::inst();
  // The key is spelled "gudie_shop" in both calls, and the two must agree. This guide advances
  // without asking for the unlock flag, unlike the one after it.
  if (!guides->isGuide("gudie_shop", 2)) guides->nextGuide("gudie_shop");
  if (!guides->isGuide("guide_home_shop_btn", 1) && ButtonService::inst()->shopUnlocked())
    guides->nextGuide("guide_home_shop_btn");
  CEngine::enterModule(CModules::SHOP);
}

// Null parameters mean an ordinary visit; the object tells the friend module about a waiting
// request.
void BgEarth::onFriend() {
  CEngine::enterModule(CModules::FRIEND,
                       _hasNewFriendRequest ? rt::Value::object({{"newFriendRequest", true}}) : rt::Value(nullptr));
  _friendBtn->showBadge("reddot", false);
  UmengameManager::Event("EVENT_SNS_CLICK");
}

// The badge goes off on the click itself; a later _checkNewXSTask can bring it back.
void BgEarth::onTask() {
  hideNewTask();
  CEngine::enterModule(CModules::TASK);
}

void BgEarth::openComposeChooser() {
  // A chooser still up goes first: its close button would otherwise be left without a chooser.
  closeComposeChooser();
  auto cls = CClass::getClassDirect("card.compose.mode", "main.swf");
  auto chooser = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  auto scene = VUXDirector::o()->currentFlashScene();
  auto layer = scene ? scene->aboveLayer() : nullptr;
  if (!chooser || !layer) {
    CToolLog::o()->error("home: the compose-mode chooser card.compose.mode is not at hand");
    return;
  }
  _composeModeMC = chooser;
  auto weak = weakSelf();
  // The chooser's buttons hold this listener, so a strong pointer to the chooser inside it could
  // keep the chooser alive through its own children.
  std::weak_ptr<fl::MovieClip> weakChooser = chooser;
  _onChooserClick = [weak, weakChooser](rt::Event& e) {
    auto self = weak.lock();
    auto mc = weakChooser.lock();
    if (!self || !mc) return;
    // One listener serves the three buttons. currentTarget is the button it was registered on,
    // even if the click landed on something inside it. The two module choices leave the chooser
    // up; closing, reopening or dispose removes it.
    auto* target = dynamic_cast<fl::DisplayObject*>(e.currentTarget());
    const std::string name = target ? target->name() : std::string();
    auto* sound = CSoundManager::getInstance();
    if (name == "fragmentBtn") {
      if (sound) sound->playClickSound();
      CEngine::enterModule("CModuleFragment");
    } else if (name == "decomposeBtn") {
      if (sound) sound->playClickSound();
      CEngine::enterModule("CModuleDecomposeStarling");
    } else if (name == "closeBtn") {
      if (sound) sound->playClosePanelSound();
      if (self->_composeModeMC == mc) self->closeComposeChooser();
    }
  };
  // On the stage first: a display-list view builds its children when it arrives there.
  layer->addChild(chooser);
  for (const char* name : {"fragmentBtn", "decomposeBtn", "closeBtn"})
    if (auto child = chooser->getChildByName(name)) child->addEventListener("click", _onChooserClick);
}

// The member is emptied before anything is taken down, so a nested call finds nothing to do, while
// the local pointer keeps the chooser alive to the end. It must run before _onChooserClick is
// reassigned, since removal needs the listener that was registered.
void BgEarth::closeComposeChooser() {
  auto chooser = std::move(_composeModeMC);
  _composeModeMC.reset();
  if (!chooser) return;
  for (const char* name : {"fragmentBtn", "decomposeBtn", "closeBtn"})
    if (auto child = chooser->getChildByName(name)) child->removeEventListener("click", _onChooserClick);
  if (auto* parent = chooser->parent()) parent->removeChild(chooser);
}

// ---- the world boss

void BgEarth::onEvent() {
  rt::Value user = CEngine::getData("CDataUserInfo");
  const double level = user.isNullish() ? 0 : user["level"].toNumber();
  // Written as a negation so that a level that is not a number is refused as well. Level 29 gets
  // the message, level 30 goes on to the server.
  if (!(level >= 30)) {
    MessageBox::popWithData(LEVEL_TEXT);
    return;
  }
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.bossHandler.isBossAlive", rt::Value::object(),
                            CRemoteCall::Action([weak](const rt::Value& reply) {
                              if (auto self = weak.lock()) self->bossAlive(reply);
                            }));
}

// Second step of the boss dialogue. A living boss leads to the question whether the drama was
// played; otherwise the player sees a message: the connection failure, the server's own text, or
// the default when it sent none.
void BgEarth::bossAlive(const rt::Value& reply) {
  const bool alive = reply.isObject() && reply["isBossAlive"].truthy();
  if (!alive) {
    std::string text;
    if (NetWorkCheckUtil::nothingCameBack(reply)) {
      // The channel failed: the player is told about the connection, not about the boss.
      text = NetWorkCheckUtil::failureText(reply);
    } else {
      const rt::Value msg = reply.isObject() ? reply["msg"] : rt::Value();
      text = msg.isNullish() ? std::string(NO_BOSS_TEXT) : msg.toString();
    }
    if (text.size() > MAX_MESSAGE) {
      // The limit counts bytes. In a text of three-byte characters, byte 200 is the last of the
      // character starting at 198, so cut steps back to 198 and 66 whole characters remain.
      // Reading text[cut] is in range because the text is longer than the limit.
      size_t cut = MAX_MESSAGE;
      // Not inside a UTF-8 sequence.
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      text.resize(cut);
    }
    MessageBox::popWithData(text);
    return;
  }
  auto weak = weakSelf();
  CRemoteCall::o()->request("main.bossHandler.getDramaPlayed", rt::Value::object(),
                            CRemoteCall::Action([weak](const rt::Value& r) {
                              if (auto self = weak.lock()) self->dramaPlayed(r);
                            }));
}

void BgEarth::dramaPlayed(const rt::Value& reply) {
  // Taken down before the reply is examined, so an error does not leave the overlay up.
  CEngine::exitModule(kOverlay);
  if (!reply.isObject() || reply.has("errcode")) return;
  const rt::Value result = reply["result"];
  // Anything but a boolean true counts as not played, so the drama runs before the boss.
  if (result.isObject() && result["played"].isBool() && result["played"].asBool()) {
    CEngine::enterModule(CModules::BOSS);
    return;
  }
  rt::Value params = rt::Value::object({{"dramaID", BOSS_DRAMA}});
  // Captures nothing from the globe, so it works even if the globe is gone when the drama ends.
  // The boss module opens once the server has answered, whatever the answer says.
  params.set("callback", rt::Value::function([](const rt::ValueList&) -> rt::Value {
               CRemoteCall::o()->request("main.bossHandler.setDramaPlayed", rt::Value::object(),
                                         CRemoteCall::Action([](const rt::Value&) { CEngine::enterModule(CModules::BOSS); }));
               return rt::Value();
             }));
  CEngine::enterModule(CModules::DRAMA, params);
}
