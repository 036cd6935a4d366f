// The stage's frame rate sets the main loop's frame interval: the frame already due comes as planned,
// every interval after it is the new one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fl/Stage.h"
#include "rt/Loop.h"
#include "support/ManualLoop.h"

namespace {

class FrameRateTest : public ManualLoopTest {};

TEST_F(FrameRateTest, TheNewIntervalRunsFromTheNextFrame) {
  struct Case {
    double fps;
  } cases[] = {{45}, {60}, {30}};
  auto stage = std::make_shared<fl::Stage>(960, 640);
  auto& loop = rt::Loop::main();
  std::vector<double> times;
  double setAt = -1;
  double rate = 0;
  loop.addFrameHandler([&] {
    times.push_back(loop.now());
    if (rate > 0) {
      // Set during a frame, as a handler of the display list does.
      stage->setFrameRate(rate);
      setAt = loop.now();
      rate = 0;
    }
  });
  double previous = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    rate = c.fps;
    times.clear();
    for (int i = 0; i < 5; ++i) loop.advance(1000.0 / 30);
    ASSERT_GE(times.size(), 4u);
    EXPECT_DOUBLE_EQ(stage->frameRate(), c.fps);
    EXPECT_DOUBLE_EQ(times[0], setAt);
    EXPECT_NEAR(times[1] - times[0], 1000.0 / previous, 1e-6) << "the frame already due";
    for (size_t i = 2; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1000.0 / c.fps, 1e-6);
    previous = c.fps;
    // Line the next case up on a frame.
    loop.advance(1000.0 / c.fps);
  }
}

}  // namespace
