// Turns display frames into library frames. Each display frame adds 1 / (the loop's nominal frame
// rate) seconds to an accumulator, which pays out one library frame per 1000 / fps x 0.001 seconds.
// Writing fps restarts the accumulator. A rate of 0 or below (and a nominal rate of 0) never pays out.
#pragma once

class FPSUtil {
 public:
  explicit FPSUtil(int fps) { setFps(fps); }

  int fps() const { return _fps; }
  void setFps(int v);
  // The library frames due for this display frame.
  int update();
  void pause() { _pause = true; }
  void resume() { _pause = false; }
  double fpsTime() const { return _fpsTime; }

 private:
  int _fps = 0;
  double _fpsTime = 0;
  double _currentTime = 0;
  bool _pause = false;
};
