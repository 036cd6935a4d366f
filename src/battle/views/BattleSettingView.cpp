/*
 * Builds the panel once its symbol class arrives, reads the settings record, and draws the three
 * switches from it. Startup and taps go through the same handlers into _switch; a null event marks
 * the startup call, which must not click or store. Closing may be held back until the battle
 * movie's assets are in, with _waitingForMovie blocking further close taps.
 */
#include "views/BattleSettingView.h"

#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "model/BattleMovieAssets.h"

BattleSettingView::BattleSettingView() : VFlashLayer("BattleSettingView") {}

BattleSettingView::~BattleSettingView() = default;

void BattleSettingView::onInitialize() {
  VFlashLayer::onInitialize();
  // Held weakly so that a panel dropped before the class arrives is not kept alive by the request;
  // the callback then does nothing.
  std::weak_ptr<BattleSettingView> weak = std::static_pointer_cast<BattleSettingView>(shared_from_this());
  CClass::getClassAsync("battle.setting", "battle_normal.swf", nullptr, [weak](const rt::ValueList& args) {
    if (auto self = weak.lock()) self->_initView(args.empty() ? nullptr : args[0].as<fl::SymbolClass>());
  });
}

// Logs a missing child and answers null, so an incomplete panel still works with the buttons it
// has.
std::shared_ptr<fl::DisplayObject> BattleSettingView::button(const std::string& name) const {
  auto b = _movieClip ? _movieClip->getChildByName(name) : nullptr;
  if (!b) CToolLog::o()->debug("BattleSettingView: no " + name);
  return b;
}

// A null class, from an empty answer or another type, leaves the panel without buttons and without
// reading the settings, so the three switch fields stay false.
void BattleSettingView::_initView(const std::shared_ptr<fl::SymbolClass>& cls) {
  _movieClip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_movieClip) {
    CToolLog::o()->warn("BattleSettingView: no panel art; the panel stays empty");
    return;
  }
  addChild(_movieClip);
  if ((_closeBtn = button("closeBtn"))) _closeBtn->addEventListener("click", _onClose);
  _musicOnBtn = button("musicOnBtn");
  _musicOnBtn2 = button("musicOnBtn2");
  _musicOffBtn = button("musicOffBtn");
  _musicOffBtn2 = button("musicOffBtn2");
  _sfxOnBtn = button("sfxOnBtn");
  _sfxOnBtn2 = button("sfxOnBtn2");
  _sfxOffBtn = button("sfxOffBtn");
  _sfxOffBtn2 = button("sfxOffBtn2");
  _animateOnBtn = button("animateOnBtn");
  _animateOnBtn2 = button("animateOnBtn2");
  _animateOffBtn = button("animateOffBtn");
  _animateOffBtn2 = button("animateOffBtn2");
  // The pairs hold pointers to the members, so the list must come after the lookups above. dispose
  // walks the same list; a button added here has to be added there as well.
  for (auto [b, listener] : {std::pair{&_musicOnBtn2, &_onMusicOn}, std::pair{&_musicOffBtn, &_onMusicOff},
                             std::pair{&_sfxOnBtn2, &_onSfxOn}, std::pair{&_sfxOffBtn, &_onSfxOff},
                             std::pair{&_animateOnBtn2, &_onAnimateOn}, std::pair{&_animateOffBtn, &_onAnimateOff}})
    if (*b) (*b)->addEventListener("click", *listener);
  _systemSettingData = CEngine::getData("CSystemSetting");
  // With a fresh record the switches start from its missing keys, and it is not stored until the
  // first tap.
  if (!_systemSettingData.isObject()) {
    CToolLog::o()->debug("BattleSettingView: no settings record; a new one is kept");
    _systemSettingData = rt::Value::object();
  }
  _isSoundOpen = _systemSettingData["sound"].truthy();
  _isMusicOpen = _systemSettingData["music"].truthy();
  _isAnimationOpen = _systemSettingData["animation"].truthy();
  // The handlers are virtual, so a derived panel's overrides run here as well, with a null event.
  if (_isSoundOpen) onSfxOnButtonClicked(nullptr); else onSfxOffButtonClicked(nullptr);
  if (_isMusicOpen) onMusicOnButtonClicked(nullptr); else onMusicOffButtonClicked(nullptr);
  if (_isAnimationOpen) onAnimateOnButtonClicked(nullptr); else onAnimateOffButtonClicked(nullptr);
}

// key names the entry in the settings record and which picks the button group; they differ for
// sound effects ("sound" and "sfx") and animation ("animation" and "animate"). A name other than
// "music" or "sfx" picks the animation buttons.
void BattleSettingView::_switch(rt::Event* event, const char* key, bool& field, bool on, const char* which) {
  if (event) {
    if (auto sound = CSoundManager::getInstance()) sound->playClickSound();
    field = on;
    // The key is set before the record is handed over, so what setData receives already holds the
    // new state.
    _systemSettingData.set(key, on);
    CEngine::setData("CSystemSetting", _systemSettingData);
  }
  std::string w = which;
  auto& onBtn = w == "music" ? _musicOnBtn : w == "sfx" ? _sfxOnBtn : _animateOnBtn;
  auto& onBtn2 = w == "music" ? _musicOnBtn2 : w == "sfx" ? _sfxOnBtn2 : _animateOnBtn2;
  auto& offBtn = w == "music" ? _musicOffBtn : w == "sfx" ? _sfxOffBtn : _animateOffBtn;
  auto& offBtn2 = w == "music" ? _musicOffBtn2 : w == "sfx" ? _sfxOffBtn2 : _animateOffBtn2;
  // On shows the plain pair and off shows the "2" pair. After a tap on musicOnBtn2, musicOnBtn and
  // musicOffBtn are visible; of these musicOffBtn has the listener, so the next tap switches music
  // off.
  if (onBtn) onBtn->setVisible(on);
  if (onBtn2) onBtn2->setVisible(!on);
  if (offBtn) offBtn->setVisible(on);
  if (offBtn2) offBtn2->setVisible(!on);
}

void BattleSettingView::onMusicOnButtonClicked(rt::Event* e) { _switch(e, "music", _isMusicOpen, true, "music"); }
void BattleSettingView::onMusicOffButtonClicked(rt::Event* e) { _switch(e, "music", _isMusicOpen, false, "music"); }
void BattleSettingView::onSfxOnButtonClicked(rt::Event* e) { _switch(e, "sound", _isSoundOpen, true, "sfx"); }
void BattleSettingView::onSfxOffButtonClicked(rt::Event* e) { _switch(e, "sound", _isSoundOpen, false, "sfx"); }
void BattleSettingView::onAnimateOnButtonClicked(rt::Event* e) {
  _switch(e, "animation", _isAnimationOpen, true, "animate");
}
void BattleSettingView::onAnimateOffButtonClicked(rt::Event* e) {
  _switch(e, "animation", _isAnimationOpen, false, "animate");
}

void BattleSettingView::onCloseButtonClicked(rt::Event*) {
  if (_waitingForMovie) return;
  auto* movie = BattleMovieLoadController::o();
  // With animation off the movie is not needed, so the panel closes without loading it.
  if (!_isAnimationOpen || movie->hasLoaded()) {
    _close();
    return;
  }
  // Set before loadAssets, so the callback finds the flag raised even if it runs at once.
  _waitingForMovie = true;
  CEngine::enterModule("CModuleNetworkLoading");
  std::weak_ptr<BattleSettingView> weak = std::static_pointer_cast<BattleSettingView>(shared_from_this());
  movie->loadAssets([weak] {
    // Leaves the wait overlay before looking at the panel: the overlay must go even if the panel
    // was destroyed during the load.
    CEngine::exitModule("CModuleNetworkLoading");
    if (auto self = weak.lock()) {
      self->_waitingForMovie = false;
      self->_close();
    }
  });
}

void BattleSettingView::_close() { removeFromParent(true); }

// Takes the listeners off while the button pointers are still held, then drops the clip and lets
// the base class finish.
void BattleSettingView::dispose() {
  if (_closeBtn) _closeBtn->removeEventListener("click", _onClose);
  for (auto [b, listener] : {std::pair{&_musicOnBtn2, &_onMusicOn}, std::pair{&_musicOffBtn, &_onMusicOff},
                             std::pair{&_sfxOnBtn2, &_onSfxOn}, std::pair{&_sfxOffBtn, &_onSfxOff},
                             std::pair{&_animateOnBtn2, &_onAnimateOn}, std::pair{&_animateOffBtn, &_onAnimateOff}})
    if (*b) (*b)->removeEventListener("click", *listener);
  _movieClip = nullptr;
  VFlashLayer::dispose();
}
