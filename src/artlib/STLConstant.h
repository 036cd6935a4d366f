// Constants of the art toolkit. Only scale is read (the texture scale of built atlases).
#pragma once

struct STLConstant {
  static constexpr int StageWidth = 480;
  static constexpr int StageHeight = 320;
  static constexpr double scale = 1;
  static constexpr bool useMipMaps = false;
};
