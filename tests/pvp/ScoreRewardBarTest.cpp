#include <gtest/gtest.h>

#include "pvp/ScoreRewardBar.h"
#include "rt/Json.h"

namespace {
rt::Value entries(std::initializer_list<int> thresholds) {
  rt::Value list = rt::Value::array();
  int id = 1;
  for (int t : thresholds) list.push(rt::Value::object({{"id", id++}, {"score", t}}));
  return list;
}

TEST(ScoreRewardBarFill, OneTableForBothLobbies) {
  struct Case {
    rt::Value list;
    double value, b, width;
  } cases[] = {
      // The ladder's thresholds.
      {entries({100, 300, 600, 1000}), 0, 0, 5},
      {entries({100, 300, 600, 1000}), 200, 0, 222.625},
      {entries({100, 300, 600, 1000}), 300, 0, 300.125},
      {entries({100, 300, 600, 1000}), 1000, 0, 610},
      {entries({100, 300, 600, 1000}), 5000, 0, 610},
      // The arena's.
      {entries({5, 10, 20, 30}), 0, 0, 5},
      {entries({5, 10, 20, 30}), 3, 0, 65},
      {entries({5, 10, 20, 30}), 5, 0, 135.125},
      {entries({5, 10, 20, 30}), 7, 0, 213.15},
      {entries({5, 10, 20, 30}), 15, 0, 387.625},
      {entries({5, 10, 20, 30}), 30, 0, 610},
      // The bar further right: every target moves left by B (the first start stays at 5).
      {entries({100, 300, 600, 1000}), 200, 20, 175.25 - 20 + (270 - 175.25) * 0.5},
      {entries({100, 300, 600, 1000}), 50, 20, 5 + (85 - 5) * 0.5},
      // Only the first four entries count: the fourth is the last.
      {entries({5, 10, 20, 30, 40}), 35, 0, 610},
      {entries({5, 10, 20, 30, 40}), 25, 0, 505.25 + (600 - 505.25) * 0.5},
      {rt::Value::array(), 10, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ScoreRewardBar::fillWidth(c.value, c.list, c.b), c.width)
        << rt::JSON::stringify(c.list) << " at " << c.value << " B " << c.b;
}
}  // namespace
