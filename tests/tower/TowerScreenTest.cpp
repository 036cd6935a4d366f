// The tower screen: floors, next floor and the play button by progress, resets left, the power colour,
// the energy bar, the card groups, the reset questions and afterReset, the pushes (before and after
// the first progress, and after dispose), and the other buttons.
#include <string>
#include <vector>

#include "TowerFixture.h"
#include "common/HeadImageLoader.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "services/StoryEvent.h"
#include "tower/CModuleTower.h"
#include "tower/TowerMainView.h"

namespace {

// Plays the tower module as a user and a server would and reads the outcome from the display list.
// showTower enters tower 3 and answers the enter request with JSON built by record; the tests then
// tap buttons by name, answer the requests that follow, and compare texts, message boxes,
// questions and the requests sent. Module, dialog queue and event bus are shared by the process,
// so a test that shows the tower repeatedly leaves the module between visits, and TearDown puts
// the shared state back.
class TowerScreenTest : public TowerTest {
 protected:
  static std::shared_ptr<CModuleTower> tower() { return module<CModuleTower>("CModuleTower"); }
  // Null without a module. The view exists before the enter reply, but its progress data is still
  // empty then.
  static std::shared_ptr<TowerMainView> view() { return tower() ? tower()->mainView() : nullptr; }
  // Looks the child up anew on each call, so it follows the current visit. A view must exist.
  static std::shared_ptr<fl::TextField> text(const char* name) { return view()->ui()->getChild<fl::TextField>(name); }
  static std::shared_ptr<fl::DisplayObject> button(const char* name) {
    return view()->ui()->getChild<fl::DisplayObject>(name);
  }
  // The mask's width is the visible part of the energy bar: 110 is half full, 220 is full.
  static std::shared_ptr<fl::DisplayObject> energyMask() {
    auto panel = view()->ui()->getChild<fl::MovieClip>("actionPanel");
    return panel->getChild<fl::MovieClip>("actionImg")->getChild<fl::DisplayObject>("maskMC");
  }
  // Enters tower 3 and answers its progress with record.
  void showTower(const std::string& record) {
    CEngine::enterModule("CModuleTower", rt::Value::object({{"towerId", 3}}));
    advance(50);
    answer(CModuleTower::ENTER_REQUEST, record.c_str());
    // A failed ASSERT returns from this helper, not from the calling test, and it compiles because
    // the return type is void.
    ASSERT_TRUE(view());
  }
  // groups goes in as raw JSON, so a test can pass an empty list or ids of the wrong type.
  static std::string record(int progress, int power = 10, int freeReset = 1, int resetNum = 0,
                            const char* groups = "[1,2]") {
    return R"({"errcode":0,"mapStageId":3,"progress":)" + std::to_string(progress) + R"(,"power":)" +
           std::to_string(power) + R"(,"freeReset":)" + std::to_string(freeReset) + R"(,"resetNum":)" +
           std::to_string(resetNum) + R"(,"cardGroup":)" + groups + "}";
  }
  // Also runs after a test that stopped early or had already left the module. The do-not-disturb
  // mode sits in a shared queue and would carry over into the next test.
  void TearDown() override {
    CEngine::exitModule("CModuleTower");
    VUXDialogQueue::o()->SetDoNotDisturbMode(false);
    TowerTest::TearDown();
  }
};

// Progress is the number of floors passed, so play asks for progress + 1: 4 sends levelId 5. At
// exactly 10 of 10 nothing is sent and a box asks for a reset.
TEST_F(TowerScreenTest, FloorsNextFloorAndPlayByProgress) {
  struct Case {
    int progress;
    const char* floors;
    const char* level;
    std::vector<std::string> challenge;  // what play sends
    std::vector<std::string> boxes;
  } cases[] = {
      {4, "4/10", "第5层", {R"({"chapterId":3,"levelId":5})"}, {}},
      {10, "10/10", "已通过", {}, {"您已通过全部楼层，请先重置爬塔。"}},
      // Above the floor count play still asks; the server refuses, reset and close stay usable.
      {12, "12/10", "已通过", {R"({"chapterId":3,"levelId":13})"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    showTower(record(c.progress));
    EXPECT_EQ(text("progressTxt")->text(), c.floors);
    EXPECT_EQ(text("levelTxt")->text(), c.level);
    EXPECT_FALSE(text("levelTxt")->mouseEnabled());
    EXPECT_EQ(text("towerNameTxt")->text(), "深渊之塔");
    EXPECT_EQ(text("descTxt")->text(), "第三章的深渊之塔，共十层，越往上越强。");
    tapOn(button("playBtn"));
    // Compares the whole list, so a second request from one tap would fail as well.
    EXPECT_EQ(sentOn(CModuleTower::CHALLENGE_HANDLER), c.challenge);
    EXPECT_EQ(boxes(), c.boxes);
    // The mode goes on together with a sent challenge and stays off when play ends in a box.
    EXPECT_EQ(doNotDisturb(), !c.challenge.empty());
    if (!c.boxes.empty()) {
      // The tap closes the box, which would otherwise still be up in the next case.
      tapAt(5, 5);
      advance(1);
    }
    if (!c.challenge.empty()) {
      answer(CModuleTower::CHALLENGE_HANDLER, R"({"errcode":500})");
      EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
      tapAt(5, 5);  // the refusal's box
      advance(1);
    }
    CEngine::exitModule("CModuleTower");
    // Without this the next case would find this case's challenge in its exact comparison.
    session->sent.clear();
  }
}

TEST_F(TowerScreenTest, ResetsLeftAndATowerWithoutTextsOrTable) {
  showTower(record(0, 10, 2, 3));
  // Three resets against two free ones would give -1; the display stops at 0.
  EXPECT_EQ(text("leftNum")->text(), "0/2");
  CEngine::exitModule("CModuleTower");
  // Tower 9 has no rows and no texts: no floors, empty texts, warnings instead of assertions.
  CEngine::enterModule("CModuleTower", rt::Value::object({{"towerId", 9}}));
  advance(50);
  answer(CModuleTower::ENTER_REQUEST, R"({"errcode":0,"mapStageId":9,"progress":0,"power":0,"freeReset":1,"resetNum":0})");
  EXPECT_EQ(text("progressTxt")->text(), "0/0");
  // Progress 0 already equals the floor count of 0, so the label reads as for a finished tower.
  EXPECT_EQ(text("levelTxt")->text(), "已通过");
  EXPECT_EQ(text("towerNameTxt")->text(), "");
  EXPECT_TRUE(mentions("no text TOWER_9_NAME"));
}

// The upper bounds belong to their band: up to 20, 21 to 50, 51 to 120, then above. "-1" takes the
// top band's colour, and text that is no number takes the lowest band's.
TEST_F(TowerScreenTest, PowerColours) {
  struct Case {
    const char* text;
    uint32_t colour;
  } cases[] = {{"0", 0xFFFFFF},   {"20", 0xFFFFFF},  {"21", 0x32FE98}, {"50", 0x32FE98}, {"51", 0x6633FF},
               {"120", 0x6633FF}, {"121", 0xFE6500}, {"-1", 0xFE6500}, {"abc", 0xFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(TowerMainView::powerColour(c.text), c.colour) << c.text;
  showTower(record(4, 121));
  EXPECT_EQ(text("powerTxt")->text(), "121");
  EXPECT_EQ(text("powerTxt")->textColor(), 0xFE6500u);
}

TEST_F(TowerScreenTest, EnergyBarAtShowAndOnEachUserRecord) {
  struct Case {
    int energy;
    double width;
    const char* label;
  } cases[] = {{0, 0, "0/50"}, {25, 110, "25/50"}, {60, 220, "60/50"}, {-3, 0, "-3/50"}};
  showTower(record(4));
  // The bar is filled at show, before any event: 110 is the width that 25 of 50 gives.
  EXPECT_DOUBLE_EQ(energyMask()->width(), 110);
  auto panel = view()->ui()->getChild<fl::MovieClip>("actionPanel");
  // The width is energy / 50 * 220 held between 0 and 220, while the label keeps the raw number:
  // 60 would give 264 and is cut to 220, yet reads 60/50.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.energy);
    CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo, false,
                                              rt::Value::object({{"energy", c.energy}}));
    EXPECT_NEAR(energyMask()->width(), c.width, 1e-9);
    EXPECT_EQ(panel->getChild<fl::TextField>("actionTxt")->text(), c.label);
  }
}

// Slots count from 1 and take the ids in the order of the reply: [2,3,1] puts group 2 in slot 1
// and group 3 in slot 2, and id 1 is dropped.
TEST_F(TowerScreenTest, TheFirstTwoCardGroupsOnly) {
  showTower(record(4, 10, 1, 0, R"([2,3,1])"));
  EXPECT_EQ(text("groupName1")->text(), "兽族");
  EXPECT_EQ(text("groupName2")->text(), "精灵");
  EXPECT_EQ(view()->groupPos(1)->source(), "media/group_s2.png");
  EXPECT_EQ(view()->groupPos(2)->source(), "media/group_s3.png");
  CEngine::exitModule("CModuleTower");
  // None: the art's texts stay; an id that is no number names group 0 and no picture outside the media.
  showTower(record(4, 10, 1, 0, "[]"));
  EXPECT_EQ(text("groupName1")->text(), "");
  EXPECT_EQ(view()->groupPos(1)->source(), "");
  CEngine::exitModule("CModuleTower");
  showTower(record(4, 10, 1, 0, R"(["../x"])"));
  EXPECT_EQ(view()->groupPos(1)->source(), "media/group_s0.png");
  EXPECT_TRUE(mentions("no text GROUP_NAME_0"));
}

// The path is tap, price query, question, confirm, reset request. The price reply picks the
// wording: cost 0 names the free resets left, cost 50 names the price.
TEST_F(TowerScreenTest, ResetQuestionsAndAfterReset) {
  struct Case {
    const char* cost;
    int resetNum, freeReset;
    const char* question;
    int resetNumAfter;
    const char* left;
  } cases[] = {
      {R"({"errcode":0,"cost":0,"left":1})", 0, 1, "确定要重置吗？您今天还有1次免费重置机会。", 1, "0/1"},
      {R"({"errcode":0,"cost":50,"left":0})", 1, 1, "重置要花费50晶钻，是否要重置？", 1, "0/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    showTower(record(7, 10, c.freeReset, c.resetNum));
    tapOn(button("resetBtn"));
    // The overlay covers the wait for the price and has to be gone once the reply is in.
    EXPECT_TRUE(overlayUp());
    answer(TowerMainView::COST_ROUTE, c.cost);
    EXPECT_FALSE(overlayUp());
    auto qs = questions();
    ASSERT_EQ(qs.size(), 1u);
    EXPECT_EQ(questionText(qs[0]), c.question);
    confirm(qs[0]);
    EXPECT_EQ(sentOn(CModuleTower::RESET_HANDLER), std::vector<std::string>{R"({"mapStageId":3})"});
    answer(CModuleTower::RESET_HANDLER, R"({"errcode":0})");
    // The reset reply holds nothing but errcode, so the view works out the new record itself.
    EXPECT_EQ(view()->progressData().get("progress").toInt(), 0);
    // A free reset counts up, 0 to 1; a paid one leaves resetNum at 1. Both cases therefore end at
    // 0/1.
    EXPECT_EQ(view()->progressData().get("resetNum").toInt(), c.resetNumAfter);
    EXPECT_EQ(text("progressTxt")->text(), "0/10");
    EXPECT_EQ(text("leftNum")->text(), c.left);
    CEngine::exitModule("CModuleTower");
    session->sent.clear();
  }
  // A refused price query ends silently; cancelling the question sends nothing.
  showTower(record(7));
  tapOn(button("resetBtn"));
  answer(TowerMainView::COST_ROUTE, R"({"errcode":500,"errmsg":"x"})");
  EXPECT_TRUE(questions().empty());
  EXPECT_TRUE(boxes().empty());
  // The second tap shows that a refused query leaves the button usable.
  tapOn(button("resetBtn"));
  answer(TowerMainView::COST_ROUTE, R"({"errcode":0,"cost":0,"left":1})");
  // Must be an ASSERT, because the next line indexes the list.
  ASSERT_EQ(questions().size(), 1u);
  tapOn(questions()[0]->cancelBtn());
  EXPECT_TRUE(sentOn(CModuleTower::RESET_HANDLER).empty());
}

TEST_F(TowerScreenTest, BadRepliesAreLoggedByRouteAndShowNoUndefinedOrNull) {
  // A reset price that is no object, or names neither a cost nor the free resets left: no question.
  for (const char* cost : {"[]", "\"free\"", R"({"errcode":0})", R"({"errcode":0,"cost":"x","left":null})"}) {
    SCOPED_TRACE(cost);
    showTower(record(7));
    // Cleared after the tower is shown, so the route found below was logged for the price reply.
    lines.clear();
    tapOn(button("resetBtn"));
    answer(TowerMainView::COST_ROUTE, cost);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(questions().empty());
    EXPECT_TRUE(mentions(TowerMainView::COST_ROUTE));
    CEngine::exitModule("CModuleTower");
    session->sent.clear();
  }
  // A progress without a power: the field stays empty, the route is named.
  for (const char* progress : {R"({"errcode":0,"mapStageId":3,"progress":1,"freeReset":1,"resetNum":0})",
                               R"({"errcode":0,"mapStageId":3,"progress":1,"power":null})"}) {
    SCOPED_TRACE(progress);
    // Cleared before the tower is shown, because here the enter reply itself must be logged.
    lines.clear();
    showTower(progress);
    EXPECT_EQ(text("powerTxt")->text(), "");
    EXPECT_TRUE(mentions(CModuleTower::ENTER_REQUEST));
    CEngine::exitModule("CModuleTower");
  }
  // A refused challenge without errmsg is logged by its route.
  showTower(record(4));
  lines.clear();
  tapOn(button("playBtn"));
  answer(CModuleTower::CHALLENGE_HANDLER, R"({"errcode":500})");
  EXPECT_TRUE(mentions(CModuleTower::CHALLENGE_HANDLER));
  // The same reply gives the box 未知错误 in the first test; here the text must not show a missing
  // field's raw value.
  for (const auto& b : boxes()) {
    EXPECT_EQ(b.find("undefined"), std::string::npos) << b;
    EXPECT_EQ(b.find("null"), std::string::npos) << b;
  }
}

TEST_F(TowerScreenTest, PushesBeforeTheProgressAreIgnoredAfterItTheyUpdate) {
  CEngine::enterModule("CModuleTower", rt::Value::object({{"towerId", 3}}));
  advance(50);
  session->push(TowerMainView::PUSH_POWER_ADD, rt::JSON::parse(R"({"data":{"delta":"3"}})"));
  session->push(TowerMainView::PUSH_NEW_LEVEL, rt::JSON::parse(R"({"data":{"progress":5,"mapStageId":3}})"));
  EXPECT_TRUE(mentions("tower_power_add before the progress arrived"));
  // The early pushes must not create a partial record; the enter reply brings the first one.
  EXPECT_TRUE(view()->progressData().isNullish());
  answer(CModuleTower::ENTER_REQUEST, record(4, 50).c_str());
  session->push(TowerMainView::PUSH_NEW_LEVEL, rt::JSON::parse(R"({"data":{"progress":5,"mapStageId":3}})"));
  EXPECT_EQ(text("progressTxt")->text(), "5/10");
  EXPECT_EQ(text("levelTxt")->text(), "第6层");
  session->push(TowerMainView::PUSH_POWER_ADD, rt::JSON::parse(R"({"data":{"delta":"3"}})"));
  // The delta arrives as the text "3" but is added as a number: 50 + 3 is 53, not "503". That also
  // moves the power from the 21 to 50 band into the next colour.
  EXPECT_EQ(text("powerTxt")->text(), "53");
  EXPECT_EQ(text("powerTxt")->textColor(), 0x6633FFu);
  session->push(TowerMainView::PUSH_POWER_EMPTY, rt::Value::object());
  EXPECT_EQ(text("powerTxt")->text(), "0");
  EXPECT_EQ(text("powerTxt")->textColor(), 0xFFFFFFu);
  // After dispose nothing hears them.
  auto gone = view();
  CEngine::exitModule("CModuleTower");
  session->push(TowerMainView::PUSH_NEW_LEVEL, rt::JSON::parse(R"({"data":{"progress":9,"mapStageId":3}})"));
  session->push(TowerMainView::PUSH_POWER_ADD, rt::JSON::parse(R"({"data":{"delta":7}})"));
  // Still the values from before the exit; a listener left behind would have made them 9 and 7.
  EXPECT_EQ(gone->progressData().get("progress").toInt(), 5);
  EXPECT_EQ(gone->progressData().get("power").toInt(), 0);
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(TowerScreenTest, TheOtherButtonsAndTheBattleEndEvent) {
  showTower(record(4));
  tapOn(button("cardBtn"));
  EXPECT_EQ(recorded("CModuleCardGroup")->entered.size(), 1u);
  tapOn(button("shopBtn"));
  EXPECT_EQ(recorded("CModuleShop")->entered.size(), 1u);
  tapOn(view()->ui()->getChild<fl::MovieClip>("actionPanel")->getChild<fl::DisplayObject>("addEnergyBtn"));
  EXPECT_EQ(energyCalls(), std::vector<std::string>{"popBuyEnergy "});
  tapOn(button("powerBtn"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"战力值：每场爬塔战斗都会改变战力，战力越高颜色越亮。"});
  // Sets the mode as a sent challenge does, so the event has something to switch off.
  VUXDialogQueue::o()->SetDoNotDisturbMode(true);
  CEventBus::sharedBus()->dispatchEventWith(StoryEvent::BACK_TO_TOWER);
  EXPECT_FALSE(doNotDisturb());
  auto layer = VFlashRootNode::o()->aboveLayer();
  // Closes the box from powerBtn before the next tap. Counting down keeps the remaining indices
  // valid if closing takes a child out of the layer.
  for (int i = layer->numChildren() - 1; i >= 0; --i)
    if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) box->close();
  tapOn(button("closeBtn"));
  EXPECT_FALSE(tower()->isEnter());
  // The close button both leaves the module and drops its view.
  EXPECT_FALSE(tower()->mainView());
}

}  // namespace
