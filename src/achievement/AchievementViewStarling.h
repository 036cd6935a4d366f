// The GPU half of the achievement screen: a background quad (940 x 450, 0xD7C9AF, at (5, 180)) and the
// list of AchItemRendererStarling rows at (5, 180), 960 x 460, vertical with a gap of 10. Dispose
// releases the reference to the art "ach_item" that the screen's module took.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VUXSprite.h"

class VUXList;
namespace gpu {
class Quad;
}

class AchievementViewStarling : public VUXSprite {
  KESTROVE_CLASS(AchievementViewStarling, VUXSprite, "kestrove.quests.achievement")
 public:
  static constexpr double kX = 5, kY = 180, kListWidth = 960, kListHeight = 460, kGap = 10;
  static constexpr double kBgWidth = 940, kBgHeight = 450;
  static constexpr uint32_t kBgColour = 0xD7C9AF;

  AchievementViewStarling();
  ~AchievementViewStarling() override;

  // A new collection over data (an array of rows).
  void RefreshListViewWithData(const rt::Value& data);
  void dispose() override;

  const std::shared_ptr<VUXList>& list() const { return _list; }
  const std::shared_ptr<gpu::Quad>& background() const { return _background; }

 private:
  void _initView();

  std::shared_ptr<gpu::Quad> _background;
  std::shared_ptr<VUXList> _list;
  bool _released = false;
};
