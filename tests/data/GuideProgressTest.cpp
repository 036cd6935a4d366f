/*
 * Tests how the player's guide progress is loaded, questioned and moved forward. A list of names
 * and steps comes from the server; isGuide reads it, updateGuide2 raises a step locally, and
 * nextGuide raises it and also reports the guide to the server. The local list leads: it changes
 * before the request goes out and is not rolled back if that fails. The failure tests follow the
 * message box and the waiting overlay, which behave differently when the caller takes the failure
 * over.
 */
#include <string>
#include <vector>

#include "GuideFixture.h"
#include "data/ButtonService.h"
#include "data/GuideList.h"
#include "data/GuideService.h"

namespace {

constexpr const char* kLoad = "main.guideHandler.getGuideInfo";
constexpr const char* kOver = "main.guideHandler.overGuide";

class GuideProgressTest : public GuideTest {
 protected:
  GuideService& guides() { return *GuideService::inst(); }
  // For loads that are expected to succeed: the callback must have run by the time the reply has
  // been handed over, and a failed load would stop at the last check.
  void load(const std::string& reply) {
    bool called = false;
    guides().getUserGuideInfo([&] { called = true; });
    ASSERT_TRUE(answer(kLoad, reply));
    ASSERT_TRUE(called);
  }
};

TEST_F(GuideProgressTest, IsGuideReadsTheFirstEntryOfAName) {
  // An entry that is absent is not the same as step 0: guide0 asked for step 0 gives false on an
  // empty list. A step of "x" or null is not read as 0 either. With a name listed twice the first
  // entry decides, so 1 then 5 does not satisfy step 2, while 5 then 1 satisfies step 5.
  struct Case {
    const char* list;
    const char* name;
    int step;
    bool is;
  } cases[] = {
      {R"([])", "guide0", 1, false},
      {R"([{"guideName": "guide0", "step": 1}])", "guide0", 1, true},
      {R"([{"guideName": "guide0", "step": 0}])", "guide0", 1, false},
      {R"([{"guideName": "guide0", "step": 1}])", "guide0", 2, false},
      {R"([])", "guide0", 0, false},
      {R"([{"guideName": "guide1", "step": 0}])", "guide1", 0, true},
      {R"([{"guideName": "guide1", "step": "x"}])", "guide1", 0, false},
      {R"([{"guideName": "guide1", "step": null}])", "guide1", 0, false},
      {R"([{"guideName": "guide2", "step": 1}, {"guideName": "guide2", "step": 5}])", "guide2", 2, false},
      {R"([{"guideName": "guide2", "step": 5}, {"guideName": "guide2", "step": 1}])", "guide2", 5, true},
  };
  for (const auto& c : cases) {
    load(std::string(R"({"guides": )") + c.list + "}");
    EXPECT_EQ(guides().isGuide(c.name, c.step), c.is) << c.list << " " << c.name << " " << c.step;
  }
}

TEST_F(GuideProgressTest, WithoutAListEveryGuideIsUndoneAndAStepStartsOne) {
  EXPECT_FALSE(guides().isGuide(GuideList::GUIDE0, 0));
  load(R"({"errcode": 0})");  // success without guides: still no list
  EXPECT_FALSE(guides().isGuide(GuideList::GUIDE0, 0));
  guides().nextGuide(GuideList::GUIDE_SHOP);
  // The first call creates the entry at step 1, the second raises it to 2. Both are sent, and the
  // message names the guide without its step.
  guides().nextGuide(GuideList::GUIDE_SHOP);
  EXPECT_EQ(rt::JSON::stringify(guides().guides()), R"([{"guideName":"gudie_shop","step":2}])");
  EXPECT_EQ(sentTo(kOver).size(), 2u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(kOver)[0].msg), R"({"guide":"gudie_shop"})");
}

TEST_F(GuideProgressTest, NextGuideRaisesOnlyTheFirstEntryAndCallsBackBeforeTheServer) {
  load(R"({"guides": [{"guideName": "guide2", "step": 1}, {"guideName": "guide2", "step": 1}]})");
  std::vector<size_t> sentWhenCalled;
  // Notes how many reports had been sent when the callback ran; a single 0 proves that it ran once
  // and before the request.
  guides().nextGuide("guide2", [&] { sentWhenCalled.push_back(sentTo(kOver).size()); });
  EXPECT_EQ(sentWhenCalled, std::vector<size_t>{0});
  EXPECT_TRUE(guides().isGuide("guide2", 2));
  EXPECT_EQ(rt::JSON::stringify(guides().guides()),
            R"([{"guideName":"guide2","step":2},{"guideName":"guide2","step":1}])");
  ASSERT_TRUE(answer(kOver, R"({"errcode": 500})"));
  EXPECT_TRUE(logged("引导提交失败,guideName:guide2"));
  EXPECT_TRUE(guides().isGuide("guide2", 2));  // not rolled back
}

TEST_F(GuideProgressTest, EveryLocalStepRecomputesTheFlags) {
  load(R"({"guides": []})");
  EXPECT_FALSE(ButtonService::inst()->shopUnlocked());
  guides().updateGuide2(GuideList::GUIDE_SHOP);
  EXPECT_TRUE(ButtonService::inst()->shopUnlocked());
  // This way of raising a step stays local, so the server is told nothing.
  EXPECT_TRUE(sentTo(kOver).empty());
}

// A missing errmsg and a null one both fall back to the default text.
TEST_F(GuideProgressTest, AFailedLoadKeepsTheListShowsTheMessageAndLeavesTheOverlayUp) {
  struct Case {
    const char* reply;
    const char* text;
  } cases[] = {
      {R"({"errcode": 3, "errmsg": "维护中"})", "维护中"},
      {R"({"errcode": 203})", "未知错误"},
      {R"({"errcode": 3, "errmsg": null})", "未知错误"},
  };
  load(R"({"guides": [{"guideName": "guide0", "step": 1}]})");
  for (const auto& c : cases) {
    // Takes down the overlay left by the load before, so that finding it up afterwards is due to
    // this request.
    CEngine::exitModule("CModuleNetworkLoading");
    bool called = false;
    guides().getUserGuideInfo([&] { called = true; });
    ASSERT_TRUE(answer(kLoad, c.reply));
    EXPECT_FALSE(called) << c.reply;
    EXPECT_TRUE(entered("CModuleNetworkLoading")) << c.reply;
    EXPECT_EQ(boxText(), c.text) << c.reply;
    EXPECT_TRUE(guides().isGuide("guide0", 1)) << c.reply;
    // Closes the box so that it does not remain on the layer for the next case.
    confirmBox();
  }
}

TEST_F(GuideProgressTest, ACallerThatTakesTheFailureOverGetsTheOverlayDownAndTheConfirmation) {
  int failed = 0;
  guides().getUserGuideInfo(nullptr, [&] { ++failed; });
  ASSERT_TRUE(answer(kLoad, R"({"errcode": 1, "errmsg": "busy"})"));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  // The box is still open here: the failure callback waits for the player's confirmation and does
  // not run with the reply.
  EXPECT_EQ(failed, 0);
  confirmBox();
  EXPECT_EQ(failed, 1);
}

}  // namespace
