// The top button row of the home screen: quick recharge (index 0), become VIP (1), notice board (2),
// first recharge (4) and the new-player gift (5), each a BgButton (press scale 0.9) over a skin of the
// common home library, laid out by index from x 870 leftwards (each next button by its UI's width + 15),
// standing on the baseline y = 100 x row; a button that would start left of 430 starts a new row. The
// first layout waits for the three start checks (new player, first recharge, VIP level), in any order;
// until then the row shows nothing.
//
// Each button has an attention light ("light") until its first press; the press is remembered in the
// local store under uid + the button's light key ({x: 1}; the store encodes the key into a file name).
// The notice button's "newflag" follows the board flags and the unlock, the quick-recharge button's
// "czfl" the shop tip's payback (read when it is built). VIP: at start a parseInt(viplevel) equal to 0
// adds the VIP button (a text that is no number does not); at "KDataVipInfo" no number counts as 0.
// The new-player gift counts down each second from leftTime (a negative leftTime counts as 0) and stops
// at 0 showing "00小时00分". The dig chest "mc_ms_dig" stands at (654.55, 401.55) while a dig is done;
// a click enters "CModuleDig" {chapter: the dig row's chapter as text, or null}. dispose stops listening
// and the countdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ctl/FeathersControl.h"
#include "rt/Loop.h"
#include "rt/Value.h"

class BgButton;
namespace gpu {
class TextField;
}

class TopButtonContainer : public ctl::FeathersControl {
 public:
  static constexpr double BASE_X = 870, BASE_Y = 100, LEFT_X = 430, GAP = 15;
  static constexpr double DIG_X = 654.55, DIG_Y = 401.55;
  static constexpr double TICK_MS = 1000;
  static constexpr double PRESS_SCALE = 0.9;

  struct Entry {
    std::shared_ptr<BgButton> btn;
    int index;
  };

  TopButtonContainer();
  ~TopButtonContainer() override;
  void dispose() override;

  void setButtonVisible();
  void SetBoardNewIconVisible(bool visible);
  void getShopTips();
  bool containBtn(const BgButton* btn) const;
  void removeBtn(const BgButton* btn);
  // Puts a button into the row at index (once); the display follows at the next layout.
  void addEntry(const std::shared_ptr<BgButton>& btn, int index) { _append(btn, index); }
  // [text, colour] of a remaining time in milliseconds.
  static std::pair<std::string, uint32_t> format(double t);
  void addBaoXiang();
  void removeBaoXiang();

  const std::vector<Entry>& entries() const { return _btnArr; }
  const std::shared_ptr<BgButton>& newPlayerBtn() const { return _newPlayerBtn; }
  const std::shared_ptr<BgButton>& firstChargeBtn() const { return _firstChargeBtn; }
  const std::shared_ptr<BgButton>& noticeBtn() const { return _noticeBtn; }
  const std::shared_ptr<BgButton>& beVipBtn() const { return _beVipBtn; }
  const std::shared_ptr<BgButton>& quickRechargeBtn() const { return _quickRechargeBtn; }
  const std::shared_ptr<BgButton>& digBtn() const { return _digBtn; }
  const std::shared_ptr<gpu::TextField>& leftTimeTxt() const { return _leftTimeTxt; }
  double npLeftTime() const { return _npLeftTime; }
  bool countingDown() const { return _leftTimer.pending(); }
  int layouts() const { return _layouts; }
  // A skin's child ("light", "newflag", "czfl"), or null.
  static std::shared_ptr<gpu::DisplayObject> skinChild(const std::shared_ptr<BgButton>& btn, const std::string& name);

 protected:
  void initialize() override;

 private:
  struct Kind {
    const char* symbol;
    const char* skinName;
    const char* lightKey;
    int index;
  };
  std::shared_ptr<BgButton> _build(const Kind& kind, std::shared_ptr<BgButton>& slot, void (TopButtonContainer::*click)());
  void _append(const std::shared_ptr<BgButton>& btn, int index);
  void _checkNewPlayer(const rt::Value& reply);
  void _checkFirstCharge(const rt::Value& reply);
  void _checkVip();
  void _checkNewNotice();
  void _checkDig();
  void _reqCmp();
  void _refresh();
  void _addVipBtn();
  void _addNoticeBtn();
  void _applyNoticeUnlock();
  void _addQuickRechargeBtn();
  void changeLeftTime();
  void _pressed(const std::shared_ptr<BgButton>& btn, const char* lightKey);
  void onQuickRechargeBtnClick();
  void onNewPlayerBtnClick();
  void onFirstRecharageBtnClick();
  void onNoticeBtnClick();
  void onBeVipBtnClick();
  void onDigMCClick();
  void refreshVIP(gpu::Event& e);
  void _onDigInfoChange(gpu::Event& e);
  void onReconnectedToServer(gpu::Event& e);
  void onBoardTutorialAllClear(gpu::Event& e);
  void stopListening();
  std::weak_ptr<TopButtonContainer> weakSelf() {
    return std::static_pointer_cast<TopButtonContainer>(shared_from_this());
  }

  std::vector<Entry> _btnArr;
  unsigned _reqMax = 0, _reqNow = 0;
  std::shared_ptr<BgButton> _newPlayerBtn, _firstChargeBtn, _noticeBtn, _beVipBtn, _quickRechargeBtn, _digBtn;
  double _npLeftTime = 0;
  std::shared_ptr<gpu::TextField> _leftTimeTxt;
  rt::TimerHandle _leftTimer;
  double _crtPosX = 0, _crtPosY = 0;
  int _crtLine = 1;
  int _layouts = 0;
  bool _listening = false;
  gpu::EventListener _onVip = gpu::EventListener::bind(this, &TopButtonContainer::refreshVIP);
  gpu::EventListener _onDig = gpu::EventListener::bind(this, &TopButtonContainer::_onDigInfoChange);
  gpu::EventListener _onReconnected = gpu::EventListener::bind(this, &TopButtonContainer::onReconnectedToServer);
  gpu::EventListener _onBoardClear = gpu::EventListener::bind(this, &TopButtonContainer::onBoardTutorialAllClear);
};
