// Small helpers for tests of the display list: named sprites and the names of a container's children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fl/Display.h"

inline std::shared_ptr<fl::Sprite> named(const std::string& n) {
  auto s = std::make_shared<fl::Sprite>();
  s->setName(n);
  return s;
}

inline std::vector<std::string> names(const fl::DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& k : c.children()) out.push_back(k->name());
  return out;
}
