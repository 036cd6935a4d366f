/*
 * Puts the background and the button sprite together once, then turns button triggers into local
 * actions, server requests or calls on the battle table. The table is held weakly, so entrust taps
 * do nothing once it is gone. Questions and replies can come back late; they check the shared
 * _alive flag before using the overlay. Battle speed lives in CSystemSettingManager, and the
 * buttons are redrawn from there after each change.
 */
#include "views/BattleStarlingView.h"

#include <cmath>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfSprite.h"
#include "assets/VUXImageLoader.h"
#include "data/DataManagers.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"
#include "model/CDataModuleDuel.h"
#include "model/Player.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/QuestionBox.h"
#include "views/BattleSettingView.h"
#include "views/BattleView.h"

namespace {
void clickSound() {
  if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
}
}  // namespace

// Answers a reference to the one static factory, so assigning to the result replaces the panel for
// later taps.
std::function<std::shared_ptr<fl::DisplayObject>()>& BattleStarlingView::settingViewFactory() {
  static std::function<std::shared_ptr<fl::DisplayObject>()> factory;
  return factory;
}

BattleStarlingView::BattleStarlingView() : VUXLayer("") {
  // Subscribed at construction, so the hide event works even before the view is built. The
  // listener is bound to this and must come off the bus before the overlay is destroyed.
  CEventBus::sharedBus()->addEventListener("KBattleHideStarlingLayer", _onHide);
  _listening = true;
}

BattleStarlingView::~BattleStarlingView() {
  *_alive = false;
  detach();
}

// Can be called repeatedly: dispose and the destructor both come here, and _listening lets the
// first call alone remove the listener.
void BattleStarlingView::detach() {
  if (!_listening) return;
  _listening = false;
  CEventBus::sharedBus()->removeEventListener("KBattleHideStarlingLayer", _onHide);
}

// Clearing the flag first turns pending question and reply callbacks into no-ops, even while
// something still holds the overlay.
void BattleStarlingView::dispose() {
  *_alive = false;
  detach();
  VUXLayer::dispose();
  _battleView.reset();
}

void BattleStarlingView::initialize() {
  VUXLayer::initialize();
  // A repeated initialize still reaches the base class but must not add a second background and
  // sprite.
  if (_viewBuilt) return;
  _viewBuilt = true;
  _initView();
  _initListner();
}

std::shared_ptr<SwfButton> BattleStarlingView::button(const std::string& name) const {
  return _contentSprite ? _contentSprite->getButton(name) : nullptr;
}

// The background is made before the art library is checked, so a battle without the overlay sprite
// still gets its picture.
void BattleStarlingView::_initView() {
  _bg = std::make_shared<VUXImageLoader>();
  addChildAt(_bg, 0);
  rt::Value params = BattleParams::params();
  std::string name =
      params.isObject() && !params["bgImageName"].isNullish() ? params["bgImageName"].toString() : std::string();
  CToolLog::o()->debug("背景图:" + name);
  // The name comes from the battle parameters, so it has to pass as a content key before it is
  // loaded. A refused name leaves bgImageName() empty.
  if (!name.empty() && FPathUtils::isValidKey(name)) {
    _bgImageName = name;
    _bg->setImageSource(name);
  } else if (!name.empty()) {
    CToolLog::o()->debug("battle background " + name + ": not a content name, skipped");
  }
  auto swf = StarlingSwfManager::o()->getSwf(SWF_NAME);
  if (!swf || !swf->swfData().isObject() || !swf->hasSprite(SPRITE_NAME)) {
    CToolLog::o()->debug(std::string("BattleStarlingView: no ") + SPRITE_NAME + " in the art library " + SWF_NAME +
                         "; the overlay has no buttons");
    return;
  }
  _contentSprite = swf->createSprite(SPRITE_NAME);
  addChild(_contentSprite);
  _entrustButton = button("entrustButton");
  _cancelEntrustButton = button("cancelEntrustButton");
  if (_cancelEntrustButton) _cancelEntrustButton->setVisible(false);
  // Tower, EventFirst, EventOthers and WorldBoss battles are skipped; every other type escapes.
  int type = params.isObject() ? params["battleType"].toInt() : 0;
  bool skip = type == 5 || type == 9 || type == 10 || type == 11;
  if (auto escape = button("escapeButton")) escape->setVisible(!skip);
  if (auto skipButton = button("skipButton")) skipButton->setVisible(skip);
}

void BattleStarlingView::listen(const std::string& name, gpu::EventListener& listener) {
  if (auto b = button(name)) {
    b->addEventListener(gpu::Event::TRIGGERED, listener);
  } else {
    CToolLog::o()->debug("BattleStarlingView: the overlay has no " + name);
  }
}

void BattleStarlingView::_initListner() {
  if (_contentSprite) {
    listen("settingButton", _onSetting);
    listen("escapeButton", _onEscape);
    listen("skipButton", _onSkip);
    listen("entrustButton", _onEntrust);
    listen("cancelEntrustButton", _onCancelEntrust);
    listen("ruleButton", _onRule);
    listen("speedButton1", _onSpeed1);
    listen("speedButton1_5", _onSpeed15);
    listen("speedButton2", _onSpeed2);
  }
  // Runs without the sprite too: there are no buttons to switch then, but the library's frame rate
  // is still set if the library exists.
  _refreshSpeedButton();
}

// Hides the three speed buttons and shows the one for the stored speed; a value other than 1.5 or
// 2 falls back to speedButton1. The library then plays at 30 frames times the speed: 1.5 gives 45,
// 2 gives 60.
void BattleStarlingView::_refreshSpeedButton() {
  for (const char* name : {"speedButton1", "speedButton1_5", "speedButton2"})
    if (auto b = button(name)) b->setVisible(false);
  double s = CSystemSettingManager::getBattleSpeed();
  const char* shown = s == 1.5 ? "speedButton1_5" : s == 2 ? "speedButton2" : "speedButton1";
  if (auto b = button(shown)) b->setVisible(true);
  if (auto swf = StarlingSwfManager::o()->getSwf(SWF_NAME); swf && !swf->disposed())
    swf->setFps(int(unsigned(s * 30)));
}

// Stores before refreshing, because the refresh reads the speed back from the settings manager.
void BattleStarlingView::storeSpeed(double speed) {
  clickSound();
  CSystemSettingManager::setBattleSpeed(speed);
  _refreshSpeedButton();
}

// The visible button names the present speed and a tap moves on to the next: 1 to 1.5, 1.5 to 2, 2
// back to 1.
void BattleStarlingView::_onClickspeedButton1(gpu::Event&) { storeSpeed(1.5); }
void BattleStarlingView::_onClickspeedButton1_5(gpu::Event&) { storeSpeed(2); }
void BattleStarlingView::_onClickspeedButton2(gpu::Event&) { storeSpeed(1); }

void BattleStarlingView::_onClickSetting(gpu::Event&) {
  clickSound();
  auto& factory = settingViewFactory();
  std::shared_ptr<fl::DisplayObject> panel = factory ? factory() : std::make_shared<BattleSettingView>();
  auto root = VFlashRootNode::o();
  // Checked after the factory has run, so a factory may be called even when there is no layer to
  // put its panel on.
  if (!panel || !root || !root->aboveLayer()) {
    CToolLog::o()->debug("BattleStarlingView: the settings button was tapped; no settings panel to show");
    return;
  }
  root->aboveLayer()->addChild(panel);
}

void BattleStarlingView::_onClickRule(gpu::Event&) {
  clickSound();
  CEngine::enterModule("CModuleBattleRule");
}

void BattleStarlingView::_onClickEscape(gpu::Event&) {
  clickSound();
  // The question can outlive the overlay, and the callback holds a raw this; the weak flag tells
  // it whether that may still be used.
  std::weak_ptr<bool> alive = _alive;
  QuestionBox::popWithData(CToolLanguage::o()->getLanguageString("BATTLE_ESCAPE_QUES"), [alive, this] {
    if (alive.lock() && *alive.lock()) _escape();
  });
}

void BattleStarlingView::_onClickSkip(gpu::Event&) {
  clickSound();
  std::weak_ptr<bool> alive = _alive;
  QuestionBox::popWithData(CToolLanguage::o()->getLanguageString("BATTLE_SKIP_QUES"), [alive, this] {
    if (alive.lock() && *alive.lock()) _autoBattle();
  });
}

// The member pointer lets escape and skip share this code with a flag each, so one waiting request
// does not block the other. The caller tests the flag; this raises it before sending, and the
// reply lowers it whether refused or not, which allows another try.
void BattleStarlingView::sendGuarded(const std::string& route, bool BattleStarlingView::*flag) {
  this->*flag = true;
  std::weak_ptr<bool> alive = _alive;
  CRemoteCall::o()->request(route, rt::Value::object(), CRemoteCall::Action([alive, this, flag](const rt::Value& reply) {
                              auto live = alive.lock();
                              // Has to come before the flag is touched, since this may already be
                              // destroyed.
                              if (!live || !*live) return;
                              this->*flag = false;
                              if (battleReplyRefused(reply))
                                CEventBus::sharedBus()->dispatchEventWith("onEscapeError");
                            }));
}

void BattleStarlingView::_escape() {
  if (_isEscaping) return;
  auto duel = CDataModuleDuel::current();
  if (auto me = duel ? duel->myself() : nullptr) {
    // Marked on the own player before the request goes out, not on its reply; a refused reply does
    // not take the mark back here.
    me->set("escape", true);
  } else {
    CToolLog::o()->debug("BattleStarlingView._escape: no duel or no own player record; the escape is asked anyway");
  }
  sendGuarded("battle.battleHandler.escapeDuel", &BattleStarlingView::_isEscaping);
}

void BattleStarlingView::_autoBattle() {
  if (_isAutoBattling) return;
  sendGuarded("battle.battleHandler.autoBattle", &BattleStarlingView::_isAutoBattling);
}

// Passes the tap to the table and changes neither entrust button itself.
void BattleStarlingView::onEntrust(gpu::Event&) {
  if (auto table = battleView()) table->_onClickEntrust();
}

void BattleStarlingView::onCancelEntrust(gpu::Event&) {
  if (auto table = battleView()) table->_onClickCancelEntrust();
}
