// The pack tool's pictures of the media folder: drawn from their descriptions into the bundle.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

// Every picture the card table names (a card's face, its thumbnail and its head) is drawn into the
// bundle's media folder, so no screen that shows a card asks the resource server for it in vain.
TEST(PackMediaTest, EveryPictureTheCardTableNamesIsInTheBundle) {
  const std::string media = std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/asset/media/";
  std::ifstream in(std::string(std::getenv("KESTROVE_SOURCE_DIR")) + "/content/json/cardbase.json");
  const std::string table((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(table.empty());
  // The table's picture names: each "originpic", "thumbnail" and "headpic" value.
  const std::regex picture("\"(originpic|thumbnail|headpic)\": *\"([^\"]+)\"");
  int named = 0;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), picture); it != std::sregex_iterator(); ++it) {
    ++named;
    EXPECT_TRUE(std::filesystem::exists(media + (*it)[2].str())) << (*it)[2].str();
  }
  EXPECT_GE(named, 3 * 75);
}

// A GPU library's picture wider than the atlas's 512-pixel shelves is packed whole: the arena draft's
// 960-wide top band keeps its width in the atlas (its region), so the band spans the stage.
TEST(PackMediaTest, APictureWiderThanTheAtlasShelvesIsPackedWhole) {
  std::ifstream in(std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/asset/media/starlingswf/png/arena/arena_atlas.xml");
  const std::string xml((std::istreambuf_iterator<char>(in)), {});
  std::smatch region;
  ASSERT_TRUE(std::regex_search(xml, region, std::regex("name=\"img_draw_top\"[^>]*width=\"([0-9]+)\"[^>]*height=\"([0-9]+)\"")))
      << xml;
  EXPECT_EQ(region[1].str(), "960");
  EXPECT_EQ(region[2].str(), "50");
}
