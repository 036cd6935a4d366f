// The prelude fights' end gate: a won fight stops its clip at CLOSING_FRAME (the first frame at or past
// it, or the clip's end when it is shorter, once) and plays the level's closing drama; at "0-4-0" a
// click guide (frame 43 of "battleGuideBefore") then waits for one tap; the gate then closes. A lost
// fight is the plain gate. A gate that goes while its click guide waits takes the clip off.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/OnceClick.h"
#include "views/SBattleGateEndSprite.h"

namespace fl {
class MovieClip;
}

namespace beforeguide {

class GuideGateEndView : public SBattleGateEndSprite {
  KESTROVE_CLASS(GuideGateEndView, SBattleGateEndSprite, "vuxt.game.ui.battle.beforeguide")
 public:
  static constexpr int CLOSING_FRAME = 120;
  static constexpr int CLICK_FRAME = 43;
  explicit GuideGateEndView(std::function<void()> onClosed = nullptr);
  ~GuideGateEndView() override;

  // The closing drama of a level (0 for a level without one).
  static int closingDrama(const std::string& level);

  void _initView(const rt::Value& params) override;
  void _onPlayEnd() override;
  virtual void _showTip();
  virtual void showClickGuide(int frame, std::function<void()> callback);
  virtual void hideGuide();
  void dispose() override;
  bool tipShown() const { return _tipDone; }

 protected:
  void onClosingFrame(gpu::Event&);
  void _addOnceClickListener(const std::shared_ptr<fl::MovieClip>& mc, std::function<void()> cb);

  bool _tipDone = false;
  OnceClick _click;
  gpu::EventListener _onClosingFrame = gpu::EventListener::bind(this, &GuideGateEndView::onClosingFrame);
};

}  // namespace beforeguide
