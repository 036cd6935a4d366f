// The guide overlays of the early battles, by package ("beforeguide.level1" .. "level6",
// "newLevelGuide.level1" .. "level5", "levelguide.level7"): each a table view made over the table clip
// and a controller (initialize with the view, start, dispose). The tutorial battles fill this; a level
// with nothing registered gets the plain BattleView.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fl {
class DisplayObject;
}
class BattleView;

class IBattleGuideController {
 public:
  virtual ~IBattleGuideController() = default;
  virtual void initialize(const std::shared_ptr<BattleView>& view) = 0;
  virtual void start() = 0;
  virtual void dispose() = 0;
};

struct BattleGuideLevel {
  std::function<std::shared_ptr<BattleView>(std::shared_ptr<fl::DisplayObject> clip)> view;
  // The level's shared controller (its o).
  std::function<std::shared_ptr<IBattleGuideController>()> controller;
};

class BattleGuideLevels {
 public:
  // The current game's registry.
  static void add(const std::string& package, BattleGuideLevel level);
  static void clear();
  // Null when the package has nothing registered.
  static const BattleGuideLevel* find(const std::string& package);
};
