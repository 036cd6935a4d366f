// A row of the arena draft's group summary (150 x 60, the sprite "spr_hintItem" of the art "arena"):
// the group's icon at 0.6 (the image "img_group_" + id of "smallcard", else the picture "group_s" + id +
// ".png"), the pick count ("ARENA_HINT_SEL" with value1) and "× " + the level total, beside the level
// star "img_lightStarBig" of "smallcard". The row's data is an object {groupid, levelTotal, selectNum}.
// A group id that is no whole number shows no icon (logged); a missing library or part is logged and
// left out.
#pragma once

#include <memory>

#include "ui/VUXListItem.h"

class SwfSprite;
namespace gpu {
class TextField;
}

class ArenaHintRenderer : public VUXListItem {
 public:
  static constexpr const char* LIBRARY = "arena";
  static constexpr const char* FACE_LIBRARY = "smallcard";
  static constexpr double kWidth = 150, kHeight = 60, kIconScale = 0.6;

  void initialize() override;
  void refreshData() override;

  const std::shared_ptr<SwfSprite>& sprite() const { return _sprite; }
  const std::shared_ptr<gpu::TextField>& sText() const { return _sText; }
  const std::shared_ptr<gpu::TextField>& levelText() const { return _levelText; }
  const std::shared_ptr<SwfSprite>& groupPos() const { return _groupPos; }
  const std::shared_ptr<SwfSprite>& starPos() const { return _starPos; }

 private:
  std::shared_ptr<SwfSprite> _sprite, _groupPos, _starPos;
  std::shared_ptr<gpu::TextField> _sText, _levelText;
};
