// The pack tool's pictures of the media folder: drawn from their descriptions into the bundle.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>

TEST(PackMediaTest, TheWatermarkIsDrawnFromItsDescription) {
  std::string path = std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/asset/media/watermark.png";
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << path;
  EXPECT_EQ(cairo_image_surface_get_width(s), 240);
  EXPECT_EQ(cairo_image_surface_get_height(s), 64);
  // Away from the border and the label: the colour #203040 at alpha 0.8 (premultiplied ARGB).
  const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                     55 * cairo_image_surface_get_stride(s)) +
                   230;
  EXPECT_NEAR(double(*px >> 24), 204, 1);
  EXPECT_NEAR(double((*px >> 16) & 0xFF), 0x20 * 0.8, 1);
  EXPECT_NEAR(double(*px & 0xFF), 0x40 * 0.8, 1);
  cairo_surface_destroy(s);
}
