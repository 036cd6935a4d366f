// The badge of a player's ladder rank: one of fifteen frames of the clip "common.ladderBadge" of
// "battle_normal.swf". A badge value is tier * 10 + step (tiers 1 to 5, step 3 the lowest); its frame
// is (tier - 1) * 3 + step. Any other value shows frame 1.
//
// The badge shows its constructor value when it first reaches the stage. refreshBadge switches the
// frame at once on a badge that is built; before that it only keeps the value for the first showing.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "fl/MovieClip.h"
#include "ui/VFlashLayer.h"

class LadderBadgeSprite : public VFlashLayer {
  KESTROVE_CLASS(LadderBadgeSprite, VFlashLayer, "kestrove.ui.common")
 public:
  explicit LadderBadgeSprite(int ladderBadge = 0);

  // Rank key to badge value, in table order ("HeiTie3" = 11 ... "ZuanShi1" = 53).
  static const std::pair<const char*, int> BadgeConsts[15];
  // The frame for a badge value; 1 for any value not in the table.
  static int getBadgeFrame(int ladderBadge);

  virtual void refreshBadge(int ladderBadge);

  int ladderBadge() const { return _ladderBadge; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _content; }

 protected:
  void onInitialize() override;
  virtual void _initView();

  std::shared_ptr<fl::MovieClip> _content;
  int _ladderBadge;
};
