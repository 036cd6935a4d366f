/*
 * Scans the JSON table on every call, skipping malformed rows; a table that is no array gives
 * null.
 */
#include "startup/DramasHelper.h"

#include "assets/JsonManager.h"

rt::Value DramasHelper::getDramaByName(const std::string& dramaName) {
  rt::Value rows = JsonManager::o()->getJson("drama");
  if (!rows.isArray()) return nullptr;
  for (const auto& row : rows.items())
    if (row.isObject() && row.get("name").isString() && row.get("name").asString() == dramaName) return row;
  return nullptr;
}
