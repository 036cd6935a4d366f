// GPU text fields size themselves by their text through the display list's measuring: "horizontal"
// follows the one-line text's width and keeps the height, "bothDirections" follows both, anything else
// keeps the box. Measures repeat exactly and agree with a display-list field of the same format.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fl/TextField.h"
#include "gpu/TextField.h"

namespace {

// The width and height of a display-list field sized to its text ("left") in the same format.
std::pair<double, double> listSize(const std::string& text, double size, bool bold) {
  fl::TextField f;
  f.setEmbedFonts(true);
  fl::TextFormat format("Verdana", size, 0, bold, false, false, "left");
  f.setDefaultTextFormat(format);
  f.setText(text);
  f.setAutoSize("left");
  return {f.width(), f.height()};
}

TEST(TextAutoSizeTest, HorizontalFollowsTheOneLineWidthAndKeepsTheHeight) {
  struct Case {
    std::string text;
    double size;
    bool bold;
  } cases[] = {{"Ticker", 18, false}, {"欢迎来到星卡守望！", 18, true}, {"a much longer line of news text", 12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    gpu::TextField tf(50, 26, c.text, "Verdana", c.size, 0, c.bold);
    tf.setHAlign("left");
    tf.setAutoSize("horizontal");
    EXPECT_EQ(tf.autoSize(), "horizontal");
    const auto [w, h] = listSize(c.text, c.size, c.bold);
    EXPECT_DOUBLE_EQ(tf.width(), w);
    EXPECT_EQ(tf.height(), 26);
    EXPECT_GT(tf.width(), tf.textWidth());  // the display list's inset on both sides
    // The same text measured again, and written twice, twice as wide.
    gpu::TextField again(50, 26, c.text, "Verdana", c.size, 0, c.bold);
    EXPECT_DOUBLE_EQ(again.textWidth(), tf.textWidth());
    const double once = tf.textWidth();
    tf.setText(c.text + c.text);
    EXPECT_NEAR(tf.textWidth(), 2 * once, 0.5);
    EXPECT_DOUBLE_EQ(tf.width(), listSize(c.text + c.text, c.size, c.bold).first);
    EXPECT_EQ(tf.height(), 26);
  }
}

TEST(TextAutoSizeTest, BothDirectionsFollowsTheLinesAndOtherValuesKeepTheBox) {
  gpu::TextField tf(50, 10, "one\ntwo\nthree", "Verdana", 12);
  const double oneLine = listSize("one", 12, false).second;
  tf.setAutoSize("bothDirections");
  EXPECT_GT(tf.height(), 2.5 * (oneLine - 4));  // three lines
  EXPECT_DOUBLE_EQ(tf.width(), listSize("one\ntwo\nthree", 12, false).first);
  for (const char* other : {"none", "vertical", ""}) {
    tf.setAutoSize("bothDirections");
    tf.setAutoSize(other);
    EXPECT_EQ(tf.autoSize(), "none");
    tf.setWidth(50);
    tf.setHeight(10);
    tf.setText(std::string("changed ") + other);
    EXPECT_EQ(tf.width(), 50);
    EXPECT_EQ(tf.height(), 10);
  }
}

}  // namespace
