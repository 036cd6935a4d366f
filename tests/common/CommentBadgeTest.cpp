/*
 * Drives the comment prompt through clicks on fixed stage points and a hand-advanced clock, then
 * checks the mapping from ladder badge values to clip frames. The box tests share one path: pop a
 * box, let its entry finish, click, and read the effects from the session's sent requests, the
 * recorded URLs and the callback log. Whether the user has commented is static state that outlives
 * a test, so it is cleared at both ends. The badge tests need no connection, just their art file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CommonFixture.h"
#include "common/BreakFruitManager.h"
#include "common/BuyEnergyBox.h"
#include "common/CommentBox.h"
#include "common/LadderBadgeSprite.h"
#include "fl/Bitmap.h"
#include "rt/Http.h"
#include "rt/System.h"
#include "ui/VUXDialogQueue.h"

namespace {

class CommentBoxTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    // A static flag: left true by an earlier test, it would make the checks for "not yet
    // commented" fail.
    BreakFruitManager::hasCommented = false;
    load({"msgbox.swf"});
    connect();
  }
  void TearDown() override {
    BreakFruitManager::hasCommented = false;
    CommonTest::TearDown();
  }
  // Queues a box and lets its 0.8 s entry end.
  std::shared_ptr<CommentBox> shown() {
    auto box = CommentBox::popWithData(record("confirm"));
    advance(900);
    return box;
  }
  size_t requests() const { return session->sent.size(); }
};

TEST_F(CommentBoxTest, TheCommentAndBuyEnergyBoxesHoldOnePanelUnderTheStageWideClickArea) {
  std::function<std::shared_ptr<VUXDialogBase>()> pops[] = {
      [] { return CommentBox::popWithData(nullptr); }, [] { return BuyEnergyBox::popWithData(nullptr); }};
  for (const auto& pop : pops) {
    auto box = pop();
    advance(900);
    ASSERT_TRUE(box->stage()) << box->name();
    int panels = 0;
    // Each comparison adds 0 or 1, so a missing panel gives 0 and a second reference to it gives
    // 2.
    for (int i = 0; i < box->numChildren(); ++i) panels += box->getChildAt(i) == box->msgboxMC();
    EXPECT_EQ(panels, 1) << box->name();
    // The last child is the topmost one, so the click area covers the panel too and spans the
    // whole 960 x 640 stage.
    auto area = std::dynamic_pointer_cast<fl::Bitmap>(box->getChildAt(box->numChildren() - 1));
    ASSERT_TRUE(area) << box->name();
    EXPECT_EQ(area->width(), 960);
    EXPECT_EQ(area->height(), 640);
    // Each box is closed before the next is popped, since a second box would wait in the queue
    // while the first is open.
    click(kCancel[0], kCancel[1]);
    advance(900);
    EXPECT_FALSE(box->stage()) << box->name();
  }
}

TEST_F(CommentBoxTest, TheStoreAddressFollowsTheSystemsMajorVersion) {
  rt::Settings::o().set("store.pageUrl", "store://page");
  rt::Settings::o().set("store.reviewsUrl", "store://reviews");
  // Major versions 7 and up give the page address, lower ones the reviews address. "10.3" guards
  // the numeric comparison: compared as text, "10" would sort below "7". Text without a readable
  // version, the empty string included, counts as old.
  struct Case {
    const char* os;
    const char* url;
  } cases[] = {
      {"iPhone OS 8.1 iPhone7,2", "store://page"}, {"iPhone OS 10.3 iPhone9,1", "store://page"},
      {"iPhone OS 7.0 iPhone5,1", "store://page"}, {"iPhone OS 6.1 iPhone4,1", "store://reviews"},
      {"iPhone OS 1.0", "store://reviews"},        {"Linux", "store://reviews"},
      {"iPhone OS x.y", "store://reviews"},        {"", "store://reviews"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommentBox::storeUrlFor(c.os), c.url) << c.os;
}

TEST_F(CommentBoxTest, ConfirmAsksTheServerOpensTheStoreAndCloses) {
  rt::Settings::o().set("os", "iPhone OS 10.3 iPhone9,1");
  auto box = shown();
  EXPECT_EQ(box->msgboxMC()->y(), 0);
  click(kConfirm[0], kConfirm[1]);
  ASSERT_EQ(requests(), 1u);
  EXPECT_EQ(session->sent[0].route, "main.shareHandler.queryCommentReward");
  EXPECT_EQ(rt::JSON::stringify(session->sent[0].msg), "{}");
  ASSERT_EQ(rt::navigatedURLs().size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(rt::navigatedURLs()[0].rfind("itms-apps://itunes.apple.com/app/", 0), 0u);
  EXPECT_EQ(calls, std::vector<std::string>{"confirm"});
  EXPECT_EQ(above(), 0);
  EXPECT_FALSE(BreakFruitManager::hasCommented);  // not before the answer
  // No reply is scripted, so the flag turns true without a success code; the older-system test
  // covers the answer 200.
  advance(15000);                                 // the channel's own 203
  EXPECT_TRUE(BreakFruitManager::hasCommented);
}

TEST_F(CommentBoxTest, AnOlderSystemGetsTheReviewsPage) {
  rt::Settings::o().set("os", "iPhone OS 6.1 iPhone4,1");
  shown();
  click(kConfirm[0], kConfirm[1]);
  ASSERT_EQ(rt::navigatedURLs().size(), 1u);
  EXPECT_NE(rt::navigatedURLs()[0].find("viewContentsUserReviews"), std::string::npos);
  // The scripted answer takes effect inside this call, with no clock step before the check.
  session->replyLast(rt::Value::object({{"code", 200}}));
  EXPECT_TRUE(BreakFruitManager::hasCommented);
}

TEST_F(CommentBoxTest, CancelSendsNothingAndCallsTheConfirmFunctionOnce) {
  shown();
  click(kCancel[0], kCancel[1]);
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(rt::navigatedURLs().empty());
  // Cancel runs the same callback as confirm, so the callback means that the box has ended, not
  // that the user agreed.
  EXPECT_EQ(calls, std::vector<std::string>{"confirm"});
  EXPECT_EQ(above(), 0);
  // Waits longer than the 15 s after which an unanswered request sets the flag in the confirm
  // test, so a late change would show here.
  advance(20000);
  EXPECT_FALSE(BreakFruitManager::hasCommented);
}

TEST_F(CommentBoxTest, OnlyTheButtonsCloseIt) {
  shown();
  click(kOutside[0], kOutside[1]);
  click(kPanel[0], kPanel[1]);
  advance(1000);
  EXPECT_EQ(above(), 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(VUXDialogQueue::o()->queueBusy());
}

TEST_F(CommentBoxTest, ItWaitsItsTurnInTheQueue) {
  // Do-not-disturb holds the box in the queue, where it is found by its qualified class name.
  // Switching the mode off shows it within the call, with no clock step.
  VUXDialogQueue::o()->SetDoNotDisturbMode(true);
  CommentBox::popWithData();
  EXPECT_EQ(above(), 0);
  EXPECT_TRUE(VUXDialogQueue::o()->checkQueue("kestrove.ui.common::CommentBox"));
  VUXDialogQueue::o()->SetDoNotDisturbMode(false);
  EXPECT_EQ(above(), 1);
}

class LadderBadgeTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    load({"battle_normal.swf"});
  }
};

TEST_F(LadderBadgeTest, BadgeValuesMapToTheirFrames) {
  // For a valid value the tens digit (1 to 5) picks a group of three frames and the ones digit (1
  // to 3) the frame in it: (tens - 1) * 3 + ones, so 33 gives 2 * 3 + 3 = 9. Anything else falls
  // back to frame 1, which 11 also uses.
  struct Case {
    int value, frame;
  } cases[] = {{11, 1},  {12, 2}, {13, 3}, {21, 4}, {33, 9}, {41, 10}, {51, 13},
               {53, 15}, {0, 1},  {54, 1}, {10, 1}, {14, 1}, {-11, 1}, {63, 1}};
  for (const auto& c : cases) EXPECT_EQ(LadderBadgeSprite::getBadgeFrame(c.value), c.frame) << c.value;
  for (const auto& [key, value] : LadderBadgeSprite::BadgeConsts)
    EXPECT_GE(LadderBadgeSprite::getBadgeFrame(value), 1) << key;
}

TEST_F(LadderBadgeTest, ABadgeShowsItsValueOnTheStageAndRefreshesAtOnce) {
  auto badge = std::make_shared<LadderBadgeSprite>(33);
  badge->refreshBadge(42);  // before the stage: only kept
  EXPECT_EQ(badge->content(), nullptr);
  // Joining the stage creates the content, which shows the last value kept, 42, at frame 3 * 3 + 2
  // = 11, and not the constructor's 33.
  VFlashRootNode::o()->normalLayer()->addChild(badge);
  ASSERT_NE(badge->content(), nullptr);
  EXPECT_EQ(badge->content()->currentFrame(), 11);
  EXPECT_EQ(badge->content()->currentFrameLabel(), "Huangjin2");
  badge->refreshBadge(53);
  EXPECT_EQ(badge->content()->currentFrame(), 15);
  EXPECT_EQ(badge->content()->currentFrameLabel(), "ZuanShi1");
  // 7 is no valid badge: the clip falls back to frame 1, while the stored value stays 7.
  badge->refreshBadge(7);
  EXPECT_EQ(badge->content()->currentFrame(), 1);
  EXPECT_EQ(badge->ladderBadge(), 7);
}

}  // namespace
