/*
 * Keeps the animation code tables and the sound lookup in one SkillTables object per game, created
 * on demand. Every accessor goes through tables(), which fills the three code tables on first use.
 * The sound rows are loaded separately, on the first call of getSkillSoundName, and are then
 * indexed by animid.
 */
#include "model/SkillConsts.h"

#include "assets/JsonManager.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"

namespace {
// The constant tables and the sound dictionary, one set per game.
struct SkillTables {
  // Undefined until tables() fills all three together, so testing trigger alone is enough.
  rt::Value trigger, contEffect, resolve;
  // Null means the sound table has not been read yet; an empty object means it was read and gave
  // no rows.
  rt::Value configDic = nullptr;
};
SkillTables& tables() {
  auto& t = GameSlot::current().single<SkillTables>([] { return std::make_shared<SkillTables>(); });
  if (t.trigger.isUndefined()) {
    t.trigger = rt::Value::object({{"AddLeadership", 1},
                                   {"SubLeadership", 2},
                                   {"NoAffect", 3},
                                   {"CopyLeadership", 4},
                                   {"AddPower", 6},
                                   {"SubPower", 7},
                                   {"CopyPower", 9},
                                   {"AddStrength", 11},
                                   {"SubStrength", 12},
                                   {"CopyPersonal", 16},
                                   {"CopyGroup", 17},
                                   {"Copy", 16},
                                   {"SilentPersonalSkill", 18},
                                   {"SilentGroupSkill", 19},
                                   {"AddLife", 20},
                                   {"AddLifeContLimit", 23},
                                   {"SubLife", 24},
                                   {"SubLifeContLimit", 25},
                                   {"Attack", 28},
                                   {"AddSoldier", 33},
                                   {"SubSoldier", 34},
                                   {"AttackCard", 37},
                                   {"ElementalBuff", 39},
                                   {"Crit", 40}});
    t.contEffect = rt::Value::object({{"AddLife", 1}, {"SubLife", 2}});
    t.resolve =
        rt::Value::object({{"ValueChange", 1}, {"ContEffect", 2}, {"ContEffectEnd", 3}, {"AddExp", 4}});
  }
  return t;
}
}  // namespace

// The accessors return references into the current game's tables, so a caller should not keep one
// beyond that game.
const rt::Value& SkillConsts::SkillTriggerAnimType() { return tables().trigger; }
const rt::Value& SkillConsts::ContEffectAnimType() { return tables().contEffect; }
const rt::Value& SkillConsts::SkillResolveAnimType() { return tables().resolve; }

rt::Value BattleManager::getSkillSoundName(const std::string& skillid) {
  SkillTables& t = tables();
  if (t.configDic.isNull()) {
    // Set before the load, so that a failed read is not tried again and logged on every lookup.
    t.configDic = rt::Value::object();
    rt::Value rows = JsonManager::o()->getJson("skillanim", true);
    if (!rows.isArray()) {
      CToolLog::o()->warn("BattleManager.getSkillSoundName: the table skillanim is no list");
    } else {
      // Keys are made text here because the lookup uses a string: a numeric animid 12 is found by
      // "12".
      for (const rt::Value& row : rows.items()) t.configDic.set(row["animid"].toString(), row);
    }
  }
  rt::Value row = t.configDic[skillid];
  // An unknown id and a row without a sound both end as null; a sound stored as a number is
  // returned as its text.
  if (!row.truthy()) return nullptr;
  rt::Value sound = row["sound"];
  return sound.isNullish() ? rt::Value(nullptr) : rt::Value(sound.toString());
}
