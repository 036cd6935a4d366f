// The GPU card faces the arena screens use: the recording default and the game's installed faces.
#include <gtest/gtest.h>

#include <memory>

#include "artlib/Button.h"
#include "cards/CardViewStarling.h"
#include "data/Card.h"
#include "cards/CardFacesService.h"
#include "gpu/DisplayObject.h"
#include "rewards/GpuCardFaces.h"
#include "support/LogCapture.h"
#include "views/SSmallCardView.h"
#include "views/SmallCardFace.h"

namespace {

// Installed faces are shared state behind static calls, so each test sets up what it needs and
// TearDown puts the game's faces back.
class GpuCardFacesTest : public LogCaptureTest {
 protected:
  // The game's faces, as its registration installs them.
  static void installGameFaces() {
    installCardFaces();
    installSmallCardFace();
  }
  // One test installs a null factory for both kinds. Without this step, tests that run later would
  // get the recording faces instead of the game's.
  void TearDown() override {
    installGameFaces();
    LogCaptureTest::TearDown();
  }
};

TEST_F(GpuCardFacesTest, RecordingFacesKeepTheCardAndHaveATouchLayer) {
  struct Case {
    GpuCardFaces::Kind kind;
    double width, height;
    const char* log;
  } cases[] = {
      {GpuCardFaces::Kind::Big, GpuCardFaces::kBigWidth, GpuCardFaces::kBigHeight,
       "card face: no big GPU face installed; the face keeps its card and shows nothing"},
      {GpuCardFaces::Kind::Small, GpuCardFaces::kSmallWidth, GpuCardFaces::kSmallHeight,
       "card face: no small GPU face installed; the face keeps its card and shows nothing"},
  };
  for (const auto& c : cases) {
    // Installing null removes the face of that kind, and newFace then falls back to the recording
    // one and logs it.
    GpuCardFaces::install(c.kind, nullptr);
    auto face = GpuCardFaces::newFace(c.kind);
    ASSERT_TRUE(face && face->view() && face->clickLayer());
    EXPECT_TRUE(logged(c.log));
    EXPECT_EQ(face->clickLayer()->parent(), face->view().get());
    EXPECT_DOUBLE_EQ(face->clickLayer()->width(), c.width);
    EXPECT_DOUBLE_EQ(face->clickLayer()->height(), c.height);
    auto card = std::make_shared<Card>();
    face->refreshWithData(card);
    // A refresh with null is ignored: the face keeps the card it was given before.
    face->refreshWithData(nullptr);
    EXPECT_EQ(face->card(), card);
  }
}

TEST_F(GpuCardFacesTest, TheGameInstallsTheBigAndTheSmallFace) {
  installGameFaces();
  auto big = GpuCardFaces::newFace(GpuCardFaces::Kind::Big);
  auto bigView = std::dynamic_pointer_cast<CardViewStarling>(big->view());
  ASSERT_TRUE(bigView);
  // The face must hand out the view's own touch layer. A separate one would receive no taps on the
  // card that is shown.
  EXPECT_EQ(big->clickLayer(), bigView->clickLayer);
  auto small = GpuCardFaces::newFace(GpuCardFaces::Kind::Small);
  auto smallView = std::dynamic_pointer_cast<SSmallCardView>(small->view());
  ASSERT_TRUE(smallView);
  EXPECT_EQ(small->clickLayer(), smallView->clickLayer());
  auto card = std::make_shared<Card>();
  small->refreshWithData(card);
  // The card has to travel through the face to the view, which is what draws it.
  EXPECT_EQ(smallView->cardinfo(), card);
}

}  // namespace
