// The editor's race and skill: the skill list and button, the race name, the race skill's purchase, and
// the choices sent through the selector with the server's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroFixture.h"
#include "assets/CImageUtils.h"
#include "data/CardDataManager.h"

namespace {

// Checks how the editor lists, buys and sets the hero's skill and race skill. SetUp swaps in a
// small skill table with predictable prices and values, and openWithTree() enters the editor with
// chosen node levels and nothing spent. Purchases go through taps and the question box, while
// choices are handed straight to the view's selection handler, as a selector item would be. Each
// test then answers the request and compares the shared card, the texts, the boxes and sometimes
// the bus events. State carries over between steps, so the order of cases matters where one editor
// serves them all.
class HeroRaceSkillTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    // Ids 10 to 24 and 9: in text order "10" .. "24", "9", so 9 is the race node at position 15. Skill 10
    // has no type and no values; skill 11 has values for four levels.
    rt::Value rows = rt::Value::array();
    for (int id = 9; id <= 24; ++id) {
      // The price is 100 times the id, so the race node, id 9, costs 900. Positions 0 to 14 of the
      // skill tree belong to ids 10 to 24, hence position 1 is skill 11.
      rt::Value row = rt::Value::object({{"id", id}, {"maxlevel", 4}, {"level1exp", 100 * id}, {"skillcond_1", 0},
                                         {"skillcond_2", 0}, {"achievementid", -1}, {"needskillid1", 0},
                                         {"needskillid2", 0}});
      if (id != 10) row.set("skilltype", 4);
      if (id != 10)
        for (int lvl = 1; lvl <= 4; ++lvl) {
          // Values follow the level: level 3 gives 30 and 3, level 2 gives 20 and 2.
          row.set("skilllevel" + std::to_string(lvl) + "value_1", 10 * lvl);
          row.set("skilllevel" + std::to_string(lvl) + "value_2", lvl);
        }
      rows.push(row);
    }
    CEngine::assetManager()->addObject("heroCardSkillActive", rows);
    // The manager is reset after the table is replaced, so that nothing it held from the old rows
    // is used.
    HeroCardDataManager::_reset();
  }
  // Builds the sixteen node levels, all 0 but the pairs given: {1, 3} puts the node at position 1,
  // skill 11, on level 3.
  static rt::Value tree(std::initializer_list<std::pair<int, int>> open) {
    rt::Value t = rt::Value::array();
    for (int i = 0; i < 16; ++i) t.push(0);
    for (const auto& [i, lvl] : open) t.setAt(static_cast<size_t>(i), lvl);
    return t;
  }
  void openWithTree(const rt::Value& t, const rt::Value& over = rt::Value::object(), double exp = 5000) {
    account(rt::Value::object({{"level", 35}, {"exp", exp}, {"diamond", 300}}));
    rt::Value o = over;
    o.set("skillTree", t);
    EntryReplies r;
    // Both spent counters start at 0, so the account's whole experience is available and the price
    // can be tested to the point.
    r.costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 0}, {"skillcostexp", 0}})}});
    r.hero = rt::Value::object({{"heroCard", heroJson(o)}});
    openEditor(nullptr, r);
    session->sent.clear();
  }
  static bool selectorEntered() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter();
  }
  // Finds a list entry by its value, the skill id; undefined means that the skill isn't listed.
  static rt::Value entryOf(const rt::Value& list, double value) {
    for (const auto& e : list.items())
      if (e["value"].toNumber() == value) return e;
    return rt::Value();
  }
};

// Only the race node is open here, and it doesn't count as a choosable skill. That leaves the
// entry with value 0, which is selected because the hero's "skilltype" is 0.
TEST_F(HeroRaceSkillTest, WithoutAnOpenSkillOnlyNoneIsListedAndTheButtonIsGreyAndDeaf) {
  openWithTree(tree({{15, 1}}));
  ASSERT_NE(view(), nullptr);
  ASSERT_EQ(view()->skillList().size(), 1u);
  EXPECT_EQ(view()->skillList()[0]["value"].toInt(), 0);
  EXPECT_TRUE(view()->skillList()[0]["isSelected"].truthy());
  EXPECT_EQ(part("skillNameBtn")->filters().size(), 1u);
  tap(part("skillNameBtn"));
  EXPECT_FALSE(selectorEntered());
}

TEST_F(HeroRaceSkillTest, OpenSkillsAreListedWithTheirLevelsValuesButNeverTheRaceNode) {
  // The hero's "skilltype" holds the id of the chosen skill, not its kind, so 11 marks the entry
  // of skill 11 as selected.
  openWithTree(tree({{0, 1}, {1, 3}, {2, 2}, {15, 1}}), rt::Value::object({{"skilltype", 11}}));
  ASSERT_NE(view(), nullptr);
  const rt::Value list = view()->skillList();
  ASSERT_EQ(list.size(), 4u);  // none, 10, 11, 12; 9 (position 15) is the race node
  EXPECT_TRUE(entryOf(list, 9).isUndefined());
  struct Case {
    int id, type, value1, value2;
    bool selected;
  } cases[] = {{10, 1, 1, 1, false}, {11, 4, 30, 3, true}, {12, 4, 20, 2, false}};
  // Skill 10 has neither type nor values in its row, and its entry falls back to 1 for all three.
  // The others take the type from the row's "skilltype" and the values of their open level: skill
  // 11 at level 3 gives 30 and 3.
  for (const auto& c : cases) {
    const rt::Value e = entryOf(list, c.id);
    ASSERT_TRUE(e.isObject()) << c.id;
    EXPECT_EQ(e["type"].toInt(), CSelectListItemTypeConsts::SSLIST_HEROCARD_SKILL);
    EXPECT_EQ(e["skilleffecttype"].toInt(), c.type) << c.id;
    EXPECT_EQ(e["skillvalue1"].toInt(), c.value1) << c.id;
    EXPECT_EQ(e["skillvalue2"].toInt(), c.value2) << c.id;
    EXPECT_EQ(e["isSelected"].truthy(), c.selected) << c.id;
  }
  EXPECT_FALSE(list[0]["isSelected"].truthy());
  EXPECT_EQ(textOf("skillNameText")->text(), entryOf(list, 11)["text"].toString());
  EXPECT_TRUE(part("skillNameBtn")->filters().empty());
  tap(part("skillNameBtn"));
  EXPECT_TRUE(selectorEntered());
}

// The race node costs 900, so 899 is one point short and 900 just enough. With the node closed,
// the button leads to the purchase question instead of the selector.
TEST_F(HeroRaceSkillTest, TheRaceSkillIsBoughtFirstWithTheExperienceOfItsNode) {
  struct Case {
    double exp;
    rt::Value reply;  // undefined: no request
    std::vector<std::string> shown;
    bool opened;
  } cases[] = {{899, rt::Value(), {"HEROCARD_MSG_NOT_ENOUGH_EXP"}, false},
               {900, rt::Value::object({{"errcode", 3}}), {"CARD_UPGRADE_ERR"}, false},
               {900, rt::Value::object({{"status", "fail"}}), {}, false},
               {900, rt::Value::object({{"status", "ok"}}), {}, true}};
  for (const auto& c : cases) {
    openWithTree(tree({}), rt::Value::object(), c.exp);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(textOf("GroupNameText")->text(), "开启势力！");
    tap(part("groupNameBtn"));
    EXPECT_FALSE(selectorEntered());
    // The question comes up even when the experience is short; the amount is checked only after
    // confirming.
    EXPECT_EQ(questions(), std::vector<std::string>{"确认消耗900EXP开启英雄势力技能吗？"});
    answerQuestion(true);
    if (c.reply.isUndefined()) {
      EXPECT_TRUE(session->sent.empty());
    } else {
      auto sent = sentTo(CardHeroEditView::SKILL_TREE_ROUTE);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(rt::JSON::stringify(sent[0].msg), R"({"skillId":9})");
      answer(CardHeroEditView::SKILL_TREE_ROUTE, c.reply);
    }
    std::vector<std::string> shown;
    for (const auto& k : c.shown) shown.push_back(lang(k));
    // An error code brings up the upgrade message, whereas a status of "fail" shows no box here,
    // unlike in the race and skill choices.
    EXPECT_EQ(boxes(), shown) << c.exp << rt::JSON::stringify(c.reply);
    // Only "ok" raises the node from 0 to 1 and adds its 900 to the spent counter. The button text
    // then changes from the offer to "none", as no race is chosen yet.
    EXPECT_EQ(heroCard()->get("skillTree")[15].toInt(), c.opened ? 1 : 0);
    EXPECT_EQ(CHeroCard::skillCostExp, c.opened ? 900u : 0u);
    EXPECT_EQ(textOf("GroupNameText")->text(), c.opened ? lang("NONE_TEXT") : "开启势力！");
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    // The counter is static and outlives the editor, so it is cleared before the next case.
    CHeroCard::skillCostExp = 0;
    CEngine::exitModule("CModuleHeroCardEdit");
  }
}

TEST_F(HeroRaceSkillTest, StaleCountersAboveTheExperienceLeaveNothingForTheRaceSkill) {
  account(rt::Value::object({{"level", 35}, {"exp", 5000}, {"diamond", 300}}));
  EntryReplies r;
  // The counters add up to 7000 against 5000 experience. The remainder of -2000 has to count as
  // nothing left, not as a large amount, so the 900 for the node is refused after the question and
  // no request goes out.
  r.costExp = rt::Value::object({{"costExp", rt::Value::object({{"attrcostexp", 4000}, {"skillcostexp", 3000}})}});
  openEditor(nullptr, r);
  tap(part("groupNameBtn"));
  answerQuestion(true);
  EXPECT_EQ(boxes(), std::vector<std::string>{lang("HEROCARD_MSG_NOT_ENOUGH_EXP")});
  EXPECT_TRUE(sentTo(CardHeroEditView::SKILL_TREE_ROUTE).empty());
}

TEST_F(HeroRaceSkillTest, ARaceChoiceIsSentAndItsAnswerSetsOrClearsTheRaceSkill) {
  // With the race node already open, the button enters the selector instead of asking about a
  // purchase.
  openWithTree(tree({{15, 1}}), rt::Value::object({{"groupid", 0}}));
  ASSERT_NE(view(), nullptr);
  tap(part("groupNameBtn"));
  EXPECT_TRUE(selectorEntered());
  CEngine::exitModule("CModuleScrollSelector");
  watch(CDataEventConsts::KDataHeroCard);
  // All cases run on one editor, in order: two refusals leave race 0, the third sets race 2, and
  // the last clears it. A negative value such as -3 is sent as 0.
  struct Case {
    double value;
    double sent;
    rt::Value reply;
    std::string shown;  // "" for none
    int groupid;        // after the answer
  } cases[] = {{2, 2, rt::Value::object({{"errcode", 5}, {"errmsg", "不行"}}), "不行", 0},
               {2, 2, rt::Value::object({{"status", "fail"}}), "fail!", 0},
               {2, 2, rt::Value::object({{"status", "ok"}}), "", 2},
               {-3, 0, rt::Value::object({{"status", "ok"}}), "", 0}};
  int stored = 0;
  for (const auto& c : cases) {
    const rt::Value item = rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_FILTER_RACE},
                                              {"value", c.value},
                                              {"text", "种族" + std::to_string(static_cast<int>(c.value))},
                                              {"isSelected", false}});
    view()->_onUserScrollListSelectHandler(item);
    auto sent = sentTo(CardHeroEditView::GROUP_ROUTE);
    ASSERT_FALSE(sent.empty());
    // Earlier requests stay in the list, so the last one belongs to this case.
    EXPECT_EQ(sent.back().msg["groupid"].toNumber(), c.sent);
    answer(CardHeroEditView::GROUP_ROUTE, c.reply);
    EXPECT_EQ(boxes(), c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
    EXPECT_EQ(heroCard()->get("groupid").toInt(), c.groupid);
    // The branch goes by the race now stored. A refusal leaves race 0 with a text shown and enters
    // neither branch; the accepted clearing must leave the race skill's keys null.
    if (heroCard()->get("groupid").toInt() == 2) {
      EXPECT_EQ(heroCard()->get("gskillcond_2").toInt(), 3);  // race 2's row of "group"
      EXPECT_EQ(textOf("GroupNameText")->text(), lang("GROUP_NAME_2"));
    } else if (c.shown.empty()) {
      for (const char* key : CHeroCardInfo::RACE_SKILL_KEYS) EXPECT_TRUE(heroCard()->get(key).isNull()) << key;
    }
    // An empty text stands for an accepted answer, and only those raise the event. The count runs
    // on across the cases and ends at 2.
    if (c.shown.empty()) ++stored;
    EXPECT_EQ(events(CDataEventConsts::KDataHeroCard), stored);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

TEST_F(HeroRaceSkillTest, ASkillChoiceCopiesTheEntryAndNoneClearsTheSkill) {
  // Skill 11 is open at level 3, so its entry carries type 4 and the values 30 and 3.
  openWithTree(tree({{1, 3}}));
  ASSERT_NE(view(), nullptr);
  const rt::Value chosen = entryOf(view()->skillList(), 11);
  ASSERT_TRUE(chosen.isObject());
  view()->_onUserScrollListSelectHandler(chosen);
  EXPECT_EQ(sentTo(CardHeroEditView::SKILL_ROUTE).back().msg["skillId"].toInt(), 11);
  answer(CardHeroEditView::SKILL_ROUTE, rt::Value::object({{"status", "ok"}}));
  // The card stores the skill's id under "skilltype" and its kind under "skilleffecttype"; mixing
  // them up would mark the wrong list entry.
  EXPECT_EQ(heroCard()->get("skilltype").toInt(), 11);
  EXPECT_EQ(heroCard()->get("skilleffecttype").toInt(), 4);
  EXPECT_EQ(heroCard()->get("skilleffectvalue_1").toInt(), 30);
  EXPECT_EQ(heroCard()->get("skilleffectvalue_2").toInt(), 3);
  EXPECT_EQ(textOf("skillNameText")->text(), chosen["text"].toString());
  EXPECT_TRUE(entryOf(view()->skillList(), 11)["isSelected"].truthy());
  // The selected entry again still sends; "none" clears.
  view()->_onUserScrollListSelectHandler(entryOf(view()->skillList(), 11));
  // Choosing the entry that is already selected isn't filtered out, so a second request is sent.
  EXPECT_EQ(sentTo(CardHeroEditView::SKILL_ROUTE).size(), 2u);
  answer(CardHeroEditView::SKILL_ROUTE, rt::Value::object({{"status", "fail"}}));
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // The entry at index 0 is "none", sent as skill 0. Clearing sets "skilltype" to 0 but leaves the
  // other skill keys null rather than 0.
  view()->_onUserScrollListSelectHandler(view()->skillList()[0]);
  EXPECT_EQ(sentTo(CardHeroEditView::SKILL_ROUTE).back().msg["skillId"].toInt(), 0);
  answer(CardHeroEditView::SKILL_ROUTE, rt::Value::object({{"status", "ok"}}));
  EXPECT_EQ(heroCard()->get("skilltype").toInt(), 0);
  for (const char* key : CHeroCardInfo::SKILL_KEYS) EXPECT_TRUE(heroCard()->get(key).isNull()) << key;
  EXPECT_EQ(textOf("skillNameText")->text(), lang("NONE_TEXT"));
}

TEST_F(HeroRaceSkillTest, TheRaceListMarksTheHerosRaceByItsIdWhateverTheTableOrder) {
  CEngine::assetManager()->addObject("group", rt::JSON::parse(R"([{"groupid": 3}, {"groupid": 1}, {"groupid": 2}])"));
  // The card data is reset before the editor opens, so that the race list is built from the
  // replaced table.
  CardDataManager::_reset();
  openWithTree(tree({{15, 1}}), rt::Value::object({{"groupid", 1}}));
  ASSERT_NE(view(), nullptr);
  const rt::Value list = view()->groupList();
  ASSERT_EQ(list.size(), 4u);
  std::vector<int> order, selected;
  for (const auto& e : list.items()) {
    order.push_back(e["value"].toInt());
    if (e["isSelected"].truthy()) selected.push_back(e["value"].toInt());
  }
  // "None" comes first, then the races in table order. Race 1 stands at index 2, so a mark set by
  // position would fall on race 3 instead.
  EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(textOf("GroupNameText")->text(), lang("GROUP_NAME_1"));
}

}  // namespace
