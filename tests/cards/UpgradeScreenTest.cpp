// The upgrade screen's requests: the checks before an upgrade is sent, the reply, the result and the close.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UpgradeFixture.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "rt/Json.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"

// Drives the upgrade screen against a scripted session, so a test can read the requests sent,
// choose the reply and see which boxes open. Each test builds a view with the rules fixture's
// helpers, taps entries, then calls a handler or dispatches a real click. Requests are read from
// the session, messages from the layer above the root node, and a pending request from the network
// loading module. Session records, log lines, boxes and engine data outlive a single case, so
// looping tests reset the ones they check.
class UpgradeScreenTest : public UpgradeRulesTest {
 protected:
  // gtest calls this once before the first test of the suite, not before each test.
  static void SetUpTestSuite() { installGameRegistrations(); }
  // The message box library has to be in the bundle before it is loaded, and the loaded-library
  // record is cleared first so that an earlier test's load does not count. Loading finishes
  // through a callback, so time is advanced before the flag is checked. A failed assertion here
  // keeps the test body from running.
  void SetUp() override {
    UpgradeRulesTest::SetUp();
    session = connectScriptedSession();
    bundle.emplace();
    bundle->copySample("msgbox.swf");
    forgetLoadedLibraries();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    // Enough coins for the tests that do not set their own; the costs in this suite stay far below
    // it.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
  }
  // Undoes SetUp from the outside in: boxes are closed while the root node is still on the stage,
  // and the base fixture, which was set up first, is torn down last.
  void TearDown() override {
    closeBoxes();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    UpgradeRulesTest::TearDown();
  }
  // Expected texts come from the same language table the screen uses, so the tests compare which
  // message is shown and not its wording.
  static std::string text(const char* key) { return CToolLanguage::o()->getLanguageString(key); }
  // The texts of the open message and question boxes, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) {
      auto child = layer->getChildAt(i);
      std::shared_ptr<fl::MovieClip> content;
      // A closed box may still be a child of the layer, so only boxes that are not closed count as
      // shown.
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) content = m->content();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) content = q->content();
      // A box without content, or without a "msg" field, adds nothing to the result.
      if (content)
        if (auto t = content->getChild<fl::TextField>("msg")) out.push_back(t->text());
    }
    return out;
  }
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs from the last child to the first: a box that leaves the layer when closed then shifts
    // only indexes already visited.
    for (int i = layer->numChildren(); i-- > 0;) {
      auto child = layer->getChildAt(i);
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) m->close();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) q->close();
    }
  }
  // Gives the messages as JSON text, so one comparison covers the fields, their values and the
  // order of the consumed ids.
  std::vector<std::string> upgrades() const {
    std::vector<std::string> out;
    for (const auto& s : requestsTo(*session, CardUpgradeViewAlt::UPGRADE_ROUTE))
      out.push_back(rt::JSON::stringify(s.msg));
    return out;
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }

  std::shared_ptr<FakeSessionClient> session;
  // Optional so that every SetUp makes a fresh bundle and TearDown can destroy it before the base
  // fixture is torn down.
  std::optional<LibraryBundle> bundle;
};

// The cases pin the order of the checks: target at its top, coins, empty selection, then the
// warnings. The 320 exp card costs 480, so 479 coins fall one short, and the coin message wins
// although that card is also levelled. With nothing selected the cost is 0, so 0 coins pass and
// the selection check answers. Of the two warnings, the first offending card in the selection
// decides.
TEST_F(UpgradeScreenTest, UpgradeButtonChecksBeforeSending) {
  struct Case {
    const char* what;
    rt::Value target;
    std::vector<rt::Value> picks;
    double coins;
    std::string box;  // the box shown, "" when the upgrade goes out at once
  } cases[] = {
      {"a target at its top: refused before the coins", owned(1, 9004, 4), {owned(2, 9001, 1)}, 0,
       text("CARD_UPGRADE_MSG_LEVEL_MAX")},
      {"coins short, before anything else", owned(1, 9001, 1), {owned(2, 9003, 3, 40)}, 479, text("NO_COIN_TIP")},
      {"nothing selected", owned(1, 9001, 1), {}, 0, text("CARD_UPGRADE_ERR_CARD")},
      {"a levelled card first: the levelled warning even with a rare card after it", owned(1, 9001, 1),
       {owned(2, 9002, 2), owned(3, 9301, 1)}, 100000,
       text("CARD_UPGRADE_WARN2") + text("CARD_UPGRADE_CONFIRM")},
      {"a rare unlevelled card", owned(1, 9001, 1), {owned(3, 9301, 1), owned(2, 9002, 2)}, 100000,
       text("CARD_UPGRAD_WARN1") + text("CARD_UPGRADE_CONFIRM")},
      {"unlevelled cards of rarity 3 or less: sent at once", owned(1, 9001, 1),
       {owned(2, 9001, 1), owned(3, 9201, 1)}, 100000, ""},
  };
  for (auto& c : cases) {
    // Earlier cases' requests would otherwise still show up in upgrades().
    session->sent.clear();
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", c.coins}}));
    auto view = screen(c.target, c.picks);
    for (const auto& e : view->dataProvider().items()) tap(e, true);
    view->_onUpgradeButtonClicked();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes().empty()) << c.what;
      EXPECT_EQ(upgrades(), (std::vector<std::string>{R"({"cardOid":1,"costCardsOid":[2,3]})"})) << c.what;
      EXPECT_TRUE(overlayUp()) << c.what;
      // The reply ends the pending request and takes the overlay down. Because it carries an
      // errcode it counts as a failure, and whatever box that opens is closed at the end of the
      // case.
      session->replyLast(rt::Value::object({{"errcode", 0}}));
      EXPECT_FALSE(overlayUp()) << c.what;
    } else {
      // Exactly one box may open, and nothing may have been sent while it waits.
      EXPECT_EQ(boxes(), (std::vector<std::string>{c.box})) << c.what;
      EXPECT_TRUE(upgrades().empty()) << c.what;
    }
    closeBoxes();
  }
}

// The presence of errcode decides, not its value, so even 0 keeps the list and selection. On
// success the picked indexes must all be removed correctly although each removal could shift the
// others: picking 0 and 1 of order ids 2 to 6 leaves 4, 5 and 6.
TEST_F(UpgradeScreenTest, ReplyRemovesTheConsumedCardsOrFailsOnAnyErrcode) {
  struct Case {
    const char* what;
    rt::Value reply;
    std::vector<int> picks;  // list indexes
    std::vector<double> left;
    int scroll;
  } cases[] = {
      {"errcode 0 is a failure too", rt::Value::object({{"errcode", 0}, {"errmsg", "no"}}), {0, 1},
       {2, 3, 4, 5, 6}, 0},
      {"indexes 0 and 1 of five", rt::Value::object({{"cardIdNew", 9001}, {"expNew", 60}, {"cardLevelNew", 1}}),
       {0, 1}, {4, 5, 6}, 0},
      {"only index 4", rt::Value::object({{"cardIdNew", 9001}, {"expNew", 30}, {"cardLevelNew", 1}}), {4}, {2, 3, 4, 5},
       2},
      {"every entry", rt::Value::object({{"cardIdNew", 9001}, {"expNew", 90}, {"cardLevelNew", 1}}), {0, 1, 2, 3, 4},
       {}, 0},
  };
  for (auto& c : cases) {
    // Five copies of the same card, told apart only by order id, so the ids left over show which
    // indexes were removed.
    auto view = screen(owned(1, 9001, 1), {owned(2, 9201, 1), owned(3, 9201, 1), owned(4, 9201, 1),
                                           owned(5, 9201, 1), owned(6, 9201, 1)});
    for (int i : c.picks) tap(view->dataProvider()[i], true);
    // Cleared after the screen is built, so the warning looked for below can only come from the
    // reply.
    lines.clear();
    // The handler is called directly; no request goes through the session in this test.
    view->_onUpgradeReply(c.reply);
    std::vector<double> left;
    for (const auto& e : view->dataProvider().items()) left.push_back(field(e, "cardorderid").toNumber());
    EXPECT_EQ(left, c.left) << c.what;
    // The displayed list and the data behind it must shrink together.
    EXPECT_EQ(view->otherCardsData().size(), c.left.size()) << c.what;
    EXPECT_EQ(view->scrollIndex(), c.scroll) << c.what;
    if (c.reply.has("errcode")) {
      EXPECT_EQ(boxes(), (std::vector<std::string>{text("CARD_UPGRADE_ERR")})) << c.what;
      EXPECT_EQ(view->selectCount(), c.picks.size()) << c.what << ": the selection stays";
      // The refusal is logged with its route, errcode 0 too (the channel logs none for it).
      EXPECT_TRUE(warnedNaming(CardUpgradeViewAlt::UPGRADE_ROUTE)) << c.what;
    } else {
      EXPECT_EQ(view->selectCount(), 0u) << c.what;
      EXPECT_TRUE(view->selectedItems().empty()) << c.what;
      // The empty-list notice shows only when the last entry has been consumed.
      EXPECT_EQ(view->nocardMC()->visible(), c.left.empty()) << c.what;
    }
    closeBoxes();
  }
}

// The ids cover text, a missing value, zero, a number with no card and a fraction. The other reply
// fields are plausible, so the id alone causes the refusal.
TEST_F(UpgradeScreenTest, AReplyNamingNoKnownCardIsNoUpgrade) {
  for (const rt::Value& id : {rt::Value("abc"), rt::Value(), rt::Value(0), rt::Value(99999999), rt::Value(1.5)}) {
    SCOPED_TRACE(rt::JSON::stringify(id));
    lines.clear();
    auto view = screen(owned(1, 9001, 1, 30), {owned(2, 9201, 1), owned(3, 9201, 1)});
    tap(view->dataProvider()[0], true);
    rt::Value reply = rt::Value::object({{"expNew", 60}, {"cardLevelNew", 1}});
    // For the undefined value the key is left out altogether, which tests a reply without the
    // field.
    if (!id.isUndefined()) reply.set("cardIdNew", id);
    view->_onUpgradeReply(reply);
    // As before the request: the target, the list and the selection stay; the failure is told.
    EXPECT_EQ(view->target().as<Card>(), nullptr) << "the target record was not replaced";
    EXPECT_EQ(view->orginCardInfo()->get("cardid").toNumber(), 9001);
    EXPECT_EQ(view->dataProvider().size(), 2u);
    EXPECT_EQ(view->selectCount(), 1u);
    EXPECT_EQ(boxes(), (std::vector<std::string>{text("CARD_UPGRADE_ERR")}));
    // One log line has to hold both the warning tag and the route; finding them on separate lines
    // is not enough.
    bool warned = false;
    for (const auto& l : lines)
      warned |= l.find("[WARN]") != std::string::npos && l.find(CardUpgradeViewAlt::UPGRADE_ROUTE) != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_FALSE(overlayUp());
    closeBoxes();
  }
}

// A successful reply keeps the target's order id but gives it the card id and exp of the reply.
// The second case sends exp as the text "20", which must be read as the number 20.
TEST_F(UpgradeScreenTest, ResultMovesTheTargetAndTellsTheLevel) {
  struct Case {
    const char* what;
    rt::Value reply;
    std::string box;
    bool closes;
  } cases[] = {
      {"within the level: no message", rt::Value::object({{"cardIdNew", 9001}, {"expNew", 60}, {"cardLevelNew", 1}}),
       "", false},
      {"a level gained", rt::Value::object({{"cardIdNew", 9003}, {"expNew", "20"}, {"cardLevelNew", 3}}),
       CToolLanguage::o()->getLanguageString(
           "CARD_UPGRADE_MSG_SUCCESS2", rt::Value::object({{"value1", "CARD_NAME_900"}, {"value2", 3}})),
       false},
      {"the top level: the message closes the screen",
       rt::Value::object({{"cardIdNew", 9004}, {"expNew", 0}, {"cardLevelNew", 4}}),
       text("CARD_UPGRADE_MSG_LEVEL_MAX"), true},
  };
  for (auto& c : cases) {
    session->sent.clear();
    auto view = screen(owned(1, 9001, 1, 30), {owned(2, 9003, 3)});
    tap(view->dataProvider()[0], true);
    view->_onUpgradeReply(c.reply);
    EXPECT_EQ(view->expAdd(), 0u) << c.what;
    EXPECT_EQ(view->coinCost(), 0u) << c.what;
    EXPECT_EQ(field(view->target(), "cardOrderId").toNumber(), 1) << c.what;
    EXPECT_EQ(field(view->target(), "cardId").toNumber(), c.reply.get("cardIdNew").toNumber()) << c.what;
    EXPECT_EQ(view->orginCardInfo()->get("cardid").toNumber(), c.reply.get("cardIdNew").toNumber()) << c.what;
    // At the top level the reply's exp is 0 but the preview reads full, 200 of 200, hence the
    // added 200.
    EXPECT_EQ(view->previewExp(), c.reply.get("expNew").toNumber() + (c.closes ? 200 : 0)) << c.what;
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.what;
    // Must come before the route count: closing the top-level message is what closes the screen
    // and sends the card fetch.
    closeBoxes();
    EXPECT_EQ(requestsTo(*session, CardUpgradeViewAlt::CARDS_ROUTE).size(), c.closes ? 1u : 0u) << c.what;
    // Answers the fetch so that the overlay goes down; an error reply is enough for that.
    if (c.closes) session->replyLast(rt::Value::object({{"errcode", 1}}));
    EXPECT_FALSE(overlayUp()) << c.what;
  }
}

// Closing first fetches the card list and leaves the host module only when the reply arrives.
// Whatever the reply, the overlay goes down and the host is left; only a readable list replaces
// the stored one.
TEST_F(UpgradeScreenTest, CloseStoresTheCardsOnlyFromAGoodReply) {
  auto host = CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardUpgraderStarling");
  struct Case {
    const char* what;
    rt::Value reply;
    double first;  // the order id of the first record in "CDataCards" afterwards; 50 is the list as it was
  } cases[] = {
      {"a good reply is stored", rt::Value::object({{"allcards", rt::Value::array({rt::Value::object(
                                                      {{"cardorderid", 7}, {"cardid", 9001}})})}}),
       7},
      {"a refused fetch keeps the list", rt::Value::object({{"errcode", 500}}), 50},
      {"an unreadable list keeps it too", rt::Value::object({{"allcards", "x"}}), 50},
  };
  for (auto& c : cases) {
    // Order id 50 appears in no reply, so finding it afterwards proves the old list was kept.
    CEngine::setData("CDataCards", rt::Value::array({owned(50, 9001, 1)}));
    // The host has to be entered first, or its being left at the end would prove nothing.
    CEngine::enterModule("CModuleCardUpgraderStarling", rt::Value::array());
    auto view = screen(owned(1, 9001, 1), {});
    view->_onCloseButtonClicked();
    EXPECT_TRUE(overlayUp()) << c.what;
    session->replyLast(c.reply);
    EXPECT_FALSE(overlayUp()) << c.what;
    EXPECT_FALSE(host->isEnter()) << c.what << ": the host is left either way";
    const rt::Value cards = CEngine::getData("CDataCards");
    // Stops the test before the index below when the stored list does not hold exactly one record.
    ASSERT_EQ(cards.size(), 1u) << c.what;
    // The reply holds plain objects, yet the stored record is read as UserCardData, so this also
    // checks that the list was converted.
    EXPECT_EQ(cards[0].as<UserCardData>()->cardOrderId(), c.first) << c.what;
  }
}

TEST_F(UpgradeScreenTest, ScreenBuildsItsHalfWiresItsButtonsAndFollowsTheCoins) {
  // The screen's named parts come from this library, so it is loaded before the view is created.
  bundle->copySample("card_lib.swf");
  bool done = false;
  CClass::loadSwf({"card_lib.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
  advance(10);
  ASSERT_TRUE(done);
  // Set before the view is built: the coin text must be right at once, without waiting for an
  // account event.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 12345}}));
  auto view = screen(owned(1, 9001, 1), {owned(2, 9001, 1), owned(3, 9201, 1)});
  fl::Stage::main()->addChild(view);
  auto part = view->movieClip1();
  ASSERT_TRUE(part->getChild<fl::DisplayObject>("closeButton"));
  auto textOf = [&](const char* name) { return part->getChild<fl::TextField>(name)->text(); };
  EXPECT_EQ(textOf("userCoin"), "12345");
  EXPECT_EQ(textOf("selectTxt"), "0" + text("CARD_UNIT"));
  EXPECT_EQ(textOf("coin"), "0");
  EXPECT_EQ(view->dataProvider().size(), 2u);
  EXPECT_FALSE(part->getChild<fl::MovieClip>("nocardMC")->visible());

  // Dispatches a real click on the named child, so the test fails if a button is not wired to its
  // handler, which direct handler calls would miss.
  auto click = [&](const char* name) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    part->getChild<fl::DisplayObject>(name)->dispatchEvent(e);
  };
  click("allButton");
  EXPECT_EQ(view->selectCount(), 2u);
  EXPECT_EQ(textOf("selectTxt"), "2" + text("CARD_UNIT"));
  EXPECT_EQ(textOf("coin"), "90");  // 60 x 1.5
  // Both cards are unlevelled and not rare, so no question box comes between the click and the
  // request.
  click("upgradeButton");
  EXPECT_EQ(upgrades(), (std::vector<std::string>{R"({"cardOid":1,"costCardsOid":[2,3]})"}));
  // Ends the request with a failure, whose box is then closed.
  session->replyLast(rt::Value::object({{"errcode", 3}}));
  closeBoxes();

  // The coin text follows the account event itself; the stored user info is not changed here.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::Value::object({{"coin", 777}}));
  EXPECT_EQ(textOf("userCoin"), "777");
  fl::Stage::main()->removeChild(view);
  // Disposing must drop the bus listener. The part is still held by this test, so its text can be
  // read afterwards and must stay at 777 when 5 is announced.
  view->dispose();
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::Value::object({{"coin", 5}}));
  EXPECT_EQ(textOf("userCoin"), "777") << "a disposed screen no longer follows the account";
}
