#include "artlib/FPSUtil.h"

#include <cmath>

#include "rt/Loop.h"

void FPSUtil::setFps(int v) {
  _fps = v;
  _fpsTime = 1000.0 / v * 0.001;
  _currentTime = 0;
}

int FPSUtil::update() {
  if (_pause) return 0;
  double rate = rt::Loop::main().frameRate();
  // A rate at or below 0 makes the frame time infinite or negative: no library frames at all.
  if (!(_fpsTime > 0) || !std::isfinite(_fpsTime) || !(rate > 0) || !std::isfinite(rate)) return 0;
  _currentTime += 1 / rate;
  int count = 0;
  while (_currentTime >= _fpsTime) {
    _currentTime -= _fpsTime;
    ++count;
  }
  return count;
}
