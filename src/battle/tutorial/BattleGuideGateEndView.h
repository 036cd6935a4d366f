// The first tutorial battle's end gate: the ordinary end gate with the tutorial's titles. Its clip stops
// at TIP_FRAME and the closing tip shows (the shared guide clip at frame 8 on the root's above layer,
// the screen unlocked); only a tap on the tip closes the gate, whose callback leaves the tutorial.
// The tip shows once: at the first frame at or past TIP_FRAME, or when a shorter clip has played.
#pragma once

#include "ui/OnceClick.h"
#include "views/SBattleGateEndSprite.h"

namespace fl {
class MovieClip;
}

class BattleGuideGateEndView : public SBattleGateEndSprite {
  KESTROVE_CLASS(BattleGuideGateEndView, SBattleGateEndSprite, "vuxt.game.ui.battle.guide")
 public:
  static constexpr int TIP_FRAME = 90;
  explicit BattleGuideGateEndView(std::function<void()> onClosed);
  ~BattleGuideGateEndView() override;

  void _initView(const rt::Value& params) override;
  void _onPlayEnd() override;
  void refreshData(const rt::Value& params) override;
  virtual void _showTip();
  bool tipShown() const { return _tipDone; }
  void dispose() override;

 protected:
  // The opponent's title and the tip's analytics and frame differ by battle.
  virtual const char* oppoTitle() const { return "大嘴"; }
  virtual void tipEvent();
  virtual int tipFrame() const { return 8; }
  virtual const char* guideAsset() const;
  void onTipFrame(gpu::Event&);
  void _addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb);

  bool _tipDone = false;
  OnceClick _click;
  gpu::EventListener _onTipFrame = gpu::EventListener::bind(this, &BattleGuideGateEndView::onTipFrame);
};
