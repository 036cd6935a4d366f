/*
 * Keeps the battle's parameters and its table of battle types in a slot belonging to the current
 * game, and judges whether a reply refuses a request. Two games in one process therefore do not
 * share parameters.
 */
#include "model/BattleConsts.h"

#include "data/DataManagers.h"
#include "kernel/GameSlot.h"

namespace {
// The battle's process-wide values, one set per game.
struct BattleParamsSlot {
  rt::Value params = nullptr;
  rt::Value battleType;
};
BattleParamsSlot& slot() {
  return GameSlot::current().single<BattleParamsSlot>([] { return std::make_shared<BattleParamsSlot>(); });
}
}  // namespace

const rt::Value& CBattleConsts::Battle_Type() {
  rt::Value& types = slot().battleType;
  // Undefined marks the table as not built yet; since types refers into the slot, the assignment
  // below is kept for later calls.
  if (types.isUndefined()) {
    types = rt::Value::object({{"Single", 1},
                               {"Free", 2},
                               {"Ladder", 3},
                               {"Friend", 4},
                               {"Tower", 5},
                               {"Guide", 6},
                               {"GuideLevel", 7},
                               {"Arena", 8},
                               {"EventFirst", 9},
                               {"EventOthers", 10},
                               {"WorldBoss", 11}});
  }
  return types;
}

bool battleReplyRefused(const rt::Value& reply) {
  // A reply that is no record is not reported as refused, so callers must test isObject()
  // themselves. An errcode of 500 refuses, a missing or null one does not.
  if (!reply.isObject()) return false;
  rt::Value code = reply.get("errcode");
  return !code.isNullish() && !rt::Value::looseEquals(code, rt::Value(0));
}

rt::Value BattleParams::params() { return slot().params; }
void BattleParams::params(const rt::Value& value) { slot().params = value; }
double BattleParams::battleSpeed() { return CSystemSettingManager::getBattleSpeed(); }
