// Finger input at points of the 960 x 640 main stage: a press, moves and a release. The press goes to
// the object under the finger, the release to the object under it when it is lifted (which may be
// another), and a release on the pressed object is followed by its click.
#pragma once

#include "fl/Stage.h"

inline void press(double x, double y) { fl::Stage::main()->mouseDown(x, y); }
inline void move(double x, double y) { fl::Stage::main()->mouseMove(x, y); }
inline void release(double x, double y) { fl::Stage::main()->mouseUp(x, y); }
inline void tapAt(double x, double y) { fl::Stage::main()->click(x, y); }
