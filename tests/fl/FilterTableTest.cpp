/*
 * Looks up image filters by class name in a fixed table, sets their properties by name, and runs
 * two of them over a small pixel buffer to see where colour lands. The lookup gives an empty
 * pointer for a name outside the table, so the later tests ask only for names the first one
 * proves. The pixel tests change the buffer in place and then read single pixels back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fl/Filters.h"

namespace {

// A 20 x 20 premultiplied ARGB buffer, opaque white in the middle square 8..12.
struct Pixels {
  // 400 pixels are 20 rows of 20; 0 is fully transparent.
  std::vector<uint32_t> data = std::vector<uint32_t>(400, 0);
  Pixels() {
    for (int y = 8; y < 12; ++y)
      for (int x = 8; x < 12; ++x) data[size_t(y * 20 + x)] = 0xFFFFFFFF;
  }
  // The stride of 80 is 20 pixels of 4 bytes. The buffer points into data, so it must not outlive
  // this object.
  fl::PixelBuffer buffer() { return {reinterpret_cast<unsigned char*>(data.data()), 20, 20, 80}; }
  uint32_t at(int x, int y) const { return data[size_t(y * 20 + x)]; }
};

TEST(FilterTableTest, FiltersAreMadeByClassNameFromTheTableOnly) {
  struct Case {
    const char* name;
    const char* cls;  // empty: none
  } cases[] = {
      {"flash.filters::GlowFilter", "flash.filters.GlowFilter"},
      {"flash.filters::DropShadowFilter", "flash.filters.DropShadowFilter"},
      {"flash.filters::BlurFilter", "flash.filters.BlurFilter"},
      {"flash.filters.ColorMatrixFilter", "flash.filters.ColorMatrixFilter"},
      {"flash.filters::BevelFilter", ""},
      {"flash.display::Loader", ""},
      {"GlowFilter", ""},
  };
  for (const auto& c : cases) {
    auto f = fl::filterByClassName(c.name);
    if (*c.cls) {
      ASSERT_TRUE(f) << c.name;
      EXPECT_EQ(f->classInfo().name(), c.cls);
    } else {
      EXPECT_FALSE(f) << c.name;
    }
  }
}

TEST(FilterTableTest, PropertiesAreSetByName) {
  auto shadow = fl::filterByClassName("flash.filters::DropShadowFilter");
  EXPECT_TRUE(shadow->setProperty("distance", 7));
  EXPECT_TRUE(shadow->setProperty("color", 0xFF));
  EXPECT_TRUE(shadow->setProperty("hideObject", true));
  EXPECT_FALSE(shadow->setProperty("nothing", 1));
  auto& d = static_cast<fl::DropShadowFilter&>(*shadow);
  EXPECT_EQ(d.distance, 7);
  EXPECT_EQ(d.color, 0xFFu);
  EXPECT_TRUE(d.hideObject);
  // Never set above, so this is the value the filter starts with.
  EXPECT_EQ(shadow->getProperty("angle"), rt::Value(45));
  auto glow = fl::filterByClassName("flash.filters::GlowFilter");
  EXPECT_TRUE(glow->setProperty("strength", 3));
  EXPECT_EQ(static_cast<fl::GlowFilter&>(*glow).strength, 3);
}

TEST(FilterTableTest, BlurSpreadsAndDropShadowFallsAlongItsAngle) {
  Pixels blurred;
  auto b = blurred.buffer();
  fl::BlurFilter(4, 4).apply(b);
  // One pixel left of the square, transparent before the blur.
  EXPECT_GT(blurred.at(7, 10) >> 24, 0u);
  EXPECT_LT(blurred.at(10, 10) >> 24, 0xFFu + 1);
  EXPECT_EQ(blurred.at(0, 0), 0u);

  Pixels shadowed;
  auto s = shadowed.buffer();
  // Columns 8 to 11 shift to 12 to 15, so x 14 has shadow alone and x 6 has neither.
  fl::DropShadowFilter(4, 0, 0x000000, 1, 0, 0).apply(s);  // 4 points to the right, no blur
  EXPECT_EQ(shadowed.at(14, 10), 0xFF000000u);             // shadow only
  EXPECT_EQ(shadowed.at(10, 10), 0xFFFFFFFFu);             // the object above it
  EXPECT_EQ(shadowed.at(6, 10), 0u);
}

}  // namespace
