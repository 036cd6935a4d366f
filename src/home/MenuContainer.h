// The bottom menu of the home screen: the switch (MenuBtn) over a row of mail, task and card buttons
// and a column with the system button (BtnGroups from (80, 84) in the menu's coordinates), three layers
// bottom to top: background, list, switch. It starts open with its buttons flying out.
//
// Which buttons show (setButtonVisible): mail and system always; task once the task guide is through
// ("xdataDic" guidetype 1: "guide_prelude_7_0" step 1, else "guide2" step 5); card with cardUnlocked. A
// button once in stays; an addition while open flies the groups out again.
//
// Badges: the mail button's "main" shows frame 1 while award mail waits ("main.mailHandler.checkAward"
// awardNum > 0, then the new-mail check "main.mailHandler.checkMail"); "newflag" shows new mail, with
// "s_newmail" (for the push "newMail" once more). The system button's "reddot" follows
// "main.guideHandler.hasMenuNewEvent" (only a reply without an "errcode" key) and
// "KEvent_Achievement_Unlocked". The task button's "newflag" follows "main.activeTaskHandler.checkAward";
// a closed free-energy window (12:00 or 18:00 of the server time's day, made in the device's zone; a
// server time strictly later than the window gives the next day's) arms a time-out that lights it when
// the window opens. Each check cancels the time-outs of the one before; a missing or unreadable
// serverTime arms none (logged). dispose stops listening and cancels both time-outs.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "kernel/CRemoteCall.h"

class BtnGroup;
class BtnItem;
class MenuBtn;
namespace ctl {
class LayoutGroup;
}

class MenuContainer : public ctl::FeathersControl {
 public:
  static constexpr double BASE_X = 80, BASE_Y = 84;
  static constexpr const char* NEW_MAIL_SOUND = "s_newmail";

  MenuContainer();
  ~MenuContainer() override;
  void dispose() override;

  const std::shared_ptr<BtnItem>& sysBtn() const { return _sysBtn; }
  const std::shared_ptr<BtnItem>& cardBtn() const { return _cardBtn; }
  const std::shared_ptr<BtnItem>& taskBtn() const { return _taskBtn; }
  const std::shared_ptr<BtnItem>& mailBtn() const { return _mailBtn; }
  const std::shared_ptr<MenuBtn>& switcher() const { return _menuSwitcher; }
  const std::shared_ptr<BtnGroup>& groupH() const { return _menuGroupH; }
  const std::shared_ptr<BtnGroup>& groupV() const { return _menuGroupV; }
  uint32_t noonTimerId() const { return _noonFreeEnergyTimerID; }
  uint32_t nightTimerId() const { return _nightFreeEnergyTimerID; }
  // The delays (ms) of the time-outs armed last (NaN when that one was not armed).
  double noonDelay() const { return _noonDelay; }
  double nightDelay() const { return _nightDelay; }

  void setButtonVisible();
  // Whether no button of the menu is flying in or out.
  bool atRest() const;
  void checkAwardMail();
  void toMailCheck();
  void showCompleteTask(bool v);
  // Whether the mail button shows its award picture.
  bool isMailAwardImageShow() const;
  // Badge child of a button's sprite ("newflag", "reddot", "light"), or null.
  static std::shared_ptr<gpu::DisplayObject> badgeOf(const std::shared_ptr<BtnItem>& btn, const std::string& name);

 protected:
  void initialize() override;

 private:
  void initMenuGroup();
  void CheckMenuNewEvent();
  void _checkActiveAward();
  void _onActiveAward(const rt::Value& reply);
  void _clearFreeEnergyTimers();
  void _showNewMailFlag();
  void _hideNewMailFlag();
  void _showCommonMailImage();
  void _showAwardMailImage();
  void onNewMail(const rt::Value& msg);
  void _onTaskComplete(const rt::Value& msg);
  void _toCheckTaskAward(const rt::Value& msg);
  void _onNewAchievementUnlocked(gpu::Event& e);
  void _onAddToStage(gpu::Event& e);
  void hideNewACTask(gpu::Event& e);
  void onReconnectedToServer(gpu::Event& e);
  void onCheckAwardMail(gpu::Event& e);
  void onSwticherClick(gpu::Event& e);
  void onMailBtnClick();
  void onCardBtnClick();
  void onSysBtnClick();
  void onTaskBtnClick();
  void stopListening();
  std::shared_ptr<MenuContainer> selfMenu() { return std::static_pointer_cast<MenuContainer>(shared_from_this()); }

  std::shared_ptr<ctl::LayoutGroup> _menuLayer, _listLayer, _bgLayer;
  std::shared_ptr<MenuBtn> _menuSwitcher;
  std::shared_ptr<BtnGroup> _menuGroupH, _menuGroupV;
  std::shared_ptr<BtnItem> _mailBtn, _taskBtn, _cardBtn, _sysBtn;
  bool _firstFlag = false;
  bool _initializing = false;
  bool _listening = false;
  uint32_t _noonFreeEnergyTimerID = 0;
  uint32_t _nightFreeEnergyTimerID = 0;
  double _noonDelay = NAN, _nightDelay = NAN;
  CRemoteCall::Action _onNewMailPush, _onTaskCompletePush, _onCheckTaskPush;
  gpu::EventListener _onAch = gpu::EventListener::bind(this, &MenuContainer::_onNewAchievementUnlocked);
  gpu::EventListener _onAdded = gpu::EventListener::bind(this, &MenuContainer::_onAddToStage);
  gpu::EventListener _onHideTask = gpu::EventListener::bind(this, &MenuContainer::hideNewACTask);
  gpu::EventListener _onReconnected = gpu::EventListener::bind(this, &MenuContainer::onReconnectedToServer);
  gpu::EventListener _onCheckMail = gpu::EventListener::bind(this, &MenuContainer::onCheckAwardMail);
  gpu::EventListener _onSwitch = gpu::EventListener::bind(this, &MenuContainer::onSwticherClick);
};
