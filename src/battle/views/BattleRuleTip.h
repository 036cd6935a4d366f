// The rule tip of the first story stages: one shared clip of numbered frames ("battle.ruleTip" of
// "battle_ruleTip.swf") that the table puts on itself and takes off again. A frame asked for before the
// clip's library has arrived is shown when it arrives. The shared tip belongs to the current game: it
// lives until the game's reset (resetInstance) and keeps its last frame between uses.
#pragma once

#include <memory>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
}

class BattleRuleTip : public VFlashLayer {
  KESTROVE_CLASS(BattleRuleTip, VFlashLayer, "vuxt.game.ui.battle")
 public:
  BattleRuleTip() : VFlashLayer("") {}

  static std::shared_ptr<BattleRuleTip> o();
  // The shared tip on frame.
  static std::shared_ptr<BattleRuleTip> getRuleTipWithFrame(int frame);
  // Takes the shared tip off the view that holds it (nothing when it is on none). (The name
  // removeFromParent is the instance operation of every display-list node.)
  static void removeTipFromParent();
  static void resetInstance();

  void changeToFrame(int frame);
  int frame() const { return _frame; }
  const std::shared_ptr<fl::MovieClip>& mc() const { return _mc; }

 protected:
  void onInitialize() override;
  virtual void _initView();

  int _frame = 1;
  std::shared_ptr<fl::MovieClip> _mc;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
