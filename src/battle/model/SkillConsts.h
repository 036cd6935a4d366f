// The codes of a round's animation steps by name, the two display events that end an animation, and the
// sound of a trigger animation from the table "skillanim".
#pragma once

#include "rt/Value.h"

class SkillConsts {
 public:
  // Trigger animation codes (Copy and CopyPersonal share 16).
  static const rt::Value& SkillTriggerAnimType();
  // Continuous-effect codes: {AddLife: 1, SubLife: 2}.
  static const rt::Value& ContEffectAnimType();
  // Resolve kinds: {ValueChange: 1, ContEffect: 2, ContEffectEnd: 3, AddExp: 4}.
  static const rt::Value& SkillResolveAnimType();

  // The codes the client code names directly.
  static constexpr int CopyPersonal = 16, Copy = 16, Attack = 28, AttackCard = 37, ElementalBuff = 39,
                       Crit = 40;
};

class BattleEvent {
 public:
  static constexpr const char* One_Anim_End = "battle_skill_step_end";
  static constexpr const char* All_Skill_End = "battle_all_skill_end";
};

class BattleManager {
 public:
  // The sound of the skillanim row whose animid is skillid (compared as text), or null. The table is
  // read once per game, on the first call (a later row with the same animid wins); a table that is no
  // list leaves every answer null for the rest of the game.
  static rt::Value getSkillSoundName(const std::string& skillid);
};
