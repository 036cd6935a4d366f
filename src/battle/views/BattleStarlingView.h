// The battle table's GPU side: the battle background (BattleParams.params.bgImageName) under the overlay
// sprite "spr_battle_normal" of the art library "battle_normal" with the table's buttons: entrust and
// cancel entrust (handled by the table), escape or skip by battle type, rules, settings and the battle
// speed. It obeys "KBattleHideStarlingLayer".
//
// Escape and skip each ask first; while a request waits for its reply a second confirmation sends
// nothing. A reply with a non-zero errcode (the client-made ones too) sends "onEscapeError"; a reply
// that comes after the overlay is gone is dropped. A button missing from the sprite is logged and left
// out.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gpu/Event.h"
#include "ui/VUXNode.h"

class BattleView;
class SwfButton;
class SwfSprite;
class VUXImageLoader;
namespace fl {
class DisplayObject;
}

class BattleStarlingView : public VUXLayer {
  KESTROVE_CLASS(BattleStarlingView, VUXLayer, "vuxt.game.ui.battle.starling")
 public:
  static constexpr const char* SWF_NAME = "battle_normal";
  static constexpr const char* SPRITE_NAME = "spr_battle_normal";
  // The settings panel for the settings button: empty (the default) makes a BattleSettingView; a factory
  // that answers null only logs the click.
  static std::function<std::shared_ptr<fl::DisplayObject>()>& settingViewFactory();

  BattleStarlingView();
  ~BattleStarlingView() override;
  std::shared_ptr<BattleView> battleView() const { return _battleView.lock(); }
  void battleView(const std::shared_ptr<BattleView>& v) { _battleView = v; }
  // The picture asked for ("" when none).
  const std::string& bgImageName() const { return _bgImageName; }
  const std::shared_ptr<SwfSprite>& contentSprite() const { return _contentSprite; }
  const std::shared_ptr<SwfButton>& entrustButton() const { return _entrustButton; }
  const std::shared_ptr<SwfButton>& cancelEntrustButton() const { return _cancelEntrustButton; }
  // A button of the overlay sprite by name (null when missing).
  std::shared_ptr<SwfButton> button(const std::string& name) const;
  bool isEscaping() const { return _isEscaping; }
  bool isAutoBattling() const { return _isAutoBattling; }

  void detach();
  void dispose() override;

  virtual void _escape();
  virtual void _autoBattle();

 protected:
  void initialize() override;
  virtual void _initView();
  virtual void _initListner();
  virtual void _refreshSpeedButton();
  virtual void _onClickspeedButton1(gpu::Event&);
  virtual void _onClickspeedButton1_5(gpu::Event&);
  virtual void _onClickspeedButton2(gpu::Event&);
  virtual void _onClickSetting(gpu::Event&);
  virtual void _onClickEscape(gpu::Event&);
  virtual void _onClickSkip(gpu::Event&);
  virtual void _onClickRule(gpu::Event&);
  void onHide(gpu::Event&) { setVisible(false); }
  void onEntrust(gpu::Event&);
  void onCancelEntrust(gpu::Event&);
  void storeSpeed(double speed);
  void listen(const std::string& button, gpu::EventListener& listener);
  // Sends route; flag guards it until the reply.
  void sendGuarded(const std::string& route, bool BattleStarlingView::*flag);

  std::weak_ptr<BattleView> _battleView;
  std::shared_ptr<VUXImageLoader> _bg;
  std::shared_ptr<SwfSprite> _contentSprite;
  std::shared_ptr<SwfButton> _entrustButton, _cancelEntrustButton;
  std::string _bgImageName;
  bool _isEscaping = false;
  bool _isAutoBattling = false;
  bool _listening = false;
  bool _viewBuilt = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  gpu::EventListener _onHide = gpu::EventListener::bind(this, &BattleStarlingView::onHide);
  gpu::EventListener _onSpeed1 = gpu::EventListener::bind(this, &BattleStarlingView::_onClickspeedButton1);
  gpu::EventListener _onSpeed15 = gpu::EventListener::bind(this, &BattleStarlingView::_onClickspeedButton1_5);
  gpu::EventListener _onSpeed2 = gpu::EventListener::bind(this, &BattleStarlingView::_onClickspeedButton2);
  gpu::EventListener _onSetting = gpu::EventListener::bind(this, &BattleStarlingView::_onClickSetting);
  gpu::EventListener _onEscape = gpu::EventListener::bind(this, &BattleStarlingView::_onClickEscape);
  gpu::EventListener _onSkip = gpu::EventListener::bind(this, &BattleStarlingView::_onClickSkip);
  gpu::EventListener _onRule = gpu::EventListener::bind(this, &BattleStarlingView::_onClickRule);
  gpu::EventListener _onEntrust = gpu::EventListener::bind(this, &BattleStarlingView::onEntrust);
  gpu::EventListener _onCancelEntrust = gpu::EventListener::bind(this, &BattleStarlingView::onCancelEntrust);
};
