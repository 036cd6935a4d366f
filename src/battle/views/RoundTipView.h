// The round banner: "img_roundtip" with the round's number picture "img_round" + n (when the library has
// it) slides across the table in two moves (to x 227.2 in 0.3 s, Circ.easeOut, then from there to
// 427.2 in 0.6 s, Circ.easeInOut; both divided by the battle speed read when it starts), then removes
// and disposes itself and calls back once. It starts when it reaches the GPU stage; disposal ends its
// timeline without a call.
#pragma once

#include <functional>
#include <memory>

#include "ui/VUXSprite.h"

namespace tw {
class TimelineLite;
}

class RoundTipView : public VUXSprite {
  KESTROVE_CLASS(RoundTipView, VUXSprite, "vuxt.game.ui.battle.starling")
 public:
  static constexpr const char* LIBRARY = "battle_normal";

  explicit RoundTipView(int roundNum = 0, std::function<void()> onComplete = nullptr);
  ~RoundTipView() override;
  void dispose() override;
  int roundNum() const { return _roundNum; }

 protected:
  void initialize() override;
  void finish();

  int _roundNum;
  std::function<void()> _onComplete;
  std::shared_ptr<tw::TimelineLite> _timeline;
};
