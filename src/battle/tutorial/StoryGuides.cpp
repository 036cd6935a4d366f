/*
 * Fills the battle guide registry with one entry per guided story stage, then installs the skill
 * guide. An entry pairs a function that builds a table around a clip with one that hands out the
 * stage's controller.
 */
#include "tutorial/StoryGuides.h"

#include "tutorial/StoryLevel7.h"
#include "tutorial/StoryLevelViews.h"
#include "tutorial/StorySkillGuide.h"
#include "views/BattleGuideLevels.h"

namespace {
// Registration creates neither object. Each call of the first function makes a new View, while
// Controller::o() gives back the same controller within a game slot.
template <class View, class Controller>
void addStoryLevel(const char* package) {
  BattleGuideLevels::add(package, {[](std::shared_ptr<fl::DisplayObject> clip) -> std::shared_ptr<BattleView> {
                                     return std::make_shared<View>(std::move(clip));
                                   },
                                   []() -> std::shared_ptr<IBattleGuideController> { return Controller::o(); }});
}
}  // namespace

void installStoryGuides() {
  using namespace newLevelGuide;
  addStoryLevel<level1::BattleGuideView, level1::BattleGuideController>("newLevelGuide.level1");
  addStoryLevel<level2::BattleGuideView, level2::BattleGuideController>("newLevelGuide.level2");
  addStoryLevel<level3::BattleGuideView, level3::BattleGuideController>("newLevelGuide.level3");
  addStoryLevel<level4::BattleGuideView, level4::BattleGuideController>("newLevelGuide.level4");
  addStoryLevel<level5::BattleGuideView, level5::BattleGuideController>("newLevelGuide.level5");
  // This stage's key and namespace both lack the newLevelGuide prefix.
  addStoryLevel<levelguide::level7::BattleGuideView, levelguide::level7::BattleGuideController>("levelguide.level7");
  installStorySkillGuide();
}
