// A drama's lines as the player sees them: the kestrove program run headless against the local test
// server. "story-mid" goes into chapter 1's map and stage 9, whose first visit plays a drama of two speaker
// lines: a speaker line names its speaker beside the head picture, and its title, when the line has none,
// leaves nothing on the screen (an empty name plate hid the chapter map, or the battle's soldier panel,
// under every such line of the road). "story-ch2" at chapter 2's first stage, its intro not yet seen,
// goes into chapter 2's map, which opens with the chapter's title card: its name fades in over the
// card's first second, and once it shows, nothing of the plate stands in the title's place (an empty
// plate did). A line's panel hides what lies beneath it: the texts of the screen below (the prelude's
// words under a drama's line) showed through a panel drawn at nine tenths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

namespace fs = std::filesystem;

// The drama art's name plate colour, and where a speaker line's title stands (centred at 480, 400).
constexpr uint32_t kPlateColour = 0x602020;
// The speaker line's panel colour (DramaType2).
constexpr uint32_t kLinePanelColour = 0x305030;
constexpr int kTitleX0 = 330, kTitleY0 = 370, kTitleX1 = 630, kTitleY1 = 430;

class DramaLineRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("drama-line", "home.json"); }
};

// A frame's boxes of the drama's title clip and the pixels of the plate's colour in the title's place.
void expectNoPlate(const ScreenFrame& frame, const fl::BitmapData& shot, const std::string& name) {
  for (const ScreenBox& b : frame.boxes)
    EXPECT_EQ(b.path.find("titleMC"), std::string::npos) << name << ": drawn where no title shows: " << b.path;
  int plate = 0;
  for (int y = kTitleY0; y < kTitleY1; ++y)
    for (int x = kTitleX0; x < kTitleX1; ++x) plate += (shot.getPixel(x, y) & 0xFFFFFF) == kPlateColour;
  EXPECT_EQ(plate, 0) << name << ": pixels of the name plate's colour in the title's place";
}

// Under the view's panel (its rounded corners left out), where a text drawn before the panel lies and
// nothing drawn after it: the panel's own colour, the text beneath not showing through. At least one
// such text must lie under the panel, or the check proves nothing.
void expectPanelHidesBelow(const ScreenFrame& frame, const fl::BitmapData& shot, const std::string& view,
                           uint32_t colour, const std::string& name) {
  const ScreenBox* panel = nullptr;
  for (const ScreenBox& b : frame.boxes)
    if (b.path.find(view) != std::string::npos && b.path.find("/panel") != std::string::npos) panel = &b;
  ASSERT_NE(panel, nullptr) << name << ": no panel of " << view;
  auto inside = [](const ScreenRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; };
  auto above = [&](int x, int y) {
    for (const ScreenBox& b : frame.boxes)
      if (b.order > panel->order && inside(b.rect, x, y)) return true;
    for (const ScreenText& t : frame.texts)
      if (t.order > panel->order && inside(t.rect, x, y)) return true;
    return false;
  };
  const int x0 = int(panel->rect.x) + 20, y0 = int(panel->rect.y) + 20;
  const int x1 = int(panel->rect.x + panel->rect.w) - 20, y1 = int(panel->rect.y + panel->rect.h) - 20;
  int beneath = 0;
  for (const ScreenText& t : frame.texts) {
    if (t.order < 0 || t.order > panel->order || t.text.empty()) continue;
    int seen = 0, through = 0;
    for (int y = std::max(y0, int(t.rect.y)); y < std::min(y1, int(t.rect.y + t.rect.h)); ++y)
      for (int x = std::max(x0, int(t.rect.x)); x < std::min(x1, int(t.rect.x + t.rect.w)); ++x) {
        if (above(x, y)) continue;
        ++seen;
        through += (shot.getPixel(x, y) & 0xFFFFFF) != colour;
      }
    if (seen == 0) continue;
    ++beneath;
    EXPECT_EQ(through, 0) << name << ": \"" << t.text << "\" (" << t.path << ") shows through the panel at "
                          << through << " of " << seen << " pixels";
  }
  EXPECT_GT(beneath, 0) << name << ": no text lies under the panel of " << view;
}

TEST_F(DramaLineRunTest, ASpeakerLineWithoutATitleShowsNoEmptyNamePlate) {
  fs::create_directories(dir / "storage");
  ASSERT_EQ(runClient("--set deviceId=story-mid --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleWorldMap --at on:stageMC1:tap:stageMC1"
                      " --at on:stageonelevel9:tap:stageonelevel9 --screenshot on:DramaDialogView2:" + shot("line") +
                      " --at +100:close"),
            0)
      << err << out;
  auto line = fl::BitmapData::loadPng(shot("line"));
  auto frame = loadScreenFrame(shot("line"));
  ASSERT_TRUE(line && frame);
  // The line is up: its speaker's name shown in the line's panel.
  bool speaker = false;
  for (const ScreenText& t : frame->texts)
    speaker = speaker || (t.path.find("DramaDialogView2") != std::string::npos &&
                          t.path.find("speakerNameTxt") != std::string::npos && !t.text.empty());
  EXPECT_TRUE(speaker) << "no speaker name in the drama's line";
  // Nothing drawn in the title's place: no box of the title clip in the frame, none of the plate's colour
  // on the screenshot.
  expectNoPlate(*frame, *line, "the speaker line");
  // The chapter map's texts under the line's panel are hidden by it.
  expectPanelHidesBelow(*frame, *line, "DramaDialogView2", kLinePanelColour, "the speaker line");
}

TEST_F(DramaLineRunTest, AChaptersTitleCardOpensWithoutAnEmptyPlate) {
  fs::create_directories(dir / "storage");
  // story-ch2 with chapter 1 done and chapter 2 open at its first stage, chapter 2's intro not yet seen.
  rt::Value progress = rt::Value::array();
  for (int s = 1; s <= 18; ++s)
    progress.push(rt::Value::object({{"mapStageId", 1}, {"stageLevelId", s}, {"passHardType", 3}, {"isFirstLoad", 1}}));
  progress.push(rt::Value::object({{"mapStageId", 2}, {"stageLevelId", 1}, {"passHardType", 0}, {"isFirstLoad", 1}}));
  server->control("/__story", rt::Value::object({{"uid", "2434"}, {"progress", progress}}));
  server->control("/__guides", rt::Value::object({{"uid", "2434"}, {"guides", rt::Value::object({{"chapt_intro_2", 0}})}}));
  ASSERT_EQ(runClient("--set deviceId=story-ch2 --set clock.start=10:00 --run-for 60000" + kTapLogin +
                      " --at on:MainSceneStarling:enter:CModuleWorldMap --at on:stageMC2:tap:stageMC2"
                      " --screenshot on:shown@speakNameTxt:" + shot("card") + " --at +100:close"),
            0)
      << err << out;
  auto card = fl::BitmapData::loadPng(shot("card"));
  auto frame = loadScreenFrame(shot("card"));
  ASSERT_TRUE(card && frame);
  // The card is up, its name faded in (its panel drawn, the name among the frame's texts), and nothing
  // of the speaker lines' name plate stands in the title's place.
  bool panel = false, named = false;
  for (const ScreenBox& b : frame->boxes)
    panel = panel || (b.path.find("DramaDialogView1") != std::string::npos && b.path.find("/panel") != std::string::npos);
  for (const ScreenText& t : frame->texts)
    named = named || (t.path.find("DramaDialogView1") != std::string::npos &&
                      t.path.find("speakNameTxt") != std::string::npos && !t.text.empty());
  EXPECT_TRUE(panel) << "no title card";
  EXPECT_TRUE(named) << "the title card's name is not shown";
  expectNoPlate(*frame, *card, "the title card");
}

}  // namespace
