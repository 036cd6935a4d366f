// The bus event names of story mode, shared by the story screens, the battle's result screen, the deck
// overview and the tower.
#pragma once

struct StoryEvent {
  // A stage node asks for the difficulty chooser; the data is the stage's progress row.
  static constexpr const char* CHOOSE_HARD = "vuxt.game.ui.storyMode.choose_hard";
  static constexpr const char* BACK_TO_MAP = "vuxt.game.ui.storyMode.back_to_map";
  static constexpr const char* BACK_TO_TOWER = "vuxt.game.ui.storyMode.back_to_tower";
};
