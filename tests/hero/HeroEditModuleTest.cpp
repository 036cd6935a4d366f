// The hero editor module: its five entry tasks, its failures, the free-reset count and the kept callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeroFixture.h"

namespace {

// Runs the three server replies through all their orders while the art is held back to the end, so
// no reply may rely on another having landed before it.
TEST_F(HeroTest, TheFiveEntryTasksMayEndInAnyOrderAndTheScreenFollowsTheLast) {
  const std::vector<std::string> routes = {CModuleHeroCardEdit::FREE_RESET_ROUTE, CModuleHeroCardEdit::COST_EXP_ROUTE,
                                           CModuleHeroCardEdit::HERO_ROUTE};
  // next_permutation visits all six orders only when it starts from the sorted one.
  std::vector<int> order = {0, 1, 2};
  EntryReplies r;
  // Kept in the same order as the routes, so that one index picks a route and its own reply.
  const rt::Value replies[] = {r.freeReset, r.costExp, r.hero};
  do {
    // Set before the entry, so that an announcement made at any point of it would be counted.
    watch(CDataEventConsts::KDataHeroCard);
    CEngine::enterModule("CModuleHeroCardEdit");
    for (size_t i = 0; i < order.size(); ++i) {
      // Checked before each answer: the screen may not appear while a task is still open.
      EXPECT_EQ(editor()->view(), nullptr);
      ASSERT_TRUE(answer(routes[order[i]], replies[order[i]]));
    }
    advance(50);  // the art arrives last
    auto view = editor()->view();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->stage(), nullptr);
    // The counters are static members of CHeroCard, not fields of one hero, so they outlive the
    // screen and each entry has to set them.
    EXPECT_EQ(CHeroCard::attriCostExp, 1000u);
    EXPECT_EQ(CHeroCard::skillCostExp, 500u);
    EXPECT_EQ(editor()->freeResetTimes(), 2);
    EXPECT_EQ(view->freeResetTimes(), 2);
    EXPECT_EQ(view->heroCard(), editor()->heroCard());
    EXPECT_EQ(editor()->userData()->exp(), 5000);
    // The hero's battle card is stored without a word on the bus.
    ASSERT_NE(heroCard(), nullptr);
    EXPECT_EQ(heroCard()->get("cardid").toInt(), 1011);
    EXPECT_EQ(heroCard()->leadership(), 4);
    EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 0);
    // Leaving brings the base scene back on top, which the next order needs as its starting point.
    CEngine::exitModule("CModuleHeroCardEdit");
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  } while (std::next_permutation(order.begin(), order.end()));
}

// The presence of errcode decides, not its value: the first case fails with errcode 0 although a
// full hero comes along with it. Code 202 gives the connection text, and 500 with an errmsg shows
// the server's own words.
TEST_F(HeroTest, AnyErrcodeKeyOrClientFailureEndsTheEntryTellingWhy) {
  struct Case {
    int route;  // 0 free resets, 1 spent experience, 2 hero
    rt::Value reply;
    std::string told;  // the server's text, else the general failure text (the connection text for 201-203)
  } cases[] = {{2, rt::Value::object({{"errcode", 0}, {"heroCard", heroJson()}}),
                "未知错误"},
               {0, rt::Value::object({{"errcode", 202}}), "连接服务器失败，请检查网络后重试。"},
               {1, rt::Value::object({{"errcode", 500}, {"errmsg", "no"}}), "no"}};
  const char* routes[] = {CModuleHeroCardEdit::FREE_RESET_ROUTE, CModuleHeroCardEdit::COST_EXP_ROUTE,
                          CModuleHeroCardEdit::HERO_ROUTE};
  for (const auto& c : cases) {
    EntryReplies r;
    rt::Value replies[] = {r.freeReset, r.costExp, r.hero};
    // Only one reply is spoilt in each case; the other two are good, so the failure has a single
    // cause.
    replies[c.route] = c.reply;
    CEngine::enterModule("CModuleHeroCardEdit");
    for (int i = 0; i < 3; ++i) answer(routes[i], replies[i]);
    advance(1000);
    EXPECT_EQ(editor()->view(), nullptr) << c.route;
    // No dead end: the editor that shows nothing leaves, and the player is told.
    EXPECT_FALSE(editor()->isEnter());
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    // The whole list is compared, so a second box for the same failure would fail as well.
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    // Clears the boxes before the next case, whose list must hold only its own. Each removal moves
    // the rest down, so index 0 is taken until none is left.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren();) layer->removeChildAt(0);
    EXPECT_EQ(heroCard(), nullptr);
  }
}

// The three shapes are a missing record, a string and a null. None carries an errcode, so the
// module has to notice the unusable record itself.
TEST_F(HeroTest, AHeroReplyWithoutItsRecordLeavesWithTheGeneralFailureText) {
  for (const rt::Value& hero : {rt::Value::object(), rt::Value::object({{"heroCard", "abc"}}),
                                rt::Value::object({{"heroCard", nullptr}})}) {
    SCOPED_TRACE(rt::JSON::stringify(hero));
    EntryReplies r;
    r.hero = hero;
    // The 7 is a marker: a module that took over each reply as it came would still show it after
    // the failure.
    r.freeReset = rt::Value::object({{"status", 200}, {"leftTimes", 7}});
    CEngine::enterModule("CModuleHeroCardEdit");
    // The two good replies are answered first, so their values are already at hand when the hero
    // fails.
    ASSERT_TRUE(answer(CModuleHeroCardEdit::FREE_RESET_ROUTE, r.freeReset));
    ASSERT_TRUE(answer(CModuleHeroCardEdit::COST_EXP_ROUTE, r.costExp));
    ASSERT_TRUE(answer(CModuleHeroCardEdit::HERO_ROUTE, r.hero));
    advance(1000);
    // No editor of an empty hero; the home scene below stays; nothing of the replies is taken.
    EXPECT_EQ(editor()->view(), nullptr);
    EXPECT_FALSE(editor()->isEnter());
    EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_EQ(heroCard(), nullptr);
    EXPECT_EQ(editor()->freeResetTimes(), 0);
    EXPECT_EQ(CHeroCard::attriCostExp, 0u);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

TEST_F(HeroTest, LeavingAfterAFailedEntryPopsNoSceneOfAnotherScreen) {
  // The screen that entered the editor has a scene of its own above the base.
  auto caller = std::make_shared<VFlashLayerScene>();
  // The stack is now the base with the caller on top. One pop too many would uncover the base,
  // which the later checks would notice.
  VUXDirector::o()->pushScene(caller);
  EntryReplies r;
  r.hero = rt::Value::object({{"errcode", 203}});
  openEditor(nullptr, r);
  advance(1000);
  ASSERT_EQ(editor()->view(), nullptr);
  // The failed entry pushed no scene, so this exit has none of its own to pop.
  CEngine::exitModule("CModuleHeroCardEdit");
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(caller));
  // A complete entry after it still pops its own scene, once.
  openEditor();
  ASSERT_NE(editor()->view(), nullptr);
  // Shows that the complete entry did push a scene; without this the last check would also pass if
  // nothing had been pushed.
  EXPECT_NE(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(caller));
  CEngine::exitModule("CModuleHeroCardEdit");
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(caller));
}

// The rows build on each other and cannot be reordered. Status 200 takes leftTimes, so the count
// becomes 2; status 500 ignores the 7 and keeps that 2; status -1 sets it to 0 whatever leftTimes
// says.
TEST_F(HeroTest, TheFreeResetCountFollowsTheStatusAndCarriesOverBetweenEntries) {
  struct Case {
    rt::Value reply;
    int times;
  } cases[] = {{rt::Value::object({{"status", 500}}), 0},
               {rt::Value::object({{"status", 200}, {"leftTimes", 2}}), 2},
               {rt::Value::object({{"status", 500}, {"leftTimes", 7}}), 2},
               {rt::Value::object({{"status", -1}, {"leftTimes", 7}}), 0}};
  for (const auto& c : cases) {
    EntryReplies r;
    r.freeReset = c.reply;
    openEditor(nullptr, r);
    ASSERT_NE(editor()->view(), nullptr);
    EXPECT_EQ(editor()->freeResetTimes(), c.times) << rt::JSON::stringify(c.reply);
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

TEST_F(HeroTest, TheCallbackRunsAfterThePushAndAKeptOneRunsAgainOnAnEntryWithout) {
  int calls = 0;
  bool pushed = false;
  // The lambda refers to locals of this test and the module keeps it after the entry, so it may
  // run only while the test is still going.
  rt::Value callback = rt::Value::function([&](const rt::ValueList&) {
    ++calls;
    // Compared at the moment of the call: a scene other than the base on top means the push has
    // already happened.
    pushed = VUXDirector::o()->runningScene() != std::static_pointer_cast<IScene>(base);
    return rt::Value();
  });
  openEditor(rt::Value::array({callback}));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(pushed);
  CEngine::exitModule("CModuleHeroCardEdit");
  // Neither null nor an array of another shape drops the kept function.
  openEditor(nullptr);
  EXPECT_EQ(calls, 2);
  CEngine::exitModule("CModuleHeroCardEdit");
  // An array of two is not the expected shape of a single function, so the kept one runs, and runs
  // once: the count goes from 2 to 3, not to 4.
  openEditor(rt::Value::array({callback, callback}));
  EXPECT_EQ(calls, 3);
  CEngine::exitModule("CModuleHeroCardEdit");
  // A failed entry calls nothing.
  CEngine::enterModule("CModuleHeroCardEdit");
  // The callback from the earlier entries is still kept here, so an unchanged count shows that the
  // failure held it back.
  answer(CModuleHeroCardEdit::HERO_ROUTE, rt::Value::object({{"errcode", 203}}));
  advance(50);
  EXPECT_EQ(calls, 3);
}

TEST_F(HeroTest, DisposingTheScreenDestroysTheModuleWhichDropsItsReferences) {
  openEditor();
  // Held weakly, since a strong pointer in the test would itself keep the view alive and the last
  // check could not succeed.
  std::weak_ptr<CardHeroEditView> view = editor()->view();
  // Without this check an entry that never made a view would pass the expiry check below.
  ASSERT_FALSE(view.expired());
  CEngine::exitModule("CModuleHeroCardEdit");
  // Gives the exit time to finish before the references are looked at.
  advance(1000);
  EXPECT_EQ(editor()->view(), nullptr);
  EXPECT_EQ(editor()->userData(), nullptr);
  EXPECT_TRUE(view.expired());
}

}  // namespace
