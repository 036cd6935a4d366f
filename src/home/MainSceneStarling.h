// The home view: a scroll container used as a sideways drag surface. Its content never moves
// sideways (the view port's x stays 0): every horizontal position other than exactly 0 turns the globe
// and the mountain layer (MainSceneBg::turnTo) and becomes the stored rotation. The range is the
// globe's (BgEarth::getMinX .. getMaxX), elasticity 0.1, and the position starts at 368 without turning
// anything. While a scroll runs the view is a touch group.
//
// Children, back to front: the background, the header, the ticker, the chat entry, the top row, the
// bottom menu (at 854, 536) and the hidden special-event button.
//
// Pushes: "requestFright" (data compared exactly: 0 opens the request dialog, 1 and 2 are the friend's
// refusal and acceptance, 2 then enters the friend battle, 3 closes the dialog; anything else, "2"
// too, does nothing), "requestFriend" (the globe's friend dot), "storyAward" (the award-card draw
// 10000 ms later, each push its own). Bus: "roletrain unlock" turns the globe to 0.65 rad;
// "KReconnectedToServer" re-enters the chat listener and runs the special-event checks.
//
// Readiness: once a visit takes presses (the check-in behind it, no waiting overlay over the stage,
// the globe still and the menu's buttons at rest) the log says "home: ready for presses", once a view.
//
// Check-in: see initialize and onAddToStage. dispose stops listening, cancels the 5000 ms check-in
// fallback (a pending award draw still runs: it holds only the push's message), releases one
// reference of its look's library and disposes the children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ctl/ScrollContainer.h"
#include "kernel/CRemoteCall.h"
#include "rt/Event.h"

class MainSceneBg;
class VFlashStarlingScene;
class VFlashLayerScene;
class SwfButton;
namespace fl {
class DisplayObject;
}
class MenuContainer;
class MainSceneUserInfo;
class RemoteMSGView;
class ChatEntery;
class TopButtonContainer;

class MainSceneStarling : public ctl::ScrollContainer {
 public:
  // The view's name on the GPU tree.
  static constexpr const char* NAME = "MainSceneStarling";
  static constexpr double START_ROTATION = -0.767937889560497;
  static constexpr double START_POSITION = 368;
  static constexpr double ELASTICITY = 0.1;
  static constexpr double CHECKIN_FALLBACK_MS = 5000;
  static constexpr double STORY_AWARD_DELAY_MS = 10000;
  static constexpr double ROLETRAIN_ROTATION = 0.65;
  static constexpr double MENU_X = 854, MENU_Y = 536;
  static constexpr int FRIEND_BATTLE_TYPE = 4;
  static constexpr double GUIDE_ROTATION = -0.64;

  explicit MainSceneStarling(const std::shared_ptr<VFlashStarlingScene>& scene);
  ~MainSceneStarling() override;

  void setHorizontalScrollPosition(double v) override;
  void setButtonVisible();
  // The tutorial hints: the first visit into the story map, the card button's light, the globe's labels
  // and gestures, and at most one pointer tutorial ("guide5" on the Flash above layer, the globe turned
  // to -0.64 rad; a click on the pointer removes it, the gesture stays). Nothing while the story map is
  // being entered.
  virtual void startGuide();
  const std::shared_ptr<fl::DisplayObject>& guidePointer() const { return _guidePointer; }
  double getRotation() const { return _crtRotation; }
  void setRotation(double r);
  std::vector<std::shared_ptr<gpu::DisplayObject>> getTweenObj() const;
  void showSpEnter(const rt::Value& info);
  void hideSpEnter();
  void showFirstChargeBtn() {}
  void hideFirstChargeBtn() {}
  void showNewPlayerGift() {}
  void hideNewPlayerGift() {}
  void checkEvents();
  void afterCheckIn();
  // Whether a press reaches home's buttons now: the check-in is behind it, the view is shown (not while
  // the first visit goes on to the story map), no waiting overlay is up, the globe is not turning and the
  // menu's buttons are at rest.
  bool takesPresses() const;
  // Stops hearing pushes and bus events (this view's and its globe's); dispose does it too.
  void stopListening();
  void dispose() override;

  const std::shared_ptr<MainSceneBg>& bgContainer() const { return _bgContainer; }
  const std::shared_ptr<SwfButton>& specialEventBtn() const { return _specialEventBtn; }
  const rt::Value& specialEventInfo() const { return _specialEventInfo; }
  bool needToShowCheckIn() const { return _needToShowCheckIn; }
  uint32_t timeOutId() const { return _timeOutId; }
  bool listening() const { return _listening; }
  const std::shared_ptr<MainSceneUserInfo>& userInfo() const { return _userInfo; }
  const std::shared_ptr<RemoteMSGView>& remoteMsg() const { return _remoteMsg; }
  const std::shared_ptr<ChatEntery>& chatEntery() const { return _chatEntery; }
  const std::shared_ptr<TopButtonContainer>& topBtnContainer() const { return _topBtnContainer; }
  const std::shared_ptr<MenuContainer>& menuContainer() const { return _menuContainer; }

 protected:
  void initialize() override;
  void refreshMinAndMaxScrollPositions() override;
  void layoutChildren() override;
  void refreshClipRect() override;

 private:
  void _initView();
  void _initListeners();
  void onAddToStage(gpu::Event& e);
  void _scrollStartHandler(gpu::Event& e);
  void _scrollCompleteHandler(gpu::Event& e);
  void onNewFightRequest(const rt::Value& msg);
  void onNewFriendRequest(const rt::Value& msg);
  void onStoryAward(const rt::Value& msg);
  void onRoleTrainUnlock(gpu::Event& e);
  void onReconnectedToServer(gpu::Event& e);
  void onSpecialBtnClick(gpu::Event& e);
  void enterCheckIn();
  static void specialEventChecks();
  void _startPointerTutorial(const char* guide, int frame);
  void watchReady();
  void stopWatchingReady();
  void onGuidePointerClick(rt::Event& e);

  std::shared_ptr<MainSceneUserInfo> _userInfo;
  std::shared_ptr<MainSceneBg> _bgContainer;
  std::shared_ptr<MenuContainer> _menuContainer;
  double _crtRotation = START_ROTATION;
  std::shared_ptr<RemoteMSGView> _remoteMsg;
  std::shared_ptr<ChatEntery> _chatEntery;
  std::shared_ptr<TopButtonContainer> _topBtnContainer;
  rt::Value _specialEventInfo;
  std::shared_ptr<SwfButton> _specialEventBtn;
  std::shared_ptr<VFlashLayerScene> _flashScene;
  bool _needToShowCheckIn = false;
  uint32_t _timeOutId = 0;
  bool _checkedIn = false;
  uint64_t _readyWatch = 0;  // the frame handler that logs the readiness
  std::string _library;  // the look's library this view holds one reference of
  bool _listening = false, _disposed = false;
  CRemoteCall::Action _onFright, _onFriend, _onAward;
  std::shared_ptr<fl::DisplayObject> _guidePointer;
  rt::EventListener _onPointerClick = rt::EventListener::bind(this, &MainSceneStarling::onGuidePointerClick);
  gpu::EventListener _onAdded = gpu::EventListener::bind(this, &MainSceneStarling::onAddToStage);
  gpu::EventListener _onScrollStart = gpu::EventListener::bind(this, &MainSceneStarling::_scrollStartHandler);
  gpu::EventListener _onScrollComplete = gpu::EventListener::bind(this, &MainSceneStarling::_scrollCompleteHandler);
  gpu::EventListener _onRoleTrain = gpu::EventListener::bind(this, &MainSceneStarling::onRoleTrainUnlock);
  gpu::EventListener _onReconnected = gpu::EventListener::bind(this, &MainSceneStarling::onReconnectedToServer);
  gpu::EventListener _onSpecial = gpu::EventListener::bind(this, &MainSceneStarling::onSpecialBtnClick);
};
