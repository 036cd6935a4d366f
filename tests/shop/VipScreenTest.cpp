// The VIP screen: its opening behind the overlay, the badge, buttons and time left, the privilege
// rows and their cells, the daily claims, and the level overview in both modes.
#include <memory>
#include <string>
#include <vector>

#include "VipFixture.h"
#include "assets/VFlashImageLoader.h"
#include "common/RewardBoxItem.h"
#include "rewards/RewardBoxBigCard.h"
#include "shop/CModuleVip.h"
#include "shop/VipBriefView.h"
#include "shop/VipItemRenderer.h"
#include "shop/VipMainView.h"
#include "shop/VipRows.h"
#include "ui/CReuseScrollGrid.h"

namespace {

constexpr const char* kQuery = "main.vipHandler.queryUserVipInfo";
constexpr double kDay = 86400000, kHour = 3600000, kMinute = 60000;

// Records whether the VIP module was still entered when the shop was entered.
class VipOrderShop : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(VipOrderShop, CModuleBase, "kestrove.tests")
 public:
  VipOrderShop() : CModuleRecordingPlaceholder("CModuleShop") {}
  static inline bool vipWasEntered = false;

 protected:
  void onEnter(const rt::Value& params) override {
    auto vip = CEngine::sharedEngine()->moduleManager()->getModule("CModuleVip");
    // A missing VIP module counts as not entered. The flag is taken before the base class handles
    // the entry.
    vipWasEntered = vip && vip->isEnter();
    CModuleRecordingPlaceholder::onEnter(params);
  }
};

class VipScreenTest : public VipTest {
 protected:
  void SetUp() override {
    VipTest::SetUp();
    install<VipOrderShop>("CModuleShop");
    CEngine::setData("CDataUserInfo", rt::JSON::parse(R"({"headpic": "head_1.png", "diamond": 100})"));
  }
  // Looked up anew on each call, because leaving the module drops its view: the result is null
  // after an exit and after a query that failed.
  static std::shared_ptr<VipMainView> view() { return module<CModuleVip>("CModuleVip")->view(); }
  // Enters the module, answers its query and lets the art load.
  void open(const std::string& info, const rt::Value& params = nullptr) {
    CEngine::enterModule("CModuleVip", params);
    // A failed ASSERT here ends this helper but not the calling test, which runs on and may find
    // no view. The loading overlay must be up until the answer arrives and gone afterwards.
    ASSERT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer(kQuery, info));
    advance(20);
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
  }
  template <class T = fl::DisplayObject>
  static std::shared_ptr<T> part(const std::string& name) {
    return view()->movieClip()->getChild<T>(name);
  }
  // Searches the view's direct children by type, as the panel is a child while the overview is
  // open; null means it is not open.
  static std::shared_ptr<VipBriefView> brief() {
    for (int i = 0; i < view()->numChildren(); ++i)
      if (auto b = std::dynamic_pointer_cast<VipBriefView>(view()->getChildAt(i))) return b;
    return nullptr;
  }
  // Scrolls the row into view first, then picks the unit that reports this index. Units of another
  // type are skipped, and null means no unit shows the row.
  static std::shared_ptr<VipItemRenderer> cell(int index) {
    view()->scroller()->scrollToIndex(index, 0, 0);
    for (const auto& u : view()->scroller()->units())
      if (auto c = std::dynamic_pointer_cast<VipItemRenderer>(u); c && c->index() == index) return c;
    return nullptr;
  }
  static rt::Value rows() { return view()->scroller()->dataProvider; }
  static std::vector<std::string> names(const rt::Value& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i].get("itemName").toString());
    return out;
  }
  static std::string values(const rt::Value& row) {
    return row.get("value1").toString() + "|" + row.get("value2").toString() + "|" + row.get("value3").toString();
  }
  // Matches the translated caption and not the key itself, since rows carry itemName as shown
  // text. An empty value means no such row, which is how a missing row turns up in later
  // comparisons.
  static rt::Value rowNamed(const rt::Value& list, const std::string& key) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get("itemName").toString() == text(key)) return list[i];
    return rt::Value();
  }
  // Calls the handler stored in the row, with the row itself as argument, so a claim can be made
  // without scrolling to its cell or touching its button.
  static void claim(const rt::Value& row) { row.get("onClick").call({row}); }
  static int cellFrame(const std::shared_ptr<VipItemRenderer>& c, int n) {
    return c->itemMC()->getChild<fl::MovieClip>("value" + std::to_string(n))->currentFrame();
  }
};

// Above one day the time is given in days and rounded up: 5 days 3 hours reads 6, and one
// millisecond over a day reads 2. Below a day, 20 hours 15 minutes reads 20 hours and the colour
// changes to 0xFC0000. Exactly one day falls between the two ranges and is not shown.
TEST_F(VipScreenTest, TimeLeftShowsDaysHoursOrMinutes) {
  struct Case {
    double lefttime;
    bool shown;
    std::string text;
    uint32_t colour;
  } cases[] = {{5 * kDay + 3 * kHour, true, "6" + text("TIME_DAY"), 0xFFFFFF},
               {20 * kHour + 15 * kMinute, true, "20" + text("TIME_HOUR"), 0xFC0000},
               {kDay, false, "", 0},
               {kDay + 1, true, "2" + text("TIME_DAY"), 0xFFFFFF},
               {59 * kMinute, true, "59" + text("TIME_MIN"), 0xFC0000}};
  for (const auto& c : cases) {
    auto left = VipMainView::leftTime(c.lefttime);
    EXPECT_EQ(left.shown, c.shown) << c.lefttime;
    EXPECT_EQ(left.text, c.text) << c.lefttime;
    EXPECT_EQ(left.colour, c.colour) << c.lefttime;
  }
}

// The badge frame is the held level plus one, so level 2 shows frame 3, and it stops at frame 4
// for level 7; a level that is not a number falls back to frame 1. The badge does not come from
// the reply: level 0 with status 200 still gets frame 1. The times are 442800000 = 5 days 3 hours,
// 72900000 = 20 hours 15 minutes and 3540000 = 59 minutes.
TEST_F(VipScreenTest, TheBadgeAndButtonsFollowTheHeldLevelAndTheTimeTheInfoRecord) {
  struct Case {
    rt::Value level;
    const char* info;
    int badge;
    bool goldFrame, upgrade;
    std::string time;
  } cases[] = {
      {0, R"({"status": -1})", 1, false, false, "--:--:--"},
      {2, R"({"status": 200, "lefttime": 442800000})", 3, true, true, "6" + text("TIME_DAY")},
      {3, R"({"status": 200, "lefttime": 72900000})", 4, true, true, "20" + text("TIME_HOUR")},
      {0, R"({"status": 200, "lefttime": 86400000})", 1, false, false, "--"},
      {7, R"({"status": 200, "lefttime": 3540000})", 4, false, true, "59" + text("TIME_MIN")},
      {"x", R"({"status": 200, "lefttime": 3540000})", 1, false, false, "59" + text("TIME_MIN")},
  };
  for (const auto& c : cases) {
    level(c.level);
    lines.clear();
    open(c.info);
    ASSERT_NE(view(), nullptr) << c.info;
    EXPECT_EQ(view()->parent(), base->aboveLayer().get());
    EXPECT_EQ(part<fl::MovieClip>("vipMC")->currentFrame(), c.badge) << c.info;
    EXPECT_EQ(part("vipframe")->visible(), c.goldFrame) << c.info;
    EXPECT_EQ(part("upgradeBtn")->visible(), c.upgrade) << c.info;
    EXPECT_EQ(part("buyBtn")->visible(), !c.upgrade) << c.info;
    EXPECT_EQ(part<fl::TextField>("leftTime")->text(), c.time) << c.info;
    // Levels without a frame of their own, 7 and "x", are logged; the gold frame stays hidden for
    // them, while 7 still counts as a level to upgrade.
    EXPECT_EQ(mentions("has no badge"), c.level.toString() == "7" || c.level.toString() == "x") << c.info;
    auto head = std::dynamic_pointer_cast<VFlashImageLoader>(part<fl::DisplayObjectContainer>("avatar")->getChildAt(0));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->scaleX(), 0.7);
    EXPECT_NE(head->source().find("head_1.png"), std::string::npos);
    CEngine::exitModule("CModuleVip");
    EXPECT_EQ(view(), nullptr);
  }
}

TEST_F(VipScreenTest, AFailedQueryShowsNothingTellsAndAnUnsafeHeadIsRefused) {
  open(R"({"errcode": 0})");
  EXPECT_EQ(view(), nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
  // Removes the message box, so that the second half starts from an empty layer. The loop has no
  // step because removal shrinks numChildren.
  for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren();) layer->removeChildAt(0);
  CEngine::exitModule("CModuleVip");
  CEngine::setData("CDataUserInfo", rt::JSON::parse(R"({"headpic": "../../secret"})"));
  open(R"({"status": -1})");
  ASSERT_NE(view(), nullptr);
  auto head = std::dynamic_pointer_cast<VFlashImageLoader>(part<fl::DisplayObjectContainer>("avatar")->getChildAt(0));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->source(), "");
  EXPECT_TRUE(mentions("refused head picture"));
}

TEST_F(VipScreenTest, AQueryWithoutTheVipRecordShowsNothingTellsAndWarns) {
  // A success without its status, or with the received cards of the wrong type, is no record.
  const char* replies[] = {R"({})", R"({"status": "x200", "lefttime": 442800000})",
                           R"({"status": 200, "lefttime": "x442800000", "vipcardlist": 7})",
                           R"({"status": -1, "vipcardlist": null})"};
  // The last reply shows that a null vipcardlist is refused even with status -1, although status
  // -1 without that field opens the screen in other tests. Each pass leaves the module, so that
  // open() enters it afresh.
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    lines.clear();
    open(reply);
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(warnedNaming(kQuery));
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren();) layer->removeChildAt(0);
    CEngine::exitModule("CModuleVip");
  }
  // An empty object is accepted as the card record, where null and 7 were not.
  open(R"({"status": 200, "lefttime": 442800000, "vipcardlist": {}})");
  EXPECT_NE(view(), nullptr);
}

TEST_F(VipScreenTest, OverviewOnlyModeShowsTheOverviewAloneAndItsCloseLeaves) {
  struct Case {
    rt::Value params;
    bool briefOnly;
  } cases[] = {{nullptr, false},
               {rt::Value::object(), false},
               {rt::JSON::parse(R"({"showBrief": false})"), false},
               {rt::JSON::parse(R"({"showBrief": true})"), true}};
  // Overview-only mode needs showBrief to be true: null params, an empty object and false all open
  // the full screen.
  for (const auto& c : cases) {
    open(R"({"status": 200, "lefttime": 442800000, "vipcardlist": {"card_s_vip3": [10011]}})", c.params);
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->movieClip()->parent() != nullptr, !c.briefOnly);
    EXPECT_EQ(view()->scroller() != nullptr, !c.briefOnly);
    EXPECT_EQ(brief() != nullptr, c.briefOnly);
    if (c.briefOnly) {
      click(brief()->content()->getChild<fl::DisplayObject>("closeBtn"));
      EXPECT_FALSE(entered("CModuleVip"));
    }
    CEngine::exitModule("CModuleVip");
  }
}

TEST_F(VipScreenTest, TheOverviewButtonHidesTheArtUntilTheOverviewCloses) {
  open(R"({"status": -1})");
  click(part("briefBtn"));
  auto panel = brief();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(view()->movieClip()->visible());
  // The overview hides the art and leaves the scroller visible, so the panel has to be the last
  // child to lie above the rows.
  EXPECT_TRUE(view()->scroller()->visible());
  EXPECT_EQ(view()->getChildIndex(panel.get()), view()->numChildren() - 1);
  // Closing here goes back to the screen, whereas in overview-only mode the same button leaves the
  // module.
  click(panel->content()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(brief(), nullptr);
  EXPECT_TRUE(view()->movieClip()->visible());
  EXPECT_TRUE(entered("CModuleVip"));
}

TEST_F(VipScreenTest, TheShopLinkEntersTheShopBeforeLeaving) {
  level(1);
  open(R"({"status": 200, "lefttime": 442800000})");
  click(part("upgradeBtn"));
  ASSERT_EQ(entries("CModuleShop").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(entries("CModuleShop")[0]), R"({"showVip":true})");
  // The flag was taken inside the shop's entry, so true proves the order: the shop is entered
  // first, then the VIP module is left.
  EXPECT_TRUE(VipOrderShop::vipWasEntered);
  EXPECT_FALSE(entered("CModuleVip"));
}

// A card row holds one value per level, 2 where that level grants cards and 1 where it does not:
// card_b_vip1 and card_b_vip3 give "2|1|2". With both present, cardId is 10011 from level 3. A
// nonzero bcardId replaces it and marks the row as got, while 0 leaves the first listed card,
// 10061, unclaimed. An empty list such as card_s_vip1 adds no row.
TEST_F(VipScreenTest, CardRowsFollowTheGiftsAndTheReceivedCards) {
  struct Case {
    const char* info;
    std::vector<const char*> cardRows;
    const char* bValues;
    double bCard;
    bool bGot;
  } cases[] = {
      {R"({"status": 200})", {}, "", 0, false},
      {R"({"status": 200, "vipcardlist": {"card_b_vip2": [10061, 10011]}})", {"VIP_CONTENT_BCARD2"}, "1|2|1", 10061, false},
      {R"({"status": 200, "vipcardlist": {"card_b_vip1": [10061], "card_b_vip3": [10011], "card_a_vip3": [10021]}})",
       {"VIP_CONTENT_BCARD2", "VIP_CONTENT_ACARD2"}, "2|1|2", 10011, false},
      {R"({"status": 200, "bcardId": 1005, "vipcardlist": {"card_b_vip2": [10061], "card_s_vip1": []}})",
       {"VIP_CONTENT_BCARD2"}, "1|2|1", 1005, true},
      {R"({"status": 200, "bcardId": 0, "vipcardlist": {"card_b_vip2": [10061]}})", {"VIP_CONTENT_BCARD2"}, "1|2|1", 10061,
       false},
  };
  for (const auto& c : cases) {
    rt::Value list = VipRows::privilegeRows(rt::JSON::parse(c.info), nullptr);
    std::vector<std::string> expected{text("VIP_CONTENT_DIAMOND"), text("VIP_CONTENT_ENERGY")};
    for (const char* k : c.cardRows) expected.push_back(text(k));
    for (const char* k : {"VIP_CONTENT_HAMBURG2", "VIP_CONTENT_EXPCOIN2", "VIP_CONTENT_DIG", "VIP_CONTENT_LOSER",
                          "VIP_CONTENT_HERO", "VIP_CONTENT_FRAGMENT", "VIP_CONTENT_COST"})
      expected.push_back(text(k));
    EXPECT_EQ(names(list), expected) << c.info;
    if (c.cardRows.empty()) continue;
    rt::Value b = rowNamed(list, "VIP_CONTENT_BCARD2");
    EXPECT_EQ(values(b), c.bValues) << c.info;
    EXPECT_EQ(b.get("cardId").toNumber(), c.bCard) << c.info;
    EXPECT_EQ(b.get("gotItem").truthy(), c.bGot) << c.info;
    EXPECT_EQ(b.get("frame").toString(), "B");
  }
}

TEST_F(VipScreenTest, ValuesFollowTheirRules) {
  struct Case {
    const char* key;
    std::string values;
  } cases[] = {
      {"VIP_CONTENT_DIAMOND", "0|× 10|× 20"},
      {"VIP_CONTENT_ENERGY", "× 10|× 20|× 30"},
      {"VIP_CONTENT_EXPCOIN2", "5%|10%|20%"},
      {"VIP_CONTENT_DIG", "5%|10%|25%"},
      {"VIP_CONTENT_LOSER", "1|1|2"},
      {"VIP_CONTENT_HERO", "0|1|" + text("CARD_VIP_HERO_UNLIMITED")},
      {"VIP_CONTENT_FRAGMENT", "+1|+2|+3"},
      {"VIP_CONTENT_COST", text("CARD_VIP_COST_UNCHANGED") + "|-5|-5"},
  };
  rt::Value list = VipRows::privilegeRows(rt::JSON::parse(R"({"status": 200})"), nullptr);
  for (const auto& c : cases) EXPECT_EQ(values(rowNamed(list, c.key)), c.values) << c.key;
  EXPECT_EQ(VipRows::percent(0.2).toString(), "20%");
  EXPECT_EQ(VipRows::percent(0).toNumber(), 0);
  EXPECT_EQ(VipRows::plus(0).toString(), "+0");
  EXPECT_EQ(VipRows::cost(2).toString(), "-2");
}

TEST_F(VipScreenTest, CellsDrawTheirRowRecords) {
  open(R"({"status": 200, "lefttime": 442800000, "diamond": true,
           "vipcardlist": {"card_a_vip2": [10021], "card_a_vip3": [10021]}})");
  // With one card row for A, the indexes are 0 diamond, 1 energy, 2 A card, 3 hamburg, 4 expcoin,
  // 5 dig, 6 loser, 7 hero, 8 fragment and 9 cost.
  auto diamond = cell(0);
  ASSERT_NE(diamond, nullptr);
  EXPECT_EQ(cellFrame(diamond, 1), 1);
  // The value clips pick a frame by the kind of value: "0" for level 1 stops at frame 1, and "×
  // 10" for level 2 at frame 3, which holds the text field.
  EXPECT_EQ(cellFrame(diamond, 2), 3);
  EXPECT_EQ(diamond->itemMC()->getChild<fl::MovieClip>("value2")->getChild<fl::TextField>("value")->text(), "× 10");
  EXPECT_EQ(diamond->itemMC()->getChild<fl::MovieClip>("imgPos")->currentFrame(), 2);
  EXPECT_EQ(diamond->itemMC()->getChild<fl::TextField>("mName")->x(), 80);
  auto buttons = diamond->itemMC()->getChild<fl::MovieClip>("buttonMC");
  // The reply's diamond: true marks this row as collected, so "got" replaces the button; the
  // energy row has no such flag and keeps its button.
  EXPECT_TRUE(buttons->getChild<fl::DisplayObject>("got")->visible());
  EXPECT_FALSE(buttons->getChild<fl::DisplayObject>("button")->visible());
  auto energy = cell(1);
  buttons = energy->itemMC()->getChild<fl::MovieClip>("buttonMC");
  EXPECT_FALSE(buttons->getChild<fl::DisplayObject>("got")->visible());
  EXPECT_TRUE(buttons->getChild<fl::DisplayObject>("button")->visible());
  auto a = cell(2);
  EXPECT_EQ(cellFrame(a, 1), 1);
  EXPECT_EQ(cellFrame(a, 3), 2);
  EXPECT_EQ(a->itemMC()->getChild<fl::TextField>("mName")->textColor(), 0xAD35FDu);
  ASSERT_NE(a->cardInfo(), nullptr);
  click(a->itemMC()->getChild<fl::DisplayObject>("imgPos"));
  ASSERT_EQ(entries("CModuleCardShow").size(), 1u);
  EXPECT_EQ(entries("CModuleCardShow")[0].as<Card>()->get("cardid").toNumber(), 10021);
  auto loser = cell(6);
  // The loser row uses the frame name DIG, and with nothing to claim it shows neither "got" nor a
  // button.
  EXPECT_EQ(loser->data().get("frame").toString(), "DIG");
  EXPECT_EQ(loser->itemMC()->getChild<fl::TextField>("mName")->textColor(), 0xFFFFFFu);
  buttons = loser->itemMC()->getChild<fl::MovieClip>("buttonMC");
  EXPECT_FALSE(buttons->getChild<fl::DisplayObject>("got")->visible());
  EXPECT_FALSE(buttons->getChild<fl::DisplayObject>("button")->visible());
  auto fragment = cell(8);
  EXPECT_EQ(cellFrame(fragment, 1), 5);
  EXPECT_EQ(fragment->itemMC()->getChild<fl::TextField>("mName")->x(), 10);
  EXPECT_EQ(fragment->cardInfo(), nullptr);
  click(fragment->itemMC()->getChild<fl::DisplayObject>("imgPos"));
  click(buttons->getChild<fl::DisplayObject>("button"));  // no onClick: nothing
  EXPECT_EQ(entries("CModuleCardShow").size(), 1u);
  // The one message is the opening query, so the clicks sent nothing.
  EXPECT_TRUE(session->sent.size() == 1u);
}

TEST_F(VipScreenTest, ClaimsAskTheServerAndShowTheirResultOrRefusal) {
  level(2);
  open(R"({"status": 200, "lefttime": 442800000, "vipcardlist": {"card_b_vip2": [10011]}})");
  struct Case {
    const char* key;
    const char* route;
    const char* reply;
    bool got;
    std::vector<std::string> boxes, questions;
  } cases[] = {
      {"VIP_CONTENT_ENERGY", "main.vipHandler.getVipEnergy", R"({"status": -2})", false,
       {text("CARD_VIP_A_ERR_MESSAGE2")}, {}},
      {"VIP_CONTENT_ENERGY", "main.vipHandler.getVipEnergy", R"({"status": -3})", false, {},
       {text("CARD_VIP_A_ERR_MESSAGE3")}},
      {"VIP_CONTENT_ENERGY", "main.vipHandler.getVipEnergy", R"({"status": -1})", false, {},
       {text("CARD_VIP_A_ERR_MESSAGE1")}},
      {"VIP_CONTENT_ENERGY", "main.vipHandler.getVipEnergy", R"({"errcode": 500, "status": 200})", false, {}, {}},
      {"VIP_CONTENT_ENERGY", "main.vipHandler.getVipEnergy", R"({"status": 200})", true,
       {text("CARD_VIP_ENERGY_OK", rt::JSON::parse(R"({"value1": 20})"))}, {}},
  };
  // The refusals come first and leave the row unclaimed, so the same row can be asked for again;
  // the success comes last because it sets gotItem. Status -2 gives a plain box, -1 and -3 a
  // question, and an errcode silences the reply even beside status 200.
  for (const auto& c : cases) {
    rt::Value row = rowNamed(rows(), c.key);
    claim(row);
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer(c.route, c.reply)) << c.reply;
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    // The row refers to the same record the grid holds, so gotItem set by the reply is visible
    // through it.
    EXPECT_EQ(row.get("gotItem").truthy(), c.got) << c.reply;
    EXPECT_EQ(boxes(), c.boxes) << c.reply;
    EXPECT_EQ(questions(), c.questions) << c.reply;
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
  // Diamonds: a reward box of the level's amount; the hamburg: its big card, then its message.
  claim(rowNamed(rows(), "VIP_CONTENT_DIAMOND"));
  ASSERT_TRUE(answer("main.vipHandler.getVipDiamond", R"({"status": 200})"));
  advance(500);
  auto reward = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->msg(), text("CARD_VIP_GETREWARD_OK"));
  EXPECT_EQ(rt::JSON::stringify(reward->firstItem()), R"({"name":"diamond","value":10})");
  // Closing and waiting empties the dialog queue, otherwise the reward box would still be the
  // current dialog at the next check.
  reward->close();
  advance(1000);
  claim(rowNamed(rows(), "VIP_CONTENT_HAMBURG2"));
  ASSERT_TRUE(answer("main.vipHandler.getVipCardHamburg", R"({"status": 200})"));
  advance(500);
  auto hamburg = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
  ASSERT_NE(hamburg, nullptr);
  EXPECT_EQ(hamburg->cardId(), 2001u);
  // The message must wait for the card box to close; before that the layer holds no box.
  EXPECT_TRUE(boxes().empty());
  hamburg->close();
  EXPECT_EQ(boxes(), std::vector<std::string>{text("CARD_VIP_HAMBURG_OK", rt::JSON::parse(R"({"value1": 2})"))});
  VFlashRootNode::o()->aboveLayer()->removeChildren();
  // Two cards: a big-card box each, each followed by its own name.
  claim(rowNamed(rows(), "VIP_CONTENT_BCARD2"));
  ASSERT_TRUE(answer("main.vipHandler.getVipCardB", R"({"status": 200, "cardlist": [10011, 10061]})"));
  EXPECT_TRUE(rowNamed(rows(), "VIP_CONTENT_BCARD2").get("gotItem").truthy());
  // The boxes follow the order of cardlist. Card 10011 is named by CARD_NAME_1001 and 10061 by
  // CARD_NAME_1006: the last digit is not part of the name key.
  for (const char* name : {"CARD_NAME_1001", "CARD_NAME_1006"}) {
    advance(500);
    auto box = std::dynamic_pointer_cast<RewardBoxBigCard>(VUXDialogQueue::o()->currentDialog());
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(boxes().empty());
    box->close();
    EXPECT_EQ(boxes(), std::vector<std::string>{text("CARD_VIP_GET_OK", rt::Value::object({{"value1", text(name)}}))});
    VFlashRootNode::o()->aboveLayer()->removeChildren();
  }
}

// Status 200 is not enough for a card claim: the list must hold at least one known card id. A
// string, a missing or empty list, an id that is not a number and an unknown id are all treated
// alike, and the row stays open for another try.
TEST_F(VipScreenTest, ACardClaimReplyWithoutKnownCardsShowsNothingAndLeavesTheRowOpen) {
  level(2);
  open(R"({"status": 200, "lefttime": 442800000, "vipcardlist": {"card_b_vip2": [10011]}})");
  for (const char* reply : {R"({"status": 200, "cardlist": "abc"})", R"({"status": 200})",
                            R"({"status": 200, "cardlist": []})", R"({"status": 200, "cardlist": ["x"]})",
                            R"({"status": 200, "cardlist": [99999999]})"}) {
    lines.clear();
    rt::Value row = rowNamed(rows(), "VIP_CONTENT_BCARD2");
    claim(row);
    ASSERT_TRUE(answer("main.vipHandler.getVipCardB", reply)) << reply;
    advance(500);
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_FALSE(row.get("gotItem").truthy()) << reply;
    EXPECT_EQ(VUXDialogQueue::o()->currentDialog(), nullptr) << reply;
    EXPECT_TRUE(boxes().empty()) << reply;
    bool warned = false;
    for (const auto& l : lines)
      warned |= l.find("[WARN") != std::string::npos && l.find("main.vipHandler.getVipCardB") != std::string::npos;
    EXPECT_TRUE(warned) << reply;
  }
}

TEST_F(VipScreenTest, CellsWithoutAPictureLogNoError) {
  lines.clear();
  open(R"({"status": 200, "lefttime": 442800000, "diamond": true,
           "vipcardlist": {"card_a_vip2": [10021], "card_a_vip3": [10021]}})");
  // The ten rows are drawn in turn, with and without a picture, so that a picture has been cleared
  // before the log is read.
  for (int i = 0; i < static_cast<int>(rows().size()); ++i) ASSERT_NE(cell(i), nullptr) << i;
  advance(100);
  auto fragment = cell(8);
  EXPECT_FALSE(fragment->imageLoader()->visible());
  EXPECT_TRUE(cell(2)->imageLoader()->visible());
  // Pictures that cannot be fetched here are errors of their own; clearing a picture is none.
  for (const auto& l : lines) EXPECT_EQ(l.find("refused the content key"), std::string::npos) << l;
}

TEST_F(VipScreenTest, APlayerWhoIsNotVipIsAskedAndNothingIsSent) {
  open(R"({"status": -1})");
  session->sent.clear();
  claim(rowNamed(rows(), "VIP_CONTENT_DIAMOND"));
  EXPECT_TRUE(session->sent.empty());
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  // The question is put without asking the server, and uses the same text as the server's status
  // -1 refusal of a claim.
  ASSERT_EQ(questions(), std::vector<std::string>{text("CARD_VIP_A_ERR_MESSAGE1")});
}

TEST_F(VipScreenTest, TheOverviewListsEveryLevelWithoutClaims) {
  // One S card list adds a tenth row to the nine fixed ones, at index 2 between energy and
  // hamburg. Its values are "1|1|2" because the list is for level 3.
  rt::Value sOnly = VipRows::briefRows(rt::JSON::parse(R"({"card_s_vip3": [10011]})"));
  ASSERT_EQ(sOnly.size(), 10u);
  EXPECT_EQ(sOnly[2].get("itemName").toString(), text("VIP_CONTENT_SCARD"));
  EXPECT_EQ(values(sOnly[2]), "1|1|2");
  EXPECT_EQ(sOnly[3].get("itemName").toString(), text("VIP_CONTENT_HAMBURG"));
  // In the full screen these fields serve the pictures, the card display and the claims; without
  // them an overview row can be read but not claimed.
  for (size_t i = 0; i < sOnly.size(); ++i)
    for (const char* k : {"imgFrame", "cardId", "gotItem", "onClick"}) EXPECT_FALSE(sOnly[i].has(k)) << i << k;
  EXPECT_EQ(VipRows::briefRows(nullptr).size(), 9u);
  EXPECT_EQ(VipRows::briefRows(rt::Value::object()).size(), 9u);
  open(R"({"status": 200, "lefttime": 442800000})", rt::JSON::parse(R"({"showBrief": true})"));
  auto list = brief()->list();
  EXPECT_EQ(list->x(), 58.95);
  EXPECT_EQ(list->y(), 185.45);
  EXPECT_EQ(list->dataProvider.size(), 9u);
}

}  // namespace
