// The battle settings panel: three switches (music, sound effects, battle animation) over the symbol
// "battle.setting" of "battle_normal.swf", each shown by four buttons of which only the one that changes
// the state reacts: "…OffBtn" switches off, "…OnBtn2" switches on. The panel takes one copy of the
// settings ("CSystemSetting") when it is built and hands that same object back whole on every tap; the
// data module stores it and the sound manager follows. A handler called without an event only draws.
//
// "closeBtn" removes and disposes the panel; with the battle animation on and the battle movie's assets
// not loaded yet it first waits for them behind the wait overlay (a failed file counts as loaded, so the
// panel always closes; taps meanwhile do nothing). The in-game system settings view derives from this
// panel with its own art: it overrides onInitialize (its own class request), _initView (calling this
// one) and dispose, and keeps the handlers, which stay virtual in their order.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class SymbolClass;
}

class BattleSettingView : public VFlashLayer {
  KESTROVE_CLASS(BattleSettingView, VFlashLayer, "vuxt.game.ui.battle")
 public:
  BattleSettingView();
  ~BattleSettingView() override;
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  bool isSoundOpen() const { return _isSoundOpen; }
  bool isMusicOpen() const { return _isMusicOpen; }
  bool isAnimationOpen() const { return _isAnimationOpen; }
  const rt::Value& systemSettingData() const { return _systemSettingData; }

 protected:
  void onInitialize() override;
  virtual void _initView(const std::shared_ptr<fl::SymbolClass>& cls);
  virtual void onCloseButtonClicked(rt::Event* event);
  virtual void onMusicOnButtonClicked(rt::Event* event);
  virtual void onMusicOffButtonClicked(rt::Event* event);
  virtual void onSfxOnButtonClicked(rt::Event* event);
  virtual void onSfxOffButtonClicked(rt::Event* event);
  virtual void onAnimateOnButtonClicked(rt::Event* event);
  virtual void onAnimateOffButtonClicked(rt::Event* event);

  // Sets a switch: with an event, the click sound, the field and the stored key; always the buttons.
  void _switch(rt::Event* event, const char* key, bool& field, bool on, const char* buttons);
  void _close();
  std::shared_ptr<fl::DisplayObject> button(const std::string& name) const;

  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<fl::DisplayObject> _musicOnBtn, _musicOnBtn2, _musicOffBtn, _musicOffBtn2;
  std::shared_ptr<fl::DisplayObject> _sfxOnBtn, _sfxOnBtn2, _sfxOffBtn, _sfxOffBtn2;
  std::shared_ptr<fl::DisplayObject> _animateOnBtn, _animateOnBtn2, _animateOffBtn, _animateOffBtn2;
  bool _isSoundOpen = false;
  bool _isMusicOpen = false;
  bool _isAnimationOpen = false;
  rt::Value _systemSettingData = nullptr;
  bool _waitingForMovie = false;
  std::shared_ptr<fl::DisplayObject> _closeBtn;
  rt::EventListener _onClose = rt::EventListener([this](rt::Event& e) { onCloseButtonClicked(&e); });
  rt::EventListener _onMusicOn = rt::EventListener([this](rt::Event& e) { onMusicOnButtonClicked(&e); });
  rt::EventListener _onMusicOff = rt::EventListener([this](rt::Event& e) { onMusicOffButtonClicked(&e); });
  rt::EventListener _onSfxOn = rt::EventListener([this](rt::Event& e) { onSfxOnButtonClicked(&e); });
  rt::EventListener _onSfxOff = rt::EventListener([this](rt::Event& e) { onSfxOffButtonClicked(&e); });
  rt::EventListener _onAnimateOn = rt::EventListener([this](rt::Event& e) { onAnimateOnButtonClicked(&e); });
  rt::EventListener _onAnimateOff = rt::EventListener([this](rt::Event& e) { onAnimateOffButtonClicked(&e); });
};
