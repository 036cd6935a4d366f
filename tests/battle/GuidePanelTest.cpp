// The early guided fights' player panel: the long life roll, and the "battle_normal" library slowed
// while gain or loss clips play, given back its own rate however the clips overlap or end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FlowFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "data/DataManagers.h"
#include "fl/Sprite.h"
#include "model/Player.h"
#include "model/SkillConsts.h"
#include "tutorial/GuidePlayerPanel.h"

namespace {

// Drives guide panels against the loaded table art and watches two things they share: the frame
// rate of the one library, and the static count of clips now slowing it. SetUp records the
// library's rate before a panel exists. The tests start animations on panels built by guidePanel,
// then compare the rate with the recorded one after the clips end or their panels are disposed.
class GuidePanelTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // tested here before going on.
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    CEngine::enterDataModule("CSystemSetting");
    CSystemSettingManager::setBattleSpeed(1);
    BattleParams::params(rt::Value::object({{"battleType", 7}, {"level", "0-4-0"}}));
    overlay = std::make_shared<gpu::Sprite>();
    VUXRootNode::o()->addChild(overlay);
    table = std::make_shared<fl::Sprite>();
    VFlashRootNode::o()->addChild(table);
    library = StarlingSwfManager::o()->getSwf(beforeguide::GuidePlayerPanel::LIBRARY);
    ASSERT_TRUE(library);
    ownFps = library->fps();
    // The tests expect ownFps / 6 in integer division; from 6 up the slowed rate is at least 1 and
    // still below the full rate.
    ASSERT_GE(ownFps, 6);
  }
  void TearDown() override {
    // Disposal comes first, so clips still playing hand back their share of the library's rate
    // before the next test records it as ownFps.
    for (auto& p : guidePanels) p->dispose();
    guidePanels.clear();
    if (table && table->parent()) table->parent()->removeChild(table);
    if (overlay) overlay->removeFromParent(true);
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  std::shared_ptr<PlayerPanel> guidePanel(bool mine) {
    auto p = mine ? std::make_shared<beforeguide::GuidePlayerPanel>("battle.playerpanel.myself", "spr_player_myself")
                  : std::make_shared<beforeguide::GuidePlayerPanel>("battle.playerpanel.oppo", "spr_player_oppo");
    table->addChild(p);
    p->initStarlingView(overlay);
    auto record = std::make_shared<Player>();
    // Both counts start at 20, so the lower values passed by the tests are losses: 15 is a life
    // loss of 5.
    record->initWithData(rt::JSON::parse(R"({"life": 20, "remainSoldierNum": 20})"));
    p->refreshWithPlayerData(record);
    p->addEventListener(BattleEvent::One_Anim_End, rt::EventListener([this](rt::Event&) { ++stepEnds; }));
    guidePanels.push_back(p);
    return p;
  }
  static size_t changeClips(const PlayerPanel& p) {
    size_t n = 0;
    for (const auto& c : p.sPlayerPanel()->children())
      if (std::dynamic_pointer_cast<SwfMovieClip>(c)) ++n;
    return n;
  }

  std::shared_ptr<gpu::Sprite> overlay;
  std::shared_ptr<fl::Sprite> table;
  std::vector<std::shared_ptr<PlayerPanel>> guidePanels;
  std::shared_ptr<Swf> library;
  int ownFps = 0;
  int stepEnds = 0;
};

TEST_F(GuidePanelTest, TheLifeNumberRollsOverSeventyTwoFrames) {
  auto p = guidePanel(true);
  p->showLifeAnimation(rt::Value("12"));
  // 60 frames stop short of the 72-frame roll and 20 more pass it, so the single end event must
  // fall between the two checks.
  frames(60);
  EXPECT_EQ(stepEnds, 0) << "a plain panel ends this roll in 12 frames";
  frames(20);
  EXPECT_EQ(stepEnds, 1);
  EXPECT_EQ(p->sPlayerPanel()->lifeLabel()->text(), "12");
}

TEST_F(GuidePanelTest, OverlappingChangeClipsGiveBackTheLibrarysOwnRate) {
  // Life then soldiers on one panel, and a life change on the other panel while both play.
  auto mine = guidePanel(true);
  auto oppo = guidePanel(false);
  mine->showLifeAnimation(rt::Value(15));
  EXPECT_EQ(library->fps(), ownFps / 6);
  mine->showSoldierAnimation(rt::Value(18));
  oppo->showLifeAnimation(rt::Value(10));
  EXPECT_EQ(beforeguide::GuidePlayerPanel::slowingClips(), 3);
  // With an own rate of 24, the first clip gives 4; dividing again for the second would give 0.
  EXPECT_EQ(library->fps(), ownFps / 6) << "not lowered again from the lowered rate";
  for (int i = 0; i < 600 && (changeClips(*mine) + changeClips(*oppo)) > 0; ++i) frame();
  EXPECT_EQ(changeClips(*mine) + changeClips(*oppo), 0u);
  EXPECT_EQ(beforeguide::GuidePlayerPanel::slowingClips(), 0);
  EXPECT_EQ(library->fps(), ownFps);
}

TEST_F(GuidePanelTest, APanelDisposedWhileItsClipPlaysGivesBackItsShare) {
  auto mine = guidePanel(true);
  auto oppo = guidePanel(false);
  mine->showLifeAnimation(rt::Value(15));
  oppo->showSoldierAnimation(rt::Value(17));
  // This takes the count from 2 to 1, so the rate must stay low until oppo is disposed too.
  mine->dispose();
  EXPECT_EQ(library->fps(), ownFps / 6) << "the other panel's clip still plays";
  oppo->dispose();
  EXPECT_EQ(beforeguide::GuidePlayerPanel::slowingClips(), 0);
  EXPECT_EQ(library->fps(), ownFps);
}

}  // namespace
