// The home background's rotating layers.
//
// BgItem: a sprite of the current home library whose child "ui" turns about the pivot (744, 862),
// moved by the same amounts so it stays where the art put it. turn(dx) turns by dx drag units (a tenth
// of a degree times the layer's speed; a positive drag turns towards negative angles), clamped to the
// layer's limits, over 0.5 s with overwrite (a new turn kills the running one) or at once; turnTo(x)
// sets the angle for a scroll position, unclamped. Angles are radians.
//
// BgMount: "spr_ms_bgMounce", 0 to 36.4 degrees, speed 0.22.
// BgEarth: the globe "spr_ms_bgEarth", -44 to 44.8 degrees, speed 1, with eleven BgButtons (getters as
// the home screen names them; storyBtn answers the button over "spr_ms_storyb" and activityBtn the
// story entry), the friend, shop and task badges, the clicks into the features, the locked-fight tip
// and the compose-mode chooser, and the world-boss dialogue. getMinX/getMaxX: the home view's scroll
// range, computed once (-360 and 367.99999999999994).
//
// A symbol missing from a home library is logged and an empty sprite stands in for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "kernel/CRemoteCall.h"
#include "rt/Event.h"

class BgButton;
class SwfSprite;
namespace fl {
class DisplayObject;
class MovieClip;
}  // namespace fl

class BgItem : public ctl::FeathersControl {
 public:
  static constexpr double rSpeed = 0.0017453292519943296;
  static constexpr double PIVOT_X = 744, PIVOT_Y = 862;
  static constexpr double TURN_SECONDS = 0.5;

  // Angles in degrees.
  BgItem(std::string uiClassName, double maxRotation, double minRotation, double rotationSpeed);

  virtual double turnR(double dx = 1) { return turn(dx, true); }
  virtual double turnL(double dx = -1) { return turn(dx, true); }
  virtual double turn(double dx = 1, bool tween = true);
  virtual double turnTo(double x);
  virtual double getDx(double dr) const { return dr / _rotationSpeed / rSpeed; }

  // The angle of "ui" (0 before the layer is built).
  double angle() const;
  const std::shared_ptr<SwfSprite>& content() const { return _content; }
  const std::shared_ptr<gpu::DisplayObject>& ui() const { return _ui; }
  double maxRotation() const { return _maxRotation; }
  double minRotation() const { return _minRotation; }

 protected:
  // The layer (BgItem's _initUI, whatever a subclass overrides), then onInitialize.
  void initialize() override;
  virtual void onInitialize() {}
  // BgItem: the layer's sprite and its turning "ui"; BgEarth: the buttons on it.
  virtual void _initUI();

  std::string _uiClassName;
  double _maxRotation, _minRotation, _rotationSpeed;
  std::shared_ptr<SwfSprite> _content;
  std::shared_ptr<gpu::DisplayObject> _ui;
};

class BgMount : public BgItem {
 public:
  BgMount() : BgItem("spr_ms_bgMounce", 36.4, 0, 0.22) {}
};

class BgEarth : public BgItem {
 public:
  static constexpr double MAX_ROTATION = 44.8, MIN_ROTATION = -44, SPEED = 1;
  static constexpr double START_ROTATION = -0.767937889560497;
  static constexpr const char* LEVEL_TEXT = "只对30级以上玩家开发，请再多历练历练";
  static constexpr const char* NO_BOSS_TEXT = "Boss尚未降临";
  // The longest boss message shown.
  static constexpr size_t MAX_MESSAGE = 200;
  static constexpr const char* BOSS_DRAMA = "754";

  BgEarth();
  ~BgEarth() override;

  static double getMinX();
  static double getMaxX();
  // Forgets the cached limits (tests).
  static void resetLimits();

  const std::shared_ptr<BgButton>& fragmentBtn() const { return _fragmentBtn; }
  const std::shared_ptr<BgButton>& enstrongBtn() const { return _enstrongBtn; }
  const std::shared_ptr<BgButton>& heroBtn() const { return _heroBtn; }
  const std::shared_ptr<BgButton>& unionBtn() const { return _unionBtn; }
  const std::shared_ptr<BgButton>& taskBtn() const { return _taskBtn; }
  const std::shared_ptr<BgButton>& fightBtn() const { return _fightBtn; }
  const std::shared_ptr<BgButton>& activityBtn() const { return _storyBtn; }
  const std::shared_ptr<BgButton>& eventBtn() const { return _eventBtn; }
  const std::shared_ptr<BgButton>& friendBtn() const { return _friendBtn; }
  const std::shared_ptr<BgButton>& shopBtn() const { return _shopBtn; }
  const std::shared_ptr<BgButton>& storyBtn() const { return _storyBtnNoUse; }

  void showGestrueInSP();
  void hideGestrueInSP();
  void showGestrueInHero();
  void hideGestrueInHero();
  void showGestrueInBattle();
  void hideGestrueInBattle();
  void showGestrueInStory();
  void hideGestrueInStory();
  void showNewFriendRequest();
  void showNewTask();
  void hideNewTask();
  void onReconnectedToServer(gpu::Event& e);
  void getShopTips();
  void onNewFriendRequest(const rt::Value& data);
  void setButtonVisible();
  void showBattleLabel();
  void hideBattleLabel();

  bool hasNewFriendRequest() const { return _hasNewFriendRequest; }
  const std::shared_ptr<fl::MovieClip>& composeModeMC() const { return _composeModeMC; }
  const std::shared_ptr<fl::DisplayObject>& lockedTip() const { return _lockedTip; }
  // Stops hearing "requestFriend" and "KReconnectedToServer" (dispose does it too).
  void stopListening();
  void dispose() override;

 protected:
  void onInitialize() override;
  void _initUI() override;

 private:
  void _initListeners();
  void _checkFriend();
  void _checkShop();
  void _checkNewXSTask();
  void onStory();
  void onFight();
  void onEvent();
  void onShop();
  void onHero();
  void onFriend();
  void onTask();
  void onFragment();
  void showLockedFightTip();
  void openComposeChooser();
  void closeComposeChooser();
  void bossAlive(const rt::Value& reply);
  void dramaPlayed(const rt::Value& reply);
  std::shared_ptr<BgButton> button(const std::string& symbol, bool common, const std::string& named, double x,
                                   double y, bool placedFirst, std::function<void()> click, double scale);
  std::weak_ptr<BgEarth> weakSelf();

  std::shared_ptr<BgButton> _storyBtnNoUse, _shopBtn, _friendBtn, _eventBtn, _storyBtn, _fightBtn, _taskBtn,
      _unionBtn, _heroBtn, _enstrongBtn, _fragmentBtn;
  bool _hasNewFriendRequest = false;
  std::shared_ptr<fl::MovieClip> _composeModeMC;
  std::shared_ptr<fl::DisplayObject> _lockedTip;
  rt::EventListener _onTipClick, _onChooserClick;
  bool _listening = false;
  CRemoteCall::Action _onFriendPush;
  gpu::EventListener _onReconnected = gpu::EventListener::bind(this, &BgEarth::onReconnectedToServer);
};
