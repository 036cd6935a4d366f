// The prelude fights' table and its shared guide clip: pointing on the table without taking presses,
// a click guide over everything with one tap, hiding, and a table that goes while it shows the clip.
#include <gtest/gtest.h>

#include <memory>

#include "FlowFixture.h"
#include "assets/CClass.h"
#include "fl/MovieClip.h"
#include "tutorial/BeforeGuideBaseView.h"
#include "ui/VFlashRootNode.h"

namespace {

class PreludeViewTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    bool loaded = false;
    CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
    clip = beforeguide::BattleGuideBaseView::guideClip();
    ASSERT_TRUE(clip);
  }
  void TearDown() override {
    if (clip && clip->parent()) clip->parent()->removeChild(clip);
    FlowTest::TearDown();
  }
  void click() {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    clip->dispatchEvent(e);
  }
  static fl::DisplayObjectContainer* above() { return VFlashRootNode::o()->aboveLayer().get(); }

  std::shared_ptr<fl::MovieClip> clip;
};

TEST_F(PreludeViewTest, PointingClickGuidesAndHiding) {
  auto view = std::make_shared<beforeguide::BattleGuideBaseView>();
  int clicks = 0;
  view->showClickGuide(3, [&] { ++clicks; });
  EXPECT_EQ(clip->parent(), above());
  EXPECT_EQ(above()->getChildAt(above()->numChildren() - 1), clip) << "over everything";
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_TRUE(clip->mouseEnabled()) << "a click guide takes the press";
  // Pointing while the click guide waits moves the clip into the table; the armed click stays.
  EXPECT_EQ(view->showGuide(1), clip);
  EXPECT_EQ(clip->parent(), view.get());
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_FALSE(clip->mouseEnabled()) << "the control pointed at takes the press";
  click();
  click();
  EXPECT_EQ(clicks, 1) << "once only";
  EXPECT_EQ(clip->parent(), view.get()) << "hiding is the callback's job";
  view->hideGuide();
  EXPECT_FALSE(clip->parent());
  view->hideGuide();  // off the list already: nothing
  EXPECT_FALSE(clip->parent());
  view->dispose();
}

TEST_F(PreludeViewTest, ATableThatGoesTakesOffWhatItShowedAndItsClick) {
  struct Case {
    bool clickGuide, dropOnly;  // dropOnly: the table is released without dispose
  } cases[] = {{true, false}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    auto view = std::make_shared<beforeguide::BattleGuideBaseView>();
    bool called = false;
    if (c.clickGuide)
      view->showClickGuide(4, [&] { called = true; });
    else
      view->showGuide(2);
    if (c.dropOnly)
      view.reset();
    else
      view->dispose();
    EXPECT_FALSE(clip->parent()) << c.clickGuide << c.dropOnly;
    click();
    EXPECT_FALSE(called) << "no listener left into the table that went";
  }
  // The next fight's table keeps the clip it shows when the last one goes after it.
  auto old = std::make_shared<beforeguide::BattleGuideBaseView>();
  old->showGuide(1);
  auto next = std::make_shared<beforeguide::BattleGuideBaseView>();
  int nextClicks = 0;
  next->showClickGuide(3, [&] { ++nextClicks; });
  old->dispose();
  EXPECT_EQ(clip->parent(), above());
  click();
  EXPECT_EQ(nextClicks, 1);
  next->dispose();
  EXPECT_FALSE(clip->parent());
}

}  // namespace
