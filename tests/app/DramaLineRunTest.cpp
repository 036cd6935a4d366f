// A drama's speaker line as the player sees it: the kestrove program run headless as "story-mid" against
// the local test server, into chapter 1's map and stage 9, whose first visit plays a drama of two speaker
// lines. A speaker line names its speaker beside the head picture; its title, when the line has none,
// leaves nothing on the screen (an empty name plate hid the chapter map, or the battle's soldier panel,
// under every such line of the road).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "support/ClientRun.h"
#include "support/ScreenCheck.h"

namespace {

namespace fs = std::filesystem;

// The drama art's name plate colour, and where a speaker line's title stands (centred at 480, 400).
constexpr uint32_t kPlateColour = 0x602020;
constexpr int kTitleX0 = 330, kTitleY0 = 370, kTitleX1 = 630, kTitleY1 = 430;

class DramaLineRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("drama-line", "home.json"); }
};

TEST_F(DramaLineRunTest, ASpeakerLineWithoutATitleShowsNoEmptyNamePlate) {
  fs::create_directories(dir / "storage");
  ASSERT_EQ(runClient("--set deviceId=story-mid --set clock.start=10:00 --run-for 60000"
                      " --at on:loginInByMobileButton:tap:loginInByMobileButton"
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
  for (const ScreenBox& b : frame->boxes)
    EXPECT_EQ(b.path.find("titleMC"), std::string::npos) << "drawn for an empty title: " << b.path;
  int plate = 0;
  for (int y = kTitleY0; y < kTitleY1; ++y)
    for (int x = kTitleX0; x < kTitleX1; ++x) plate += (line->getPixel(x, y) & 0xFFFFFF) == kPlateColour;
  EXPECT_EQ(plate, 0) << "pixels of the name plate's colour where the line has no title";
}

}  // namespace
