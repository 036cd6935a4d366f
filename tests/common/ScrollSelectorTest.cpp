/*
 * Enters the scroll selector module with lists of items and follows its pop-up from loading the
 * art to the choice. The fixture registers the module and pushes a scene whose above layer
 * receives the pop-up, so shown() and row() read the result from that layer. Clicks and drags go
 * through the stage, and the callback passed on entry records the chosen items. Since the art
 * arrives and a choice leaves the module on later turns, time must be advanced between an action
 * and its check.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "CommonFixture.h"
#include "common/ScrollSelector.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "support/GpuEngine.h"
#include "ui/CSystemEvent.h"
#include "ui/VUXDirector.h"

namespace {

// An item is selected when its index equals the argument, so the default -1 selects none. The
// result is a reference value, which lets tests check that the module works on these very items
// and not on copies.
rt::Value rowsOf(const std::vector<std::string>& texts, int selected = -1) {
  rt::Value a = rt::Value::array();
  for (size_t i = 0; i < texts.size(); ++i)
    a.push(rt::Value::object({{"text", texts[i]}, {"isSelected", static_cast<int>(i) == selected}, {"id", int(i)}}));
  return a;
}

}  // namespace

class ScrollSelectorTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    // The art must be in the bundle and the module registered before the first entry; the scene
    // must be pushed before a pop-up can attach to it.
    bundle->copySample("card_selector.swf");
    CEngine::sharedEngine()->moduleManager()->register_<CModuleScrollSelector>();
    scene = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(scene);
    CSystemEvent::init(VFlashRootNode::o());  // the frames and stage presses of the scrollers
  }
  void TearDown() override {
    scene.reset();
    CommonTest::TearDown();
  }
  std::shared_ptr<CModuleScrollSelector> module() const {
    return std::static_pointer_cast<CModuleScrollSelector>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector"));
  }
  // Enters with the items and a callback that records the chosen items, and waits for the art.
  void enter(const rt::Value& items) {
    // Records the first argument of each callback, or undefined if there is none, so the length of
    // chosen is also the number of calls.
    CEngine::enterModule("CModuleScrollSelector",
                         rt::Value::object({{"data", items}, {"callback", rt::Value::function([this](const rt::ValueList& a) {
                                               chosen.push_back(a.empty() ? rt::Value() : a[0]);
                                               return rt::Value();
                                             })}}));
    advance(10);
  }
  // Null when the above layer is empty, which is how the tests tell that nothing is shown.
  std::shared_ptr<ScrollSelectView> shown() const {
    auto layer = scene->aboveLayer();
    return layer->numChildren() ? std::dynamic_pointer_cast<ScrollSelectView>(layer->getChildAt(0)) : nullptr;
  }
  // Needs a shown pop-up and a valid index; neither is checked here.
  std::shared_ptr<ScrollSelectUnit> row(int i) const {
    return std::static_pointer_cast<ScrollSelectUnit>(shown()->list()->scrollBox()->units()[static_cast<size_t>(i)]);
  }

  std::shared_ptr<VFlashLayerScene> scene;
  std::vector<rt::Value> chosen;
};

TEST_F(ScrollSelectorTest, TheListIsCentredAndAtMostSevenAndAHalfRowsHigh) {
  struct Case {
    int rows;
    int height;
    double y;
  };
  // Rows are 60 high on a stage of 640. Three rows take 180 and start at (640 - 180) / 2 = 230;
  // eight would need 480, so the height stops at 7.5 * 60 = 450 and the list starts at 95.
  for (const Case c : {Case{3, 180, 230}, Case{8, 450, 95}, Case{20, 450, 95}}) {
    enter(rowsOf(std::vector<std::string>(static_cast<size_t>(c.rows), "s")));
    auto view = shown();
    ASSERT_TRUE(view) << c.rows;
    EXPECT_EQ(scene->aboveLayer()->numChildren(), 1);
    EXPECT_EQ(view->list()->x(), 184);
    EXPECT_EQ(view->list()->y(), c.y);
    EXPECT_EQ(view->list()->scrollBox()->scrollHeight, c.height);
    // The top border lies 2 above the list and the bottom border begins where the list ends: 228
    // and 410 for three rows.
    EXPECT_EQ(view->_topborder->y(), c.y - 2);
    EXPECT_EQ(view->_bottomborder->y(), c.y + c.height);
    // Rows beyond the visible height get a unit too, so 20 items make 20 units.
    EXPECT_EQ(view->list()->scrollBox()->units().size(), static_cast<size_t>(c.rows));
    CEngine::exitModule("CModuleScrollSelector");
    EXPECT_FALSE(shown());
  }
}

TEST_F(ScrollSelectorTest, AChoiceMarksItsTextCallsBackOnceAndLeavesOnTheNextTurn) {
  const rt::Value items = rowsOf({"north", "south", "north", "<b>east</b>"}, 1);
  enter(items);
  ASSERT_TRUE(shown());
  EXPECT_EQ(row(1)->_text->textColor(), ScrollSelectUnit::SELECTED_COLOR);
  EXPECT_TRUE(row(1)->_comboBox->visible());
  EXPECT_EQ(row(3)->_text->text(), "<b>east</b>");  // plain text
  // Four rows are 240 high and start at y 200, so y 230 is the middle of the first row.
  click(184 + 300, 200 + 30);                       // the first "north"
  ASSERT_EQ(chosen.size(), 1u);
  // The callback receives the caller's own item, and the selection is written into the caller's
  // array.
  EXPECT_TRUE(chosen[0].sameReference(items[0]));
  EXPECT_EQ(items[0]["isSelected"], rt::Value(true));
  EXPECT_EQ(items[1]["isSelected"], rt::Value(false));
  // Selection goes by text, so the untouched second "north" is marked along with the clicked one.
  EXPECT_EQ(items[2]["isSelected"], rt::Value(true));  // same text
  EXPECT_EQ(row(0)->_text->textColor(), ScrollSelectUnit::SELECTED_COLOR);
  EXPECT_EQ(row(1)->_text->textColor(), ScrollSelectUnit::NORMAL_COLOR);
  EXPECT_FALSE(row(1)->_comboBox->visible());
  // The module stays entered during the click and leaves on the next turn, so the callback runs
  // while the pop-up still exists.
  EXPECT_TRUE(module()->isEnter());
  advance(1);
  EXPECT_FALSE(module()->isEnter());
  EXPECT_FALSE(shown());
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(ScrollSelectorTest, TheBackgroundLeavesWithoutACall) {
  const rt::Value items = rowsOf({"a", "b", "c"}, 2);
  enter(items);
  // No time is advanced after this click: the background leaves at once, unlike a choice, and the
  // old selection stays.
  click(kOutside[0], kOutside[1]);
  EXPECT_FALSE(module()->isEnter());
  EXPECT_FALSE(shown());
  EXPECT_TRUE(chosen.empty());
  EXPECT_EQ(items[2]["isSelected"], rt::Value(true));
  EXPECT_EQ(items[0]["isSelected"], rt::Value(false));
}

TEST_F(ScrollSelectorTest, AnEntryWithoutParamsShowsThePreviousItemsAndCallback) {
  const rt::Value items = rowsOf({"a", "b"});
  enter(items);
  CEngine::exitModule("CModuleScrollSelector");
  CEngine::enterModule("CModuleScrollSelector");
  advance(10);
  ASSERT_TRUE(shown());
  EXPECT_TRUE(shown()->_data.sameReference(items));
  // Two rows are 120 high and start at y 260; the second begins at 320 and has its middle at 350.
  click(184 + 300, 260 + 60 + 30);  // "b"
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_TRUE(chosen[0].sameReference(items[1]));
}

TEST_F(ScrollSelectorTest, AnEntryWhileShownReplacesThePopUp) {
  enter(rowsOf({"a", "b"}));
  auto first = shown();
  ASSERT_TRUE(first);
  const rt::Value second = rowsOf({"x", "y", "z"});
  enter(second);
  EXPECT_EQ(scene->aboveLayer()->numChildren(), 1);
  // The old view must be detached, not just covered by the new one.
  EXPECT_EQ(first->parent(), nullptr);
  ASSERT_TRUE(shown());
  EXPECT_TRUE(shown()->_data.sameReference(second));
  // A single exit is enough after two entries, as entries are not counted.
  CEngine::exitModule("CModuleScrollSelector");
  EXPECT_EQ(scene->aboveLayer()->numChildren(), 0);
}

TEST_F(ScrollSelectorTest, LeavingBeforeTheArtArrivesShowsNothing) {
  CEngine::enterModule("CModuleScrollSelector", rt::Value::object({{"data", rowsOf({"a"})}}));
  // No time passes between entry and exit, so the art is still on its way; its arrival must not
  // build a pop-up for a module already left.
  CEngine::exitModule("CModuleScrollSelector");
  advance(10);
  EXPECT_EQ(scene->aboveLayer()->numChildren(), 0);
  // Two quick entries: only the newest builds.
  const rt::Value newest = rowsOf({"n"});
  CEngine::enterModule("CModuleScrollSelector", rt::Value::object({{"data", rowsOf({"old"})}}));
  CEngine::enterModule("CModuleScrollSelector", rt::Value::object({{"data", newest}}));
  advance(10);
  ASSERT_EQ(scene->aboveLayer()->numChildren(), 1);
  EXPECT_TRUE(shown()->_data.sameReference(newest));
}

TEST_F(ScrollSelectorTest, OverAGpuOnlySceneNothingShows) {
  auto starling = makeGpuEngine();
  // Slightly more than one frame at 30 frames a second.
  advance(1000.0 / 30 + 0.5);
  VUXDirector::o()->pushScene(std::make_shared<VUXLayerScene>());
  enter(rowsOf({"a"}));
  // The module enters and builds its view as usual, but the top scene offers no layer for it, so
  // the view has no parent. It must not fall back to the scene below.
  EXPECT_TRUE(module()->isEnter());
  ASSERT_TRUE(module()->view());
  EXPECT_EQ(module()->view()->parent(), nullptr);
  EXPECT_EQ(scene->aboveLayer()->numChildren(), 0);
  CEngine::exitModule("CModuleScrollSelector");
  EXPECT_FALSE(module()->view());
}

namespace {

// The stage drawn into a PNG file and read back, as a screenshot is.
struct Shot {
  // The stage is rendered at its full size of 960 x 640; the process id in the file name keeps
  // parallel runs apart.
  explicit Shot(const fl::Stage& stage) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    cairo_t* cr = cairo_create(s);
    stage.render(cr);
    cairo_destroy(cr);
    path = std::filesystem::temp_directory_path() / ("kestrove_selector_" + std::to_string(::getpid()) + ".png");
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    png = cairo_image_surface_create_from_png(path.c_str());
  }
  ~Shot() {
    cairo_surface_destroy(png);
    std::filesystem::remove(path);
  }
  // Each pixel is a 32-bit ARGB value, and rows are a stride in bytes apart, so the row is found
  // in bytes before x is counted in pixels. The mask drops alpha; coordinates must lie within the
  // image.
  uint32_t rgb(int x, int y) const {
    const auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  std::filesystem::path path;
  cairo_surface_t* png = nullptr;
};

}  // namespace

TEST_F(ScrollSelectorTest, EndToEndDragFlingAndTapOverPackedArt) {
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("server " + std::to_string(i));
  const rt::Value items = rowsOf(names, 0);
  enter(items);
  ASSERT_TRUE(shown());
  auto box = shown()->list()->scrollBox();
  auto stage = fl::Stage::main();
  // Just over a thirtieth of a second, so rounding cannot leave the clock short of the next frame.
  const auto frame = [this] { advance(1000.0 / 30 + 0.01); };
  // A slow drag upwards, then a quick flick.
  stage->mouseDown(484, 500);
  frame();
  for (int y = 480; y >= 300; y -= 20) {
    stage->mouseMove(484, y);
    frame();
  }
  const double dragged = box->grid->y();
  EXPECT_LT(dragged, -100);
  stage->mouseUp(484, 300);
  // Gives the first movement two seconds to die down, so the flick below is measured on its own.
  for (int i = 0; i < 60; ++i) frame();
  stage->mouseDown(484, 500);
  frame();
  // Steps of 60 a frame are three times those of the slow drag, which gives the release enough
  // speed for a fling.
  for (int y = 440; y >= 200; y -= 60) {
    stage->mouseMove(484, y);
    frame();
  }
  stage->mouseUp(484, 200);
  const double released = box->grid->y();
  for (int i = 0; i < 90; ++i) frame();
  const double settled = box->grid->y();
  EXPECT_LT(settled, released);  // the fling went on after the release
  // 60 rows of 60 make 3600, of which 450 are visible, so the grid may rest between -3150 and 0.
  EXPECT_GE(settled, -(60 * 60 - 450));
  EXPECT_LE(settled, 0);
  // Tap the row now in the middle of the list.
  const double listY = shown()->list()->y();
  // The middle lies 225 below the list's top. With settled at -600 the item is 825 / 60 = 13, its
  // top is 95 - 600 + 780 = 275, and the tap at 305 falls inside that row.
  const int item = static_cast<int>((listY + 225 - listY - settled) / 60);
  const double rowTop = listY + settled + item * 60;
  click(484, rowTop + 30);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_TRUE(chosen[0].sameReference(items[item]));
  EXPECT_EQ(items[item]["isSelected"], rt::Value(true));
  EXPECT_EQ(items[0]["isSelected"], rt::Value(item == 0));
  {
    // Taken before the next turn, since the pop-up is gone after it.
    Shot shot(*stage);
    EXPECT_EQ(shot.rgb(184 + 24 + 12, static_cast<int>(rowTop) + 18 + 12), 0xF6AB09u);  // the mark
    int marked = 0;  // text pixels in the marked colour
    // Scans the text area to the right of the mark. The colour ranges around 0xF6AB09 also accept
    // slightly blended glyph edges, so the count does not depend on exact font rendering.
    for (int y = static_cast<int>(rowTop) + 14; y < rowTop + 46; ++y)
      for (int x = 184 + 60; x < 184 + 591; ++x) {
        const uint32_t c = shot.rgb(x, y);
        if ((c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0x80 && ((c >> 8) & 0xFF) < 0xC8 && (c & 0xFF) < 0x60) ++marked;
      }
    EXPECT_GT(marked, 20);
  }
  EXPECT_TRUE(module()->isEnter());
  advance(1);
  EXPECT_FALSE(module()->isEnter());
  EXPECT_FALSE(shown());
}
