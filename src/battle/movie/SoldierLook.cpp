/*
 * Turns a table row into a SoldierLook in two passes: the known columns go into typed members,
 * then all keys are walked and those not in kTyped go to extras. A row that is no object leaves
 * the defaults.
 */
#include "movie/SoldierLook.h"

#include "model/BattleMovieAssets.h"

namespace {
// Has to list each column that fromRow reads into a member; one left out would turn up in extras
// as well.
constexpr const char* kTyped[] = {"soldierid", "animset", "heroanimset", "framecount", "stand",      "run",
                                  "comein",    "arc",     "dead",        "liftSword",  "soldiertype", "step"};

rt::Value plain(const rt::Value& v) {
  if (v.isString() && v.asString() == "true") return true;
  if (v.isString() && v.asString() == "false") return false;
  return v;
}
// Zero and empty text count as present; only a null or undefined value does not.
bool has(const rt::Value& row, const char* key) { return !row[key].isNullish(); }
std::string text(const rt::Value& row, const char* key) { return has(row, key) ? row[key].toString() : std::string(); }
}  // namespace

SoldierLook SoldierLook::fromRow(const rt::Value& row) {
  SoldierLook look;
  if (!row.isObject()) return look;
  look.soldierid = text(row, "soldierid");
  look.animset = CSoldierAnimManager::lookName(row, "animset");
  look.heroanimset = CSoldierAnimManager::lookName(row, "heroanimset");
  look.stand = CSoldierAnimManager::lookName(row, "stand");
  look.run = CSoldierAnimManager::lookName(row, "run");
  look.comein = CSoldierAnimManager::lookName(row, "comein");
  look.arc = CSoldierAnimManager::lookName(row, "arc");
  look.dead = CSoldierAnimManager::lookName(row, "dead");
  look.liftSword = CSoldierAnimManager::lookName(row, "liftSword");
  // These flags ask the row itself, because the name from lookName may be a substitute and cannot
  // tell whether the row set one.
  look.hasStand = has(row, "stand");
  look.hasDead = has(row, "dead");
  look.hasLiftSword = has(row, "liftSword");
  double fps = row["framecount"].toNumber();
  // NaN is the one value unequal to itself, so a frame count that is no number becomes 0.
  look.framecount = fps == fps ? fps : 0;
  look.soldiertype = row["soldiertype"].toInt();
  look.step = row["step"].toInt();
  for (const auto& [key, value] : row.entries()) {
    bool typed = false;
    for (const char* k : kTyped) typed = typed || key == k;
    if (!typed) look.extras[std::string(key)] = plain(value);
  }
  return look;
}

SoldierLook SoldierLook::byId(const std::string& id) { return fromRow(CSoldierAnimManager::getSoldierAnimByID(id)); }
