// Test helper: puts a table of the sample content (content/json/NAME.json) into the engine asset
// manager as NAME, the way the preload chain keeps the tables of "media/alljson.zip".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/CEngine.h"
#include "rt/Json.h"

inline bool loadContentTable(const std::string& name) {
  const char* dir = std::getenv("KESTROVE_SOURCE_DIR");
  std::string path = std::string(dir ? dir : ".") + "/content/json/" + name + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no sample table " << path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  rt::Value table;
  std::string why;
  if (!rt::JSON::tryParse(text.str(), table, &why)) {
    ADD_FAILURE() << path << ": " << why;
    return false;
  }
  CEngine::assetManager()->addObject(name, table);
  return true;
}
