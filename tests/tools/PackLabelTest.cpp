// The pack tool's placeholder labels: Chinese button labels are drawn with real glyphs.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "PackLabel.h"

TEST(PackLabelTest, ChineseLabelsHaveGlyphsInTheEmbeddedFontStandIn) {
  for (const std::string label : {"确定", "取消", "close"}) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 24);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    EXPECT_EQ(pack::drawLabel(cr, label, pack::kDefaultLabelFamily, 14, 2, 2), 0) << label;
    cairo_destroy(cr);
    cairo_surface_flush(s);
    int inked = 0;
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int i = 0; i < cairo_image_surface_get_stride(s) * 24; i += 4) inked += data[i + 3] != 0;
    EXPECT_GT(inked, 20) << label;
    cairo_surface_destroy(s);
  }
}

// The font library keeps its caches for the life of the process (as in the client's text fields).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libpangoft2\nleak:libpango-1.0\nleak:libharfbuzz\n";
}
