// The queued box of a player level reached (art "messagebox.levelup"): over a black backdrop at alpha
// 0.6 it drops in (style 100) to the sound "sfx_player_levelup", showing the new and the previous level,
// the player's name and head picture (scaled 0.8), and one line on what the level brings: the first of
// the rises of cost, friends and map between the two levels' rows of "playerLevelup" that is above 0
// ("REWARDBOX_LEVELUP_AD1" + rise, "..._AD2" + rise, "..._AD3" with value1 = rise); with none, the art's
// line stays. A tap closes it, but only from 300 ms after its entry; its callback runs once when it
// closes. A level without a row, or no player record, leaves what depends on it as the art has it
// (logged). Texts go in as plain text; the head picture goes through the picture view's path rules.
#pragma once

#include <functional>
#include <memory>

#include "assets/VFlashImageLoader.h"
#include "rt/Loop.h"
#include "ui/VUXDialogBase.h"

class RewardBoxPLevelupBig : public VUXDialogBase {
  KESTROVE_CLASS(RewardBoxPLevelupBig, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit RewardBoxPLevelupBig(Callback onConfirm = nullptr);

  // Builds the box (style 100), queues it and returns it.
  static std::shared_ptr<RewardBoxPLevelupBig> popWithData(Callback onConfirm = nullptr);

  const std::shared_ptr<VFlashImageLoader>& avatar() const { return _avatar; }

 protected:
  void _initView() override;
  void onDialogEntryComplete() override;
  void showMessage() override;
  void closeDialog() override;

  Callback _onConfirm;

 private:
  std::shared_ptr<VFlashImageLoader> _avatar;
  rt::TimerHandle _armTimer;
};
