// The melee's contact test: B touches A when B.x - A.x < 2 * ceil(A.width) / 3. There is no absolute
// value: a B already past A counts as touching.
#pragma once

#include <cmath>

#include "gpu/DisplayObject.h"

class CollisionDetect {
 public:
  static CollisionDetect& getInstance() {
    static CollisionDetect instance;
    return instance;
  }
  bool collides(const gpu::DisplayObject& a, const gpu::DisplayObject& b) const {
    return b.x() - a.x() < 2 * std::ceil(a.width()) / 3;
  }
  static bool isCollision(const gpu::DisplayObject& a, const gpu::DisplayObject& b) {
    return getInstance().collides(a, b);
  }
};
