// The VIP screen over a dimmed backdrop: the player's head picture, the badge of the level held in
// "CDataUserVipInfo" with its golden frame, the VIP time left from the info record, the close,
// overview and buy-or-upgrade buttons, and the privilege list with the six daily claims. In
// overview-only mode it shows the backdrop and the level overview alone, whose close leaves the
// module. The screen reads the level once, when it is built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}
class CReuseScrollGrid;

class VipMainView : public VFlashLayer {
  KESTROVE_CLASS(VipMainView, VFlashLayer, "kestrove.shop")
 public:
  static constexpr const char* SYMBOL = "game.vip.main";

  // What the time-left field shows for a VIP's lefttime: a text and its colour, or nothing (keep).
  struct LeftTime {
    bool shown = false;
    std::string text;
    uint32_t colour = 0;
  };
  static LeftTime leftTime(double lefttime);
  // The badge frame for a level: level + 1 within the clip's frames, 1 for a level that is no number.
  static int badgeFrame(const rt::Value& viplevel, int totalFrames);

  VipMainView(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userVipInfo, bool showBrief = false);

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<CReuseScrollGrid>& scroller() const { return _scroller; }

  virtual void _goShopping();
  virtual void _showNotVipMessage();
  virtual void _showVipWarnMessage();
  virtual void _showVipWarnMessage2();

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _initList();
  virtual void _onCloseBtnCLick(rt::Event& e);
  virtual void _onBriefBtnClick(rt::Event& e);
  // A daily claim of the row record r: its route and its result on success.
  virtual void _claim(const std::string& claimKey, const rt::Value& r);

 private:
  void _onGoShopping(rt::Event&) { _goShopping(); }
  void _showClaimResult(const std::string& claimKey, const rt::Value& reply);

  std::shared_ptr<fl::MovieClip> _movieClip;
  rt::Value _userVipInfo;
  bool _showBrief;
  std::shared_ptr<CReuseScrollGrid> _scroller;
};
