/*
 * Finds a special event's configuration row by a linear search that skips rows which are not
 * objects.
 */
#include "services/SpecialEvents.h"

#include "assets/JsonManager.h"

rt::Value SpecialEvtHelper::getCFGById(const rt::Value& id) {
  rt::Value table = JsonManager::o()->getJson("events", true);
  if (!table.isArray()) return rt::Value();
  for (const auto& row : table.items())
    if (row.isObject() && rt::Value::looseEquals(row["id"], id)) return row;
  return rt::Value();
}
