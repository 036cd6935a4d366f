// Small helpers for tests of the display list: named sprites, filled boxes (a press finds them) and the
// names of a container's children.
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

// A sprite of that name filled over w x h at (x, y), in a plain blue at that opacity.
inline std::shared_ptr<fl::Sprite> filledBox(const std::string& name, double x, double y, double w, double h,
                                             double alpha = 1) {
  auto s = named(name);
  s->graphics().beginFill(0x336699, alpha);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

inline std::vector<std::string> names(const fl::DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& k : c.children()) out.push_back(k->name());
  return out;
}
