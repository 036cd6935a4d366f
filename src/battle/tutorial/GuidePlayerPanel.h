// The early guided fights' player panel: the life number scrolls over 72 frames, and while a gain or
// loss clip plays every clip of the "battle_normal" library runs at a sixth of its frame rate.
//
// The slowing is counted over all guide panels: the first clip that starts saves the library's rate
// and lowers it, the last one that ends gives the saved rate back, so overlapping life and soldier
// clips never save a lowered rate. A panel disposed while its clips play gives back its share.
#pragma once

#include <memory>
#include <string>

#include "views/PlayerPanel.h"

namespace beforeguide {

class GuidePlayerPanel : public PlayerPanel {
  KESTROVE_CLASS(GuidePlayerPanel, PlayerPanel, "vuxt.game.ui.battle.beforeguide")
 public:
  static constexpr const char* LIBRARY = "battle_normal";
  static constexpr int LIFE_FRAMES = 72;
  static constexpr int SLOWING = 6;

  using PlayerPanel::PlayerPanel;
  ~GuidePlayerPanel() override;

  void showLifeAnimation(const rt::Value& result, int direction = 1) override;
  void _beforeAddChangeNumMC(const std::shared_ptr<SwfMovieClip>& changeNumMC) override;
  void _afterAddChangeNumMC(const std::shared_ptr<SwfMovieClip>& changeNumMC) override;
  void dispose() override;

  // Clips of all guide panels now slowing the library (0 when its rate is its own).
  static int slowingClips();

 protected:
  void giveBackAll();
  int _playing = 0;  // this panel's clips between the two hooks
};

}  // namespace beforeguide
