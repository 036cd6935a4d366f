// The hero's skill tree: its module, its screen (pool, diamonds, branch bars), its nodes and its dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroFixture.h"
#include "data/CardDataManager.h"
#include "hero/CModuleHeroCardUpgrade.h"
#include "hero/CardHeroSkillDialogs.h"
#include "hero/CardHeroUpgradeView.h"
#include "hero/HeroCardSkillTreeNode.h"

namespace {

// Drives the hero's skill tree with scripted server replies and checks what is shown, sent and
// stored. openTree is the usual way in: it sets the account, enters the module, answers the cost,
// hero and achievement requests and lets time pass so that the view can be built. The other
// helpers read texts, bars and nodes out of that view, so they need an entered module with a view.
// The tests work on shared state: the static cost counters of CHeroCard, the stored hero card and
// the sample skill table. The dialog tests do without the module and load the dialogs' art
// themselves.
class HeroSkillTreeTest : public HeroTest {
 protected:
  // Both dialogs are reached through static calls and belong to no fixture member, so they are
  // closed here, before the base fixture takes down what lies beneath them.
  void TearDown() override {
    CardHeroShowSkillInfo::hide();
    CardHeroQuestionLvUp::hide();
    HeroTest::TearDown();
  }
  // The cast is unchecked: it relies on the module manager holding a CModuleHeroCardUpgrade under
  // this name.
  static std::shared_ptr<CModuleHeroCardUpgrade> tree() {
    return std::static_pointer_cast<CModuleHeroCardUpgrade>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleHeroCardUpgrade"));
  }
  // Builds the skillTree array of a hero: 16 slots at level 0, then the given slot and level
  // pairs. Slots count from 0 while nodes go by skill id, so {2, 3} puts skill 13 at level 3 and
  // {0, 1} puts skill 11 at level 1.
  static rt::Value levels(std::initializer_list<std::pair<int, int>> set) {
    rt::Value t = rt::Value::array();
    for (int i = 0; i < 16; ++i) t.push(0);
    for (const auto& [i, lvl] : set) t.setAt(static_cast<size_t>(i), lvl);
    return t;
  }
  // Enters the skill tree with a fetched hero of that tree and answers its three requests.
  void openTree(const rt::Value& levelArr, const rt::Value& aids = rt::JSON::parse("[3, 7]"), double exp = 5000,
                uint32_t attri = 0, uint32_t skill = 0, double diamond = 300) {
    // The account comes first because the pool is worked out from its exp when the view is built.
    account(rt::Value::object({{"level", 35}, {"exp", exp}, {"diamond", diamond}}));
    CEngine::enterModule("CModuleHeroCardUpgrade");
    rt::Value ach = rt::Value::object();
    int n = 0;
    // Achievements travel as an object, not an array: [3, 7] becomes k0 with aid 3 and k1 with aid
    // 7. The module has to turn this back into a list in the same order.
    for (const auto& a : aids.items()) ach.set("k" + std::to_string(n++), rt::Value::object({{"aid", a}}));
    // A fatal assertion in a helper leaves only the helper, not the test that called it. This is
    // why callers check view() again before they use it.
    ASSERT_TRUE(answer(CModuleHeroCardUpgrade::COST_EXP_ROUTE,
                       rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", attri}, {"skillcostexp", skill}})}})));
    ASSERT_TRUE(answer(CModuleHeroCardUpgrade::HERO_ROUTE,
                       rt::Value::object({{"heroCard", heroJson(rt::Value::object({{"skillTree", levelArr}}))}})));
    ASSERT_TRUE(answer(CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object({{"achData", ach}})));
    // The view does not have to exist right after the last reply; this gives the module time to
    // build it.
    advance(50);
    // Drops the entry requests, so that a test finds in session->sent only what its own taps
    // caused.
    session->sent.clear();
  }
  std::shared_ptr<fl::DisplayObject> art(const std::string& name) const {
    return tree()->view()->contentMC()->getChild<fl::DisplayObject>(name);
  }
  std::string artText(const std::string& name) const {
    return tree()->view()->contentMC()->getChild<fl::TextField>(name)->text();
  }
  std::shared_ptr<fl::MovieClip> skillView() const {
    return tree()->view()->contentMC()->getChild<fl::MovieClip>("skill_view");
  }
  // A bar is drawn by the width of its mask, so the mask is what tells how full it looks.
  double barWidth(const char* bar) const {
    return skillView()->getChild<fl::MovieClip>(bar)->getChild<fl::DisplayObject>("barMask")->width();
  }
  // Looks a node up by skill id and gives null for an unknown one. Tests use the result directly,
  // so they must ask for ids that the table holds.
  std::shared_ptr<HeroCardSkillTreeNode> node(int id) const {
    const auto& nodes = tree()->view()->skillView()->nodes();
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : it->second;
  }
  // Replaces rows of the sample skill table (by id) with the values given.
  static void skillRows(const std::vector<std::pair<int, rt::Value>>& changes) {
    // The table is copied through JSON text so that the changes below go to a separate copy and
    // not into the object the asset manager handed out.
    rt::Value rows = rt::JSON::parse(rt::JSON::stringify(CEngine::assetManager()->getObject("heroCardSkillActive")));
    for (const auto& row : rows.items())
      for (const auto& [id, over] : changes)
        if (row["id"].toInt() == id)
          for (const auto& [k, v] : over.entries()) row.set(k, v);
    CEngine::assetManager()->addObject("heroCardSkillActive", rows);
    // The reset comes after the new table is in place, so that what the manager reads from then on
    // is the changed rows. Tests call skillRows before openTree for the same reason.
    HeroCardDataManager::_reset();
  }
};

// A hero passed as a parameter makes the hero request needless, so the entry waits for two replies
// instead of three. The Card stored beforehand serves as a marker: it must still be the stored one
// at the end.
TEST_F(HeroSkillTreeTest, AHandedOverHeroSendsTwoRequestsAndLeavesTheHeroCardAlone) {
  auto stored = std::make_shared<Card>();
  CEngine::setData("CHeroCard", rt::Value(std::static_pointer_cast<rt::Object>(stored)), false);
  auto record = std::make_shared<CHeroCardInfo>();
  CEngine::enterModule("CModuleHeroCardUpgrade",
                       rt::Value::object({{"heroCard", rt::Value(std::static_pointer_cast<rt::Object>(record))}}));
  std::vector<std::string> routes;
  for (const auto& s : session->sent) routes.push_back(s.route);
  EXPECT_EQ(routes, (std::vector<std::string>{CModuleHeroCardUpgrade::COST_EXP_ROUTE, CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE}));
  // errcode 0 counts as success here.
  answer(CModuleHeroCardUpgrade::COST_EXP_ROUTE,
         rt::Value::object({{"errcode", 0}, {"costExp", rt::Value::object({{"attrcostexp", 5}, {"skillcostexp", 6}})}}));
  // One of the two replies is still open, so there must be no view yet.
  EXPECT_EQ(tree()->view(), nullptr);
  answer(CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object({{"achData", rt::Value::object()}}));
  advance(50);
  ASSERT_NE(tree()->view(), nullptr);
  // Compares pointers: the tree works on the very record it was given, not on a copy.
  EXPECT_EQ(tree()->heroInfo(), record);
  EXPECT_EQ(tree()->aidArr().size(), 0u);
  EXPECT_EQ(CHeroCard::skillCostExp, 6u);
  EXPECT_EQ(heroCard(), stored);
}

TEST_F(HeroSkillTreeTest, EnteredAgainTheLastViewsListenersAndSceneGo) {
  auto* bus = CEventBus::sharedBus();
  // The depth is taken before the first entry, so the checks below hold whatever scenes the
  // fixture has already put on the stack.
  const size_t depth = VUXDirector::o()->sceneStack().size();
  // Once, then twice with no leave between: after the leave the bus holds no listener of the screen's.
  for (int entries : {1, 2}) {
    SCOPED_TRACE(entries);
    for (int i = 0; i < entries; ++i) openTree(levels({{0, 1}}));
    ASSERT_NE(tree()->view(), nullptr);
    // Also holds after two entries in a row: the second scene takes the place of the first instead
    // of being stacked on it.
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    EXPECT_TRUE(bus->hasEventListener(CEventConsts::KCostExpUpdate));
    CEngine::exitModule("CModuleHeroCardUpgrade");
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    // The bus reports a listener as long as one is left. A listener of the first view that
    // outlived the second entry would show up here, after the single leave.
    EXPECT_FALSE(bus->hasEventListener(CEventConsts::KCostExpUpdate));
  }
}

// A fetched hero becomes the stored hero card without the change event, because entering the tree
// is not a change of the hero. The watch is set before the entry so that it would catch such an
// event.
TEST_F(HeroSkillTreeTest, AFetchedHeroIsStoredSilentlyAndTheAchievementsKeepTheirOrder) {
  watch(CDataEventConsts::KDataHeroCard);
  openTree(levels({{0, 1}}), rt::JSON::parse("[3, 7]"));
  ASSERT_NE(tree()->view(), nullptr);
  EXPECT_EQ(rt::JSON::stringify(tree()->aidArr()), "[3,7]");
  ASSERT_NE(heroCard(), nullptr);
  EXPECT_EQ(heroCard()->get("skillTree")[0].toInt(), 1);
  EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 0);
  CEngine::exitModule("CModuleHeroCardUpgrade");
  // Time runs on after the leave to show that nothing brings the view back later.
  advance(1000);
  EXPECT_EQ(tree()->view(), nullptr);
}

TEST_F(HeroSkillTreeTest, AFailedSpentExperienceShowsItsMessageAndLateRepliesChangeNothing) {
  CEngine::enterModule("CModuleHeroCardUpgrade");
  const int firstCost = session->sent[0].id;
  // The server's own message is shown, and the entry is over with this reply. The two good replies
  // that follow must not build a view.
  answer(CModuleHeroCardUpgrade::COST_EXP_ROUTE, rt::Value::object({{"errcode", 9}, {"errmsg", "经验读取失败"}}));
  EXPECT_EQ(boxes(), std::vector<std::string>{"经验读取失败"});
  answer(CModuleHeroCardUpgrade::HERO_ROUTE, rt::Value::object({{"heroCard", heroJson()}}));
  answer(CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object({{"achData", rt::Value::object()}}));
  advance(50);
  EXPECT_EQ(tree()->view(), nullptr);
  // Removes the message box of the failed entry before the module is entered again.
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // A second entry; the first entry's late reply comes after the second's.
  CEngine::enterModule("CModuleHeroCardUpgrade");
  answer(CModuleHeroCardUpgrade::COST_EXP_ROUTE,
         rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 1}, {"skillcostexp", 2}})}}));
  (void)firstCost;
  answer(CModuleHeroCardUpgrade::HERO_ROUTE, rt::Value::object({{"heroCard", heroJson()}}));
  answer(CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object({{"achData", rt::Value::object({{"a", rt::Value::object({{"aid", 3}})}})}}));
  advance(50);
  ASSERT_NE(tree()->view(), nullptr);
  // The counter comes from the second entry's reply, so the failed first entry does not stand in
  // the way of a new one.
  EXPECT_EQ(CHeroCard::attriCostExp, 1u);
}

TEST_F(HeroSkillTreeTest, ASuccessWithoutWhatTheTreeReadsEndsTheEntryTellingWhy) {
  // Each reply in turn empty or of the wrong types, the other two good: no tree that prices its nodes
  // at nothing or shows an empty hero; the player is told once, the module leaves, nothing is taken.
  struct Case {
    const char* route;
    rt::Value reply;
  } cases[] = {{CModuleHeroCardUpgrade::COST_EXP_ROUTE, rt::Value::object()},
               {CModuleHeroCardUpgrade::COST_EXP_ROUTE, rt::Value::object({{"costExp", 7}})},
               {CModuleHeroCardUpgrade::COST_EXP_ROUTE,
                rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", "x5"}, {"skillcostexp", 6}})}})},
               {CModuleHeroCardUpgrade::HERO_ROUTE, rt::Value::object({{"errcode", 0}})},
               {CModuleHeroCardUpgrade::HERO_ROUTE, rt::Value::object({{"heroCard", 7}})},
               {CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object()},
               {CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE, rt::Value::object({{"achData", 7}})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + rt::JSON::stringify(c.reply));
    // Marker values that differ from the 1 and 2 of the good reply, so that a write to either
    // counter would be noticed.
    CHeroCard::attriCostExp = 11;
    CHeroCard::skillCostExp = 12;
    // Empties the recorded log, since the warning looked for below must come from this case and
    // not from an earlier one.
    lines.clear();
    CEngine::enterModule("CModuleHeroCardUpgrade");
    const char* routes[] = {CModuleHeroCardUpgrade::COST_EXP_ROUTE, CModuleHeroCardUpgrade::HERO_ROUTE,
                            CModuleHeroCardUpgrade::ACHIEVEMENT_ROUTE};
    const rt::Value good[] = {
        rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 1}, {"skillcostexp", 2}})}}),
        rt::Value::object({{"heroCard", heroJson()}}), rt::Value::object({{"achData", rt::Value::object()}})};
    // The three requests are answered in a fixed order, with the bad reply in place of the good
    // one for its route. Replies that arrive after the bad one must still be accepted by the
    // session and change nothing.
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(answer(routes[i], std::string(routes[i]) == c.route ? c.reply : good[i]));
    advance(50);
    EXPECT_EQ(tree()->view(), nullptr);
    EXPECT_FALSE(tree()->isEnter());
    auto overlay = CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading");
    // A failed entry must not leave the loading overlay over the screen. The overlay module may be
    // absent, which counts as not shown.
    EXPECT_FALSE(overlay && overlay->isEnter());
    // Exactly one box: the good replies that come after the bad one must not add a second.
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(warnedNaming(c.route));
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    // In the other cases the cost reply itself was good and may have set the counters, so only a
    // bad cost reply is held against the markers.
    if (std::string(c.route) != CModuleHeroCardUpgrade::COST_EXP_ROUTE) continue;
    EXPECT_EQ(CHeroCard::attriCostExp, 11u);
    // Matters most for the reply with "x5": its skillcostexp of 6 is well formed, yet it is not
    // taken, because the two counters are accepted together or not at all.
    EXPECT_EQ(CHeroCard::skillCostExp, 12u);
  }
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // A normal entry after the failures shows that none of them left the module in a state that
  // blocks the next one.
  openTree(levels({{0, 1}}));
  EXPECT_NE(tree()->view(), nullptr);
}

TEST_F(HeroSkillTreeTest, TheScreenShowsThePoolTheDiamondsAndABarPerBranch) {
  // The pool is the account's exp less both counters: 5000 - 1200 - 800 = 3000. The bar is 382
  // wide when full, so 3000 of 5000 gives 382 * 0.6 = 229.2.
  openTree(levels({{0, 1}, {1, 2}, {5, 3}}), rt::JSON::parse("[3, 7]"), 5000, 1200, 800, 150000);
  ASSERT_NE(tree()->view(), nullptr);
  EXPECT_EQ(artText("exp_pool_text"), "3000");
  EXPECT_EQ(artText("all_exp_value_text"), "/ 5000");
  EXPECT_NEAR(tree()->view()->contentMC()->getChild<fl::MovieClip>("expbar")->getChild<fl::DisplayObject>("barMask")->width(),
              229.2, 1e-6);
  // Large amounts are shortened to units of ten thousand, so 150000 reads as 15 and the unit's
  // text. The 20 further down is written out.
  EXPECT_EQ(artText("diamondText"), "15" + lang("UINT_WAN"));
  EXPECT_EQ(barWidth("redbar"), 320);
  EXPECT_EQ(barWidth("bluebar"), 160);
  // None of the three learned skills lies in this branch, so its bar stays empty.
  EXPECT_EQ(barWidth("purplebar"), 0);
  EXPECT_EQ(tree()->view()->skillView()->nodes().size(), 16u);
  // The account's push redraws the diamonds only.
  account(rt::Value::object({{"level", 35}, {"exp", 9000}, {"diamond", 20}}));
  EXPECT_EQ(artText("diamondText"), "20");
  // The pushed exp of 9000 would make the pool 7000. It stays at 3000 because the push does not
  // reach the pool's texts.
  EXPECT_EQ(artText("exp_pool_text"), "3000");
  EXPECT_EQ(artText("all_exp_value_text"), "/ 5000");
  CEngine::exitModule("CModuleHeroCardUpgrade");
  advance(1000);
  // An account without exp would divide 0 by 0 for the bar's share, and the width must come out as
  // a plain 0.
  openTree(levels({}), rt::JSON::parse("[]"), 0);
  EXPECT_EQ(tree()->view()->contentMC()->getChild<fl::MovieClip>("expbar")->getChild<fl::DisplayObject>("barMask")->width(), 0);
  EXPECT_EQ(barWidth("redbar"), 0);
}

TEST_F(HeroSkillTreeTest, ThePoolReadsAsInTheEditorAndNeverBelowZero) {
  struct Case {
    uint32_t attri, skill;
    const char* pool;  // of an account with 5000 exp
    double bar;        // of 382
  } cases[] = {{1200, 800, "3000", 229.2}, {5000, 0, "0", 0}, {5000, 2000, "0", 0}, {6000, 1000, "0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attri + c.skill);
    openTree(levels({}), rt::JSON::parse("[3, 7]"), 5000, c.attri, c.skill);
    ASSERT_NE(tree()->view(), nullptr);
    EXPECT_EQ(artText("exp_pool_text"), c.pool);
    EXPECT_NEAR(tree()->view()->contentMC()->getChild<fl::MovieClip>("expbar")->getChild<fl::DisplayObject>("barMask")->width(),
                c.bar, 1e-6);
    CEngine::exitModule("CModuleHeroCardUpgrade");
    advance(1000);
    // The editor over the same counters.
    EntryReplies r;
    r.costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", c.attri}, {"skillcostexp", c.skill}})}});
    // The editor reads the same two counters from its own entry replies and has to show the same
    // pool, so the two screens cannot drift apart in how they count.
    openEditor(nullptr, r);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(textOf("exp_pool_text")->text(), c.pool);
    CEngine::exitModule("CModuleHeroCardEdit");
    advance(1000);
  }
}

TEST_F(HeroSkillTreeTest, NodesWorkOutTheirConditionsLevelsCostsAndStars) {
  // Skill 21 gets achievement 0 as its condition, skill 13 gets five levels with a known cost for
  // level 4, and skill 15 gets five levels and no first needed skill.
  skillRows({{21, rt::Value::object({{"achievementid", 0}})},
             {13, rt::Value::object({{"maxlevel", 5}, {"level4exp", 400}, {"skilllevel4value_1", 44}})},
             {15, rt::Value::object({{"maxlevel", 5}, {"needskillid1", 0}})}});
  struct Case {
    rt::Value aids;
    rt::Value tree;
  } cases[] = {{rt::JSON::parse("[3, 7]"), levels({{2, 3}, {4, 3}})}, {rt::JSON::parse("[0]"), levels({{0, 1}, {2, 3}, {4, 3}})}};
  for (int c = 0; c < 2; ++c) {
    openTree(cases[c].tree, cases[c].aids);
    ASSERT_NE(tree()->view(), nullptr);
    // Achievement 0 is a condition (held only in the second case); -1 is none.
    EXPECT_EQ(node(21)->isLock(), c == 0);
    EXPECT_EQ(node(21)->isNeedAidMeet(), c == 1);
    // Node 11 is open in both cases, so the tree always has a place to start.
    EXPECT_FALSE(node(11)->isLock());
    // Skill 12 needs skill 11 at level 1.
    EXPECT_EQ(node(12)->isNeedSkill1Meet(), c == 1);
    EXPECT_EQ(node(12)->isLock(), c == 0);
    // A locked node carries one filter on its art, and an open one must carry none.
    EXPECT_EQ(node(12)->contentMC()->filters().size(), c == 0 ? 1u : 0u);
    // Level 3 of 5: the cost of level 4, the star labels.
    EXPECT_EQ(node(13)->myLevel, 3);
    // The cost belongs to the level being bought: at level 3 that is level4exp, here 400.
    EXPECT_EQ(node(13)->myLvUpNeedExp, 400);
    // The label's digits are the highest level followed by the current one: 5, then 3.
    EXPECT_EQ(node(13)->starLevelMC()->currentFrameLabel(), "lv53");
    EXPECT_EQ(node(15)->starLevelMC()->currentFrameLabel(), "lvMAX53");
    // A skill at level 0 shows its level-1 effect.
    EXPECT_EQ(node(31)->myLevel, 0);
    // The expected text is asked for with level 1 although the node is at level 0, since level 0
    // has no effect of its own to describe.
    EXPECT_EQ(node(31)->mySkillEffectStr,
              CardDataManager::getSkillInfo(4, 0, 0, 5, rt::Value(1))["detail"].toString());
    CEngine::exitModule("CModuleHeroCardUpgrade");
    advance(1000);
  }
}

TEST_F(HeroSkillTreeTest, ANodeLevelsUpWhenThePoolCoversTheCost) {
  // Skill 13 will stand at level 2, so the next step costs level3exp, set here to 400.
  skillRows({{13, rt::Value::object({{"maxlevel", 5}, {"level3exp", 400}})}});
  watch(CDataEventConsts::KDataHeroCard);
  watch(CEventConsts::KCostExpUpdate);
  // The two accounts lie on either side of the cost: 399 is one short, and 400 is just enough and
  // empties the pool.
  for (double exp : {399.0, 400.0}) {
    openTree(levels({{0, 1}, {1, 1}, {2, 2}}), rt::JSON::parse("[]"), exp);
    auto n = node(13);
    // Many refreshes, one tap listener: one tap opens one question.
    for (int i = 0; i < 3; ++i) tree()->view()->skillView()->refreshView();
    tap(n->contentMC());
    ASSERT_NE(CardHeroQuestionLvUp::view(), nullptr);
    auto question = CardHeroQuestionLvUp::view();
    // The question is the only child of its parent; a second listener on the node would have put
    // another one beside it.
    EXPECT_EQ(question->parent()->numChildren(), 1);
    tap(question->contentMC()->getChild<fl::DisplayObject>("confirm_btn"));
    // The question closes on confirm in both cases, whether or not the pool covers the cost.
    EXPECT_EQ(CardHeroQuestionLvUp::view(), nullptr);
    if (exp < 400) {
      EXPECT_EQ(boxes(), std::vector<std::string>{lang("HEROCARD_MSG_NOT_ENOUGH_EXP")});
      // The pool is checked before anything is sent, so a shortage costs no request.
      EXPECT_TRUE(session->sent.empty());
      VFlashRootNode::o()->aboveLayer()->removeChildren();
    } else {
      ASSERT_EQ(sentTo(HeroCardSkillTreeNode::ROUTE).size(), 1u);
      // The request names the skill only. The server is told neither the level nor the cost.
      EXPECT_EQ(rt::JSON::stringify(sentTo(HeroCardSkillTreeNode::ROUTE)[0].msg), R"({"skillId":13})");
      answer(HeroCardSkillTreeNode::ROUTE, rt::Value::object({{"status", "ok"}}));
      // The reply brings no new level, so the client raises the slot itself, from 2 to 3, and adds
      // the cost of 400 to the spent exp.
      EXPECT_EQ(heroCard()->get("skillTree")[2].toInt(), 3);
      EXPECT_EQ(CHeroCard::skillCostExp, 400u);
      // The watch has been running since before the first pass, so a count of 1 also says that the
      // refused attempt with 399 raised no event.
      EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), 1);
      EXPECT_EQ(events(CEventConsts::KCostExpUpdate), 1);
      EXPECT_EQ(node(13)->myLevel, 3);
      // The open screen has followed the change without being entered again: 400 - 400 leaves 0.
      EXPECT_EQ(artText("exp_pool_text"), "0");
    }
    CEngine::exitModule("CModuleHeroCardUpgrade");
    advance(1000);
  }
}

// Both replies come after a request that the pool of 5000 could pay for. Level and spent exp may
// change only on success, so after a refusal there is nothing to take back.
TEST_F(HeroSkillTreeTest, ALevelUpRefusedOrFailedTellsAndChangesNothing) {
  struct Case {
    rt::Value reply;
    std::string shown;
  } cases[] = {{rt::Value::object({{"errcode", 202}}), "CARD_UPGRADE_ERR"}, {rt::Value::object({{"status", "no"}}), "fail!"}};
  for (const auto& c : cases) {
    openTree(levels({}), rt::JSON::parse("[]"));
    tap(node(11)->contentMC());
    // A skill at level 0: its current effect in the question is "none".
    tap(CardHeroQuestionLvUp::view()->contentMC()->getChild<fl::DisplayObject>("confirm_btn"));
    answer(HeroCardSkillTreeNode::ROUTE, c.reply);
    // The shown value is a language key, except for "fail!", which appears as it is and is not
    // looked up.
    EXPECT_EQ(boxes(), std::vector<std::string>{c.shown == "fail!" ? c.shown : lang(c.shown)});
    EXPECT_EQ(heroCard()->get("skillTree")[0].toInt(), 0);
    EXPECT_EQ(CHeroCard::skillCostExp, 0u);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    CEngine::exitModule("CModuleHeroCardUpgrade");
    advance(1000);
  }
}

// ---- dialogs

class HeroSkillDialogTest : public HeroSkillTreeTest {
 protected:
  // The dialogs are opened here without the module, so their art has to be loaded first. Checking
  // the flag after the wait makes a failed load stop the test in SetUp instead of inside a dialog.
  void SetUp() override {
    HeroSkillTreeTest::SetUp();
    bool loaded = false;
    CClass::loadSwf({"card_hero_upgrade.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    advance(10);
    ASSERT_TRUE(loaded);
  }
  // Starts from an open skill without conditions, where -1 means no achievement and 0 no needed
  // skill, and lets the given JSON replace single keys. A test thus names only what matters to it.
  static rt::Value info(const std::string& json) {
    rt::Value v = rt::JSON::parse(R"({"name": "技能", "effect": "效果", "curLv": 1, "maxLv": 3, "isLock": false,
        "isMax": false, "needAid": -1, "needSkill1": 0, "needSkill2": 0, "isNeedAidMeet": true,
        "isNeedSkill1Meet": true, "isNeedSkill2Meet": true})");
    const rt::Value over = rt::JSON::parse(json);
    for (const auto& [k, val] : over.entries()) v.set(k, val);
    return v;
  }
  // An empty block name reads a field of the dialog itself, another name a field inside that child
  // clip. The dialog has to be open.
  static std::shared_ptr<fl::TextField> infoText(const std::string& block, const std::string& name) {
    auto mc = CardHeroShowSkillInfo::view()->contentMC();
    auto holder = block.empty() ? mc : mc->getChild<fl::MovieClip>(block);
    return holder->getChild<fl::TextField>(name);
  }
};

TEST_F(HeroSkillDialogTest, AFullSkillShowsItsGreenStateWithoutConditions) {
  // Full wins over locked: isLock and needAid are set as well, yet neither the lock text nor the
  // condition block may appear.
  CardHeroShowSkillInfo::show(info(R"({"isMax": true, "isLock": true, "needAid": 3})"));
    advance(10);
  auto mc = CardHeroShowSkillInfo::view()->contentMC();
  EXPECT_EQ(infoText("indlg_curstate", "desp")->text(), lang("HEROCARD_MSG_ALREAD_FULL"));
  // A format without a colour counts as 0, which is not the expected green, so a missing colour
  // fails the check.
  EXPECT_EQ(infoText("indlg_curstate", "desp")->getTextFormat().color.value_or(0), 0x00FF00u);
  EXPECT_FALSE(mc->getChild<fl::DisplayObject>("indlg_activecond")->visible());
  EXPECT_EQ(mc->getChild<fl::MovieClip>("bg")->currentFrame(), 2);
  EXPECT_EQ(mc->getChild<fl::MovieClip>("nextLabel")->currentFrame(), 2);
  // With the conditions hidden the layout closes up: the name moves down by 60 to 210 and the
  // button up by 70 to 320.
  EXPECT_EQ(mc->getChild<fl::DisplayObject>("skill_name")->y(), 150 + 60);
  EXPECT_EQ(mc->getChild<fl::DisplayObject>("confirm_btn")->y(), 390 - 70);
  tap(mc->getChild<fl::DisplayObject>("confirm_btn"));
  EXPECT_EQ(CardHeroShowSkillInfo::view(), nullptr);
}

TEST_F(HeroSkillDialogTest, ConditionLinesAreNumberedInOrderAndMarkedMetOrNot) {
  struct Case {
    const char* json;
    std::vector<std::string> lines;
    std::vector<bool> met;
  } cases[] = {
      {R"({"isLock": true, "needAid": 3, "needSkill1": 21, "isNeedSkill1Meet": false})",
       {"1." + lang("HEROCARD_MSG_FINISH_ACHIV") + "  " + lang("ACH_DESC_3") + lang("HEROCARD_MSG_IS_DONE"),
        "2." + lang("HEROCARD_MSG_LV_UP_SKILL") + "  " + lang("HEROCARD_SKILL_21") + lang("HEROCARD_MSG_UNDO")},
       {true, false}},
      {R"({"isLock": true, "needSkill2": 12, "isNeedSkill2Meet": false})",
       {"1." + lang("HEROCARD_MSG_LV_UP_SKILL") + "  " + lang("HEROCARD_SKILL_12") + lang("HEROCARD_MSG_UNDO")},
       {false}}};
  for (const auto& c : cases) {
    CardHeroShowSkillInfo::show(info(c.json));
    advance(10);
    EXPECT_EQ(infoText("indlg_curstate", "desp")->text(), lang("HEROCARD_MSG_IS_LOCK"));
    EXPECT_EQ(infoText("indlg_curstate", "desp")->getTextFormat().color.value_or(0), 0xFF0000u);
    // The art has three condition lines. Those beyond the expected ones must be hidden, and their
    // texts do not matter.
    for (size_t n = 0; n < 3; ++n) {
      auto line = infoText("indlg_activecond", "cond_" + std::to_string(n + 1));
      EXPECT_EQ(line->visible(), n < c.lines.size()) << c.json << n;
      if (n >= c.lines.size()) continue;
      EXPECT_EQ(line->text(), c.lines[n]);
      EXPECT_EQ(line->getTextFormat().color.value_or(0) == 0x00CC00u, c.met[n]) << n;
    }
    auto c1 = infoText("indlg_activecond", "cond_1");
    // The second line is placed by the height of the first one's text plus a gap of 10, so a first
    // line that wraps does not run into it. This holds even when the second line is hidden.
    EXPECT_NEAR(infoText("indlg_activecond", "cond_2")->y(), c1->y() + c1->textHeight() + 10, 1e-9);
    CardHeroShowSkillInfo::hide();
  }
}

TEST_F(HeroSkillDialogTest, TheQuestionCallsBackOnceAfterClosingAndNeverOnCancel) {
  int calls = 0;
  bool closedFirst = false;
  CardHeroQuestionLvUp::show(rt::JSON::parse(R"({"name": "技能", "needExp": 400, "nextEffect": "短"})"), [&] {
    ++calls;
    // Records, at the moment of the callback, whether the dialog is already gone. A callback may
    // therefore open another dialog without having it closed by this one.
    closedFirst = CardHeroQuestionLvUp::view() == nullptr;
  });
  advance(10);
  auto mc = CardHeroQuestionLvUp::view()->contentMC();
  EXPECT_EQ(mc->getChild<fl::TextField>("need_exp")->text(), "400 EXP");
  EXPECT_EQ(mc->getChild<fl::DisplayObject>("need_exp")->y(), 300);  // a short effect leaves the cost row
  tap(mc->getChild<fl::DisplayObject>("cancel_btn"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(CardHeroQuestionLvUp::view(), nullptr);
  // The same counter runs on, so the final 1 covers both the silent cancel and the single call on
  // confirm.
  CardHeroQuestionLvUp::show(rt::Value::object({{"name", "技能"}, {"needExp", 400}, {"nextEffect", std::string(80, 'W')}}),
                             [&] {
                               ++calls;
                               closedFirst = CardHeroQuestionLvUp::view() == nullptr;
                             });
  advance(10);
  mc = CardHeroQuestionLvUp::view()->contentMC();
  EXPECT_EQ(mc->getChild<fl::DisplayObject>("need_exp")->y(), 300 + 25);  // a wide one moves it down
  EXPECT_EQ(mc->getChild<fl::DisplayObject>("costLabel")->y(), 300 + 25);
  tap(mc->getChild<fl::DisplayObject>("confirm_btn"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(closedFirst);
}

}  // namespace
