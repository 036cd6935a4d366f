// One row of the achievement list (height 115), built once from the sprite "spr_item" of the GPU art
// "ach_item". Every redraw sets every part from the row, since the list recycles its rows:
// - the first of rewardcoin, rewardldt (tickets) and rewarddiamond above 0 shows its big icon (coloured
//   when done, else grey), its small icon alone and "× " + amount; a row with none of them hides the
//   small icons and the amount;
// - a title reward (rewardtitleid other than -1) shows the title image and the text "TITLE_" + id;
// - the description's text + " (" + shown + " / " + max + ")", shown = max when done or beyond it, no
//   bracket when max is 1;
// - the state: completed rows bright with the claim button (unclaimed) or the complete mark (claimed),
//   the rest grey with the undone mark. A row with a visible claim button stays live; the others are
//   flattened.
// The claim button sends "main.userAchievementHandler.getAchReward" {aid} behind the wait overlay,
// unless the list scrolled during the touch; a reply carrying the key errcode changes nothing. Otherwise
// the reward box lists every reward of the row, the new-achievement flag takes the reply's hasNewAch,
// the row shows its complete mark and "KEvent_Achievement_Dispatched" goes out with the row.
#pragma once

#include <memory>

#include "gpu/Event.h"
#include "ui/VUXListItem.h"

class SwfButton;
class SwfImage;
class SwfSprite;
namespace gpu {
class TextField;
}

class AchItemRendererStarling : public VUXListItem {
 public:
  static constexpr const char* LIBRARY = "ach_item";
  static constexpr const char* ROUTE_REWARD = "main.userAchievementHandler.getAchReward";
  static constexpr double kRowHeight = 115;

  AchItemRendererStarling();
  ~AchItemRendererStarling() override;

  void refreshData() override;

  const std::shared_ptr<SwfSprite>& contentSprite() const { return _contentSprite; }
  const std::shared_ptr<gpu::TextField>& achDesc() const { return _achDesc; }
  const std::shared_ptr<gpu::TextField>& rewardItem1() const { return _rewardItem1; }
  const std::shared_ptr<gpu::TextField>& rewardItem2() const { return _rewardItem2; }
  const std::shared_ptr<SwfButton>& rewardBtn() const { return _rewardBtn; }
  // Parts by art name (null for an unknown name).
  std::shared_ptr<SwfImage> part(const std::string& name) const;

  void _onRewardBtnClick(gpu::Event& e);

 protected:
  void initialize() override;
  void _init();

 private:
  std::shared_ptr<SwfSprite> _contentSprite;
  std::shared_ptr<gpu::TextField> _achDesc, _rewardItem1, _rewardItem2;
  std::shared_ptr<SwfImage> _iconCoin, _iconTicket, _iconDiamond;
  std::shared_ptr<SwfImage> _bigIconDiamond, _bigIconTicket, _bigIconCoin;
  std::shared_ptr<SwfImage> _bigIconDiamondGrey, _bigIconTicketGrey, _bigIconCoinGrey;
  std::shared_ptr<SwfButton> _rewardBtn;
  std::shared_ptr<SwfImage> _greyBg, _shineBg, _iconComplete, _iconUndone, _titlebar, _titlebarGrey, _title;
  bool _built = false;
  gpu::EventListener _onClaim = gpu::EventListener::bind(this, &AchItemRendererStarling::_onRewardBtnClick);
};
