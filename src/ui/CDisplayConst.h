// Scroll directions of the scroll containers and grids.
#pragma once

struct CDisplayConst {
  static constexpr int DIRECTION_VERTICAL = 1;
  static constexpr int DIRECTION_HORIZONTAL = 2;
  static constexpr int DIRECTION_BOTH = 3;
};
