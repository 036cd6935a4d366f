// The achievement unlock listener: which pushes count, the flag and the bus event, the congratulation box
// after 1000 ms and the achievement guide started by the first confirmation.
#include <gtest/gtest.h>

#include <string>

#include "AchievementFixture.h"
#include "achievement/CModuleAchListener.h"
#include "data/ButtonService.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "guide/GuideManager.h"

namespace {

// Drives the achievement unlock listener through scripted session pushes and watches what comes of
// each one: the new-achievement flag, the bus event, the delayed congratulation box and the guide
// picture. The fixture hangs its own listener on the shared bus before a test and counts the
// announcements in a member, while time moves only by explicit advances. Later cases build on the
// guide progress left by earlier ones, so their order matters.
class AchListenerTest : public AchievementTest {
 protected:
  void SetUp() override {
    AchievementTest::SetUp();
    heard = gpu::EventListener([this](gpu::Event&) { ++announced; });
    CEventBus::sharedBus()->addEventListener(CModuleAchListener::EVENT_UNLOCKED, heard);
  }
  void TearDown() override {
    // The listener captures this test object, so it has to leave the shared bus before the object
    // is destroyed.
    CEventBus::sharedBus()->removeEventListener(CModuleAchListener::EVENT_UNLOCKED, heard);
    GuideManager::inst()->unlock();
    AchievementTest::TearDown();
  }
  void push(int id) { session->push(CModuleAchListener::PUSH, rt::Value::object({{"achievementId", id}})); }
  static std::shared_ptr<fl::DisplayObject> guidePicture() { return GuideManager::inst()->getGuideAsset("cardupgrade"); }

  gpu::EventListener heard;
  int announced = 0;
};

TEST_F(AchListenerTest, PushesRaiseTheFlagAnnounceAndCongratulateOnceTheMessageIsUnlocked) {
  // In order: the guide's step 1 comes with the first confirmed box and stays.
  struct Case {
    const char* what;
    bool offerOn;
    int id;
    bool messageUnlocked;
    bool counted, box, guide;
  } cases[] = {
      {"101, message locked", false, 101, false, true, false, false},
      {"124 with the offer off", false, 124, true, false, false, false},
      {"an id without a row", false, 999, true, true, false, false},
      {"124 with the offer on, first box", true, 124, true, true, true, true},
      {"101, guide already at step 1", false, 101, true, true, true, false},
  };
  CEngine::enterModule(CModuleAchListener::NAME);
  GuideService::inst()->updateGuide2("guide_start");  // a progress list to count in
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing in the loop takes the unlocking back, so the locked case has to stay first; moved
    // further down, it would fail the assertion below.
    if (c.messageUnlocked && !ButtonService::inst()->showAchMsgUnlocked()) GuideService::inst()->updateGuide2("guide_dig");
    ASSERT_EQ(ButtonService::inst()->showAchMsgUnlocked(), c.messageUnlocked);
    BreakFruitManager::isValid = c.offerOn;
    // Cleared for each case, since a flag raised by the previous push would hide a push that was
    // wrongly ignored.
    AchDataManager::hasNewAch(false);
    announced = 0;
    push(c.id);
    EXPECT_EQ(AchDataManager::hasNewAch(), c.counted);
    EXPECT_EQ(announced, c.counted ? 1 : 0);
    // 999 ms and then 1 ms more pin the delay to exactly 1000 ms.
    advance(999);
    EXPECT_EQ(shownBox(), nullptr);
    advance(1);
    auto box = std::dynamic_pointer_cast<RewardBoxMsg>(shownBox());
    ASSERT_EQ(bool(box), c.box);
    if (!box) continue;
    EXPECT_EQ(box->shownText(), "恭喜完成成就\rdesc" + std::to_string(c.id));
    auto picture = guidePicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->parent(), nullptr) << "nothing before the confirmation";
    closeBox();
    EXPECT_EQ(shownBox(), nullptr);
    // True for the fourth case alone: the first confirmation puts the picture on the normal layer.
    // The fifth case confirms a box too, but step 1 is recorded by then.
    EXPECT_EQ(picture->parent() == VFlashRootNode::o()->normalLayer().get(), c.guide);
    if (!c.guide) continue;
    EXPECT_EQ(std::dynamic_pointer_cast<fl::MovieClip>(picture)->currentFrame(), 8);
    // Showing the picture records nothing yet; the tap on its centre below does.
    EXPECT_FALSE(GuideService::inst()->isGuide(CModuleAchListener::GUIDE, 1));
    const auto r = picture->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
    frame();
    EXPECT_EQ(picture->parent(), nullptr);
    EXPECT_TRUE(GuideService::inst()->isGuide(CModuleAchListener::GUIDE, 1));
    EXPECT_FALSE(GuideService::inst()->isGuide(CModuleAchListener::GUIDE, 2));
  }
  // Left: pushes go unheard.
  CEngine::exitModule(CModuleAchListener::NAME);
  // The last case left the flag raised, which would fail the check after this unheard push.
  AchDataManager::hasNewAch(false);
  push(101);
  advance(1000);
  EXPECT_FALSE(AchDataManager::hasNewAch());
  EXPECT_EQ(shownBox(), nullptr);
}

// A second registration would announce one push twice, and a single exit would then leave one
// listener behind to raise the flag again.
TEST_F(AchListenerTest, EnteredTwiceItHearsAPushOnceAndOneLeaveEndsIt) {
  CEngine::enterModule(CModuleAchListener::NAME);
  CEngine::enterModule(CModuleAchListener::NAME);  // the game initialisation run again
  push(101);
  EXPECT_EQ(announced, 1);
  CEngine::exitModule(CModuleAchListener::NAME);
  AchDataManager::hasNewAch(false);
  push(101);
  EXPECT_EQ(announced, 1);
  EXPECT_FALSE(AchDataManager::hasNewAch());
}

TEST_F(AchListenerTest, EachPushQueuesItsOwnBox) {
  GuideService::inst()->updateGuide2("guide_dig");
  // With step 1 already recorded, confirming the first box starts no guide that could get in the
  // way of the second.
  GuideService::inst()->updateGuide2(CModuleAchListener::GUIDE);
  CEngine::enterModule(CModuleAchListener::NAME);
  push(101);
  advance(500);
  push(140);
  advance(500);
  auto first = std::dynamic_pointer_cast<RewardBoxMsg>(shownBox());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->shownText(), "恭喜完成成就\rdesc101");
  // The pushes came at 0 and 500 ms, so the second box falls due at 1500 ms, while the first is
  // still up, and has to wait for it to close.
  advance(500);
  closeBox();
  auto second = std::dynamic_pointer_cast<RewardBoxMsg>(shownBox());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->shownText(), "恭喜完成成就\rdesc140");
}

}  // namespace
