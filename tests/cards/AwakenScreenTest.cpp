// The awakening screen: its build, the one choice and its cost, the checks before the request, the reply,
// the result message, the close and the sort.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UpgradeFixture.h"
#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "detail/CModuleCardShow.h"
#include "detail/CardDetailFaces.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CModuleManager.h"
#include "rewards/CardFaces.h"
#include "rewards/RewardBox.h"
#include "kernel/CToolString.h"
#include "rt/Json.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashRootNode.h"

namespace {

// Drives the awakening screen against a scripted session and checks its list, cost, requests and
// messages. awakenRow() makes card rows whose flag marks an awakened form; SetUp registers them
// with a cost table, loads the libraries and puts the root node on the stage. A test builds a
// screen with awakenScreen(), picks an entry through tap(), calls the button's handler, answers
// with replyLast() and reads the screen back through small helpers. The session, the root node and
// the stored data are shared by the cases of a loop, so the loops reset what the next case depends
// on.
rt::Value awakenRow(int id, int type, int level, int rarity, int awakened) {
  rt::Value row = upgradeRow(id, type, level, rarity, 1);
  row.set("awaken", awakened);
  return row;
}

}  // namespace

// Message boxes sit on the global root node, not inside the screen, so boxes() and closeBoxes()
// look there. A box left open by one case would be counted in the next.
class AwakenScreenTest : public UpgradeRulesTest {
 protected:
  // Runs once, before the first test's SetUp; the tests look their modules up by name.
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    UpgradeRulesTest::SetUp();
    // The recording face keeps the card it shows.
    CardFaces::install(nullptr);
    // Type 940 (rarity 4) awakens into 9403; type 950 (rarity 5) into 9503; type 960 (rarity 4) has levels 9
    // and 10; the fixture's types have no awakened form.
    auto* assets = CEngine::assetManager();
    rt::Value base = JsonManager::o()->getJson("cardbase", false);
    // The flag, the last argument, marks 9403 and 9503 as awakened forms. Note that 9503 has level
    // 2: the level is the third argument and does not have to match the id's last digit.
    for (const auto& row : {awakenRow(9401, 940, 1, 4, 0), awakenRow(9402, 940, 2, 4, 0), awakenRow(9403, 940, 3, 4, 1),
                            awakenRow(9501, 950, 1, 5, 0), awakenRow(9503, 950, 2, 5, 1), awakenRow(9609, 960, 9, 4, 0),
                            awakenRow(9610, 960, 10, 4, 0)})
      base.push(row);
    assets->addObject("cardbase", base);
    // The cost goes by the rarity of the card given up. The rarity-4 cost is text while the others
    // are numbers, and the tests expect the number 4000 from it all the same.
    assets->addObject("cardLevelup", rt::Value::array({rt::Value::object({{"rarity", 2}, {"awakencoin", 1000}}),
                                                       rt::Value::object({{"rarity", 4}, {"awakencoin", "4000"}}),
                                                       rt::Value::object({{"rarity", 5}, {"awakencoin", 9000}})}));
    rt::Value lang = JsonManager::o()->getJson("lang_cn", false);
    for (const char* key : {"CARD_NAME_940", "CARD_NAME_950", "CARD_NAME_960"}) lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
    assets->addObject("lang_cn", lang);
    // Done after the tables are registered, so that cards and names are looked up with the new
    // rows.
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();

    // Connected before a screen exists: requests are kept in the session's sent list, and a test
    // answers the latest one with replyLast().
    session = connectScriptedSession();
    bundle.emplace();
    bundle->copySample("msgbox.swf");
    bundle->copySample("card_lib.swf");
    // Clears what earlier tests have loaded, so that the load below starts from the samples just
    // copied.
    forgetLoadedLibraries();
    // The message boxes appear on a layer of this node, so it has to be on the stage before a
    // screen opens one.
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bool done = false;
    CClass::loadSwf({"msgbox.swf", "card_lib.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The load reports through its callback while time advances; without the libraries the test
    // stops here.
    advance(10);
    ASSERT_TRUE(done);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
  }
  // Boxes are closed first, while the root node and the libraries are still in place. The card
  // faces are installed again near the end because SetUp replaced them globally.
  void TearDown() override {
    closeBoxes();
    // The mode is static state and would otherwise carry over into later tests.
    RewardBox::SetDoNotDisturbMode(false);
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    installCardDetailFaces();
    UpgradeRulesTest::TearDown();
  }
  // The screen over the target, built on the stage.
  std::shared_ptr<CardAwakenViewAlt> awakenScreen(const rt::Value& target, std::vector<rt::Value> candidates) {
    rt::Value list = rt::Value::array();
    for (auto& c : candidates) list.push(c);
    auto view = std::make_shared<CardAwakenViewAlt>(rt::Value::array({target, list}));
    // The caller takes the screen off the stage again, at the latest through TearDown, which
    // empties the stage.
    fl::Stage::main()->addChild(view);
    return view;
  }
  static std::string text(const char* key) { return CToolLanguage::o()->getLanguageString(key); }
  // Lists the texts of the open boxes from the bottom up. A closed box can still be on the layer,
  // so it is skipped by its flag.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  // Closing a box has the effect of confirming it: after a successful awakening it makes the
  // screen close and fetch the cards. The walk runs backwards because a closed box may leave the
  // layer.
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) m->close();
  }
  // Each request is compared as JSON text, which checks the keys, their order and the values in
  // one go.
  std::vector<std::string> awakens() const {
    std::vector<std::string> out;
    for (const auto& s : requestsTo(*session, CardAwakenViewAlt::AWAKEN_ROUTE)) out.push_back(rt::JSON::stringify(s.msg));
    return out;
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  // Keeps the order in which the list holds its entries; the sorting test depends on it.
  static std::vector<double> orderIds(const std::shared_ptr<CardAwakenViewAlt>& view) {
    std::vector<double> out;
    for (const auto& e : view->dataProvider().items()) out.push_back(field(e, "cardorderid").toNumber());
    return out;
  }
  static double previewId(const std::shared_ptr<CardAwakenViewAlt>& view) {
    return view->previewCardInfo()->get("cardid").toNumber();
  }
  // Reads the card held by the drawn face, whereas previewId() reads the screen's own record.
  // Checking both catches a preview that changed without its face.
  static double facedId(const std::shared_ptr<CardAwakenViewAlt>& view) {
    return view->cardView()->cardinfo()->get("cardid").toNumber();
  }
  // The named child must exist, since the pointer is used without a check.
  static std::string fieldText(const std::shared_ptr<fl::MovieClip>& part, const char* name) {
    return part->getChild<fl::TextField>(name)->text();
  }

  std::shared_ptr<FakeSessionClient> session;
  // Optional, so that it can be created in SetUp and released in TearDown after the loaded
  // libraries are forgotten.
  std::optional<LibraryBundle> bundle;
};

TEST_F(AwakenScreenTest, ScreenBuildsItsPartsAndFollowsTheCoins) {
  // Set before the screen is built. The amount lies above the limit of 10000000 passed to the
  // formatter, so a shortened text is expected; the comparison with the plain digits makes sure
  // that the formatter really changed something.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 12345678}}));
  auto view = awakenScreen(owned(1, 9401, 2), {owned(2, 9401, 1)});
  auto part3 = view->movieClip1();
  EXPECT_EQ(fieldText(part3, "userCoin"), CToolNumberChange::numberToString(12345678, 10000000));
  EXPECT_NE(fieldText(part3, "userCoin"), "12345678");
  EXPECT_EQ(fieldText(part3, "coin"), "0");
  EXPECT_EQ(view->awakenCardId(), 9403);
  // The expected text comes from a fresh card 9403, so the skill shown has to be that of the
  // awakened form and not of the target 9401.
  auto awakened = std::make_shared<Card>();
  ASSERT_TRUE(awakened->initWithCardid(9403));
  EXPECT_EQ(fieldText(view->movieClip2(), "awakenSkill"),
            CardDataManager::getCardSkillText(awakened).get("short").toString());
  EXPECT_EQ(previewId(view), 9401);
  EXPECT_EQ(facedId(view), 9401);
  EXPECT_EQ(view->cardView()->scaleX(), 0.62);
  EXPECT_FALSE(view->nocardMC()->visible());

  // The rule panel: hidden, on top, presses stop on it.
  auto rule = view->ruleContent();
  EXPECT_FALSE(rule->visible());
  EXPECT_EQ(view->getChildAt(view->numChildren() - 1), rule);
  auto click = [](const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  };
  click(part3->getChild<fl::DisplayObject>("ruleBtn"));
  EXPECT_TRUE(rule->visible());
  bool reachedBelow = false;
  // The probe is attached to the panel itself, behind the panel's own listener. It stays silent
  // only if that listener stops the event at once, not merely its way up to the parents.
  rt::EventListener below([&](rt::Event&) { reachedBelow = true; });
  rule->addEventListener(fl::MouseEvent::MOUSE_DOWN, below);
  fl::MouseEvent down(fl::MouseEvent::MOUSE_DOWN);
  rule->dispatchEvent(down);
  EXPECT_FALSE(reachedBelow) << "a press on the panel stops there";
  rule->removeEventListener(fl::MouseEvent::MOUSE_DOWN, below);
  click(rule->getChild<fl::DisplayObject>("okBtn"));
  EXPECT_FALSE(rule->visible());

  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::Value::object({{"coin", 777}}));
  EXPECT_EQ(fieldText(part3, "userCoin"), "777");
  // part3 keeps the panel alive past the disposal, so its text can still be read; a listener left
  // on the bus would turn 777 into 5.
  fl::Stage::main()->removeChild(view);
  view->dispose();
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataUserInfo_RemoteData, false,
                                            rt::Value::object({{"coin", 5}}));
  EXPECT_EQ(fieldText(part3, "userCoin"), "777") << "a disposed screen no longer follows the account";
}

// The steps build on one another on a single screen. The cost follows the chosen card, but the
// preview follows the target: 9403 whichever card is chosen, and 9401 again once the choice is
// cleared.
TEST_F(AwakenScreenTest, OneChoiceAtATimeWithTheCostOfItsRarity) {
  auto view = awakenScreen(owned(1, 9401, 1), {owned(2, 9401, 1), owned(3, 9501, 1), owned(4, 9001, 1)});
  auto entries = view->dataProvider();
  // Finds an entry by order id, as positions depend on the sort; an unknown id gives a null value.
  auto entryOf = [&](double orderId) {
    for (const auto& e : entries.items())
      if (field(e, "cardorderid").toNumber() == orderId) return e;
    return rt::Value(nullptr);
  };
  // Collects the marked entries of the whole list, so an earlier choice that kept its mark would
  // show up as a second id.
  auto chosen = [&] {
    std::vector<double> out;
    for (const auto& e : view->dataProvider().items())
      if (field(e, "isSelected").truthy()) out.push_back(field(e, "cardorderid").toNumber());
    return out;
  };
  struct Step {
    const char* what;
    double orderId;
    bool selected;
    std::vector<double> chosen;
    uint32_t cost;
    double preview;
  } steps[] = {
      {"a rarity-4 card", 2, true, {2}, 4000, 9403},
      {"another card moves the choice", 3, true, {3}, 9000, 9403},
      {"a rarity-2 card", 4, true, {4}, 1000, 9403},
      {"the chosen card again clears it", 4, false, {}, 0, 9401},
  };
  for (const auto& s : steps) {
    tap(entryOf(s.orderId), s.selected);
    EXPECT_EQ(chosen(), s.chosen) << s.what;
    EXPECT_EQ(view->coinCost(), s.cost) << s.what;
    EXPECT_EQ(fieldText(view->movieClip1(), "coin"), std::to_string(s.cost)) << s.what;
    // An empty choice is reported as order id 0, as in the last step, where card 4 is tapped off.
    EXPECT_EQ(view->selectedCardOrderId(), s.chosen.empty() ? 0u : static_cast<uint32_t>(s.orderId)) << s.what;
    EXPECT_EQ(previewId(view), s.preview) << s.what;
    EXPECT_EQ(facedId(view), s.preview) << s.what;
  }
}

// The coins are compared with the cost of the current choice. With 3999 against 4000 the coin
// message comes; with nothing chosen the cost is 0, so even 0 coins pass and the message is about
// the missing card; exactly 4000 is enough.
TEST_F(AwakenScreenTest, AwakenButtonChecksCoinsThenTheChoice) {
  struct Case {
    const char* what;
    double coins;
    bool choose;
    std::string box;  // "" when the request goes out
  } cases[] = {
      {"coins short of the chosen card's cost", 3999, true, text("NO_COIN_TIP")},
      {"nothing chosen, even without coins", 0, false, text("CARD_UPGRADE_ERR_CARD")},
      {"enough coins and a card", 4000, true, ""},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that awakens() shows this case's requests alone.
    session->sent.clear();
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", c.coins}}));
    auto view = awakenScreen(owned(1, 9401, 1), {owned(7, 9402, 2)});
    if (c.choose) tap(view->dataProvider()[0], true);
    view->_onAwakenButtonClicked();
    if (c.box.empty()) {
      EXPECT_TRUE(boxes().empty()) << c.what;
      EXPECT_EQ(awakens(), (std::vector<std::string>{R"({"cardOid":1,"costCardOid":7})"})) << c.what;
      EXPECT_TRUE(overlayUp()) << c.what;
      // Choosing the card had put 9403 into the preview. Sending the request brings back 9401, and
      // after the refusal it stays there although the card is still chosen.
      EXPECT_EQ(previewId(view), 9401) << c.what << ": the own face while the request is out";
      // An errcode of 0 is still treated as a refusal; the successful awakening replies in these
      // tests carry no errcode at all.
      session->replyLast(rt::Value::object({{"errcode", 0}}));
      EXPECT_FALSE(overlayUp()) << c.what;
      EXPECT_EQ(boxes(), (std::vector<std::string>{text("CARD_UPGRADE_ERR")})) << c.what;
      EXPECT_EQ(orderIds(view), (std::vector<double>{7})) << c.what << ": the list stays";
      EXPECT_EQ(view->selectedCardOrderId(), 7u) << c.what << ": the choice stays";
      EXPECT_EQ(previewId(view), 9401) << c.what;
    } else {
      EXPECT_EQ(boxes(), (std::vector<std::string>{c.box})) << c.what;
      EXPECT_TRUE(awakens().empty()) << c.what;
    }
    closeBoxes();
    fl::Stage::main()->removeChild(view);
  }
}

// The candidates all show card 9401 and differ in their order ids alone, so the right one has to
// be removed by order id and not by card id.
TEST_F(AwakenScreenTest, SuccessRemovesTheCostCardThenTellsAndCloses) {
  struct Case {
    const char* what;
    int count;   // candidates, order ids 11, 12, ...
    int chosen;  // list position
    int scroll;
  } cases[] = {
      {"the first entry", 3, 0, 0},
      {"the entry at position 5", 7, 5, 4},
      {"the only entry", 1, 0, 0},
  };
  // In these cases the list scrolls to the position before the removed entry, 5 giving 4, and
  // stays at 0 when the first one goes. The single-entry case leaves the list empty, which brings
  // up the no-card sign.
  for (const auto& c : cases) {
    session->sent.clear();
    std::vector<rt::Value> candidates;
    for (int i = 0; i < c.count; ++i) candidates.push_back(owned(11 + i, 9401, 1));
    auto view = awakenScreen(owned(1, 9402, 2), candidates);
    // Read from the list before the tap, because the screen sorts its entries and position and
    // order id need not run in step.
    const double removed = field(view->dataProvider()[c.chosen], "cardorderid").toNumber();
    tap(view->dataProvider()[c.chosen], true);
    view->_onAwakenButtonClicked();
    // An empty object is a success.
    session->replyLast(rt::Value::object());
    EXPECT_EQ(view->dataProvider().size(), static_cast<size_t>(c.count - 1)) << c.what;
    for (double id : orderIds(view)) EXPECT_NE(id, removed) << c.what;
    EXPECT_EQ(view->scrollIndex(), c.scroll) << c.what;
    EXPECT_EQ(view->nocardMC()->visible(), c.count == 1) << c.what;
    EXPECT_EQ(view->coinCost(), 0u) << c.what;
    EXPECT_EQ(view->selectedCardOrderId(), 0u) << c.what;
    EXPECT_EQ(previewId(view), 9403) << c.what << ": the awakened face after the result";
    // The text field keeps a line break as "\r".
    std::string message = text("COMMON_CONGRATULATION") + "\r" + text("CARD_UPGRADE_MSG_AWAKEN");
    // The name takes the place of {0}. SetUp maps the key CARD_NAME_940 to itself, so the key
    // appears here as the name.
    message.replace(message.find("{0}"), 3, "CARD_NAME_940");
    EXPECT_EQ(boxes(), (std::vector<std::string>{message})) << c.what;
    EXPECT_TRUE(requestsTo(*session, CardAwakenViewAlt::CARDS_ROUTE).empty()) << c.what;
    // Stands for the player's confirmation. Up to this point no cards were requested; closing the
    // box sends exactly one such request.
    closeBoxes();
    EXPECT_EQ(requestsTo(*session, CardAwakenViewAlt::CARDS_ROUTE).size(), 1u) << c.what << ": confirm closes";
    // The fetch is answered even though its content does not matter here: the reply is what takes
    // the loading overlay down.
    session->replyLast(rt::Value::object({{"errcode", 1}}));
    EXPECT_FALSE(overlayUp()) << c.what;
    fl::Stage::main()->removeChild(view);
  }
}

TEST_F(AwakenScreenTest, CloseStoresTheCardsOnlyFromAGoodReply) {
  auto host = CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardUpgraderStarling");
  struct Case {
    const char* what;
    rt::Value reply;
    double first;  // the first order id in "CDataCards" afterwards; 50 is the list as it was
  } cases[] = {
      {"a good reply is stored",
       rt::Value::object({{"allcards", rt::Value::array({rt::Value::object({{"cardorderid", 7}, {"cardid", 9403}})})}}), 7},
      {"a refused fetch keeps the list", rt::Value::object({{"errcode", 500}}), 50},
  };
  for (const auto& c : cases) {
    // Stored anew for each case. Both possible lists hold a single card, so the order id, 7 or 50,
    // tells which one is in place afterwards.
    CEngine::setData("CDataCards", rt::Value::array({owned(50, 9001, 1)}));
    // The host has to be entered first, otherwise finding it left at the end would prove nothing.
    CEngine::enterModule("CModuleCardUpgraderStarling", rt::Value::array());
    auto view = awakenScreen(owned(1, 9401, 1), {});
    view->_onCloseButtonClicked();
    EXPECT_TRUE(overlayUp()) << c.what;
    session->replyLast(c.reply);
    EXPECT_FALSE(overlayUp()) << c.what;
    EXPECT_FALSE(host->isEnter()) << c.what << ": the host is left either way";
    const rt::Value cards = CEngine::getData("CDataCards");
    ASSERT_EQ(cards.size(), 1u) << c.what;
    // The reply carried a plain object, yet the stored card is read as UserCardData, so storing
    // has to convert it.
    EXPECT_EQ(cards[0].as<UserCardData>()->cardOrderId(), c.first) << c.what;
    fl::Stage::main()->removeChild(view);
  }
}

// With no form to preview, a choice changes the cost but not the face. The cost is that of the
// card given up, 1000 for rarity 2, and does not depend on the target having an awakened form.
TEST_F(AwakenScreenTest, TargetWithoutAnAwakenedFormKeepsItsOwnFace) {
  auto view = awakenScreen(owned(1, 9001, 1), {owned(2, 9002, 2)});
  EXPECT_EQ(view->awakenCardId(), -1);
  EXPECT_EQ(fieldText(view->movieClip2(), "awakenSkill"), "");
  EXPECT_TRUE(logged("CardAwakenViewAlt: card 9001 has no awakened form; no skill is shown"));
  tap(view->dataProvider()[0], true);
  EXPECT_EQ(view->coinCost(), 1000u);
  EXPECT_EQ(previewId(view), 9001);
  EXPECT_EQ(facedId(view), 9001);
  // The screen does not hold the request back for want of an awakened form; the refusal in the
  // reply then leads to the usual error box.
  view->_onAwakenButtonClicked();
  EXPECT_EQ(awakens(), (std::vector<std::string>{R"({"cardOid":1,"costCardOid":2})"})) << "the server decides";
  session->replyLast(rt::Value::object({{"errcode", 3}}));
  EXPECT_EQ(boxes(), (std::vector<std::string>{text("CARD_UPGRADE_ERR")}));
}

TEST_F(AwakenScreenTest, EntriesSortAsText) {
  // The levels are 9, 10 and 1 in this order. As text "1" comes before "10" and "10" before "9",
  // which gives the order ids 4, 3, 2; sorting by number would give 4, 2, 3.
  auto view = awakenScreen(owned(1, 9401, 1), {owned(2, 9609, 9), owned(3, 9610, 10), owned(4, 9401, 1)});
  EXPECT_EQ(orderIds(view), (std::vector<double>{4, 3, 2})) << "ascending as text: 1, 10, 9";
  // Exactly one of the eight sort options may be marked, and it has to be the one that the list
  // was first sorted by.
  std::vector<double> selectedTypes;
  for (const auto& o : view->sortContentArray().items())
    if (o.get("isSelected").truthy()) selectedTypes.push_back(o.get("type").toNumber());
  EXPECT_EQ(view->sortContentArray().size(), 8u);
  EXPECT_EQ(selectedTypes, (std::vector<double>{CSelectListItemTypeConsts::SSLIST_SORT_LEVEL_LH}));
  // Reversing the text order gives 9, 10, 1, hence 2, 3, 4; by number the card with level 10 would
  // lead.
  view->_onSortListChanged(rt::Value::object({{"type", CSelectListItemTypeConsts::SSLIST_SORT_LEVEL_HL}}));
  EXPECT_EQ(orderIds(view), (std::vector<double>{2, 3, 4})) << "descending as text: 9, 10, 1";
}

TEST_F(AwakenScreenTest, BigCardTapShowsTheFormPreviewed) {
  // SetUp does not copy this library, and it has to be in the bundle before the first tap opens
  // the card module.
  bundle->copySample("cardshow.swf");
  auto view = awakenScreen(owned(1, 9401, 1), {owned(2, 9402, 2)});
  auto show = std::dynamic_pointer_cast<CModuleCardShow>(
      CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow"));
  ASSERT_TRUE(show);
  // The click goes to the place that holds the big card, not to the face drawn in it.
  auto tapCard = [&] {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    view->movieClip2()->getChild<fl::DisplayObject>("cardPos")->dispatchEvent(e);
  };
  struct Case {
    const char* what;
    bool choose;
    double shown;
  } cases[] = {{"nothing chosen: the target", false, 9401}, {"a card chosen: the awakened form", true, 9403}};
  // Both cases use the same screen: the first tap comes before a choice, and the second case makes
  // the choice and taps again.
  for (const auto& c : cases) {
    if (c.choose) tap(view->dataProvider()[0], true);
    tapCard();
    // Gives the module time to load its library and show the card.
    advance(10);
    EXPECT_TRUE(show->isEnter()) << c.what;
    ASSERT_TRUE(show->cardInfo()) << c.what;
    // Compares the pointers, so the module has to show the very card object of the preview and not
    // an equal copy.
    EXPECT_EQ(show->cardInfo(), view->previewCardInfo()) << c.what;
    EXPECT_EQ(show->cardInfo()->get("cardid").toNumber(), c.shown) << c.what;
    // Left after each case, so that isEnter() in the next one can come only from the new tap.
    CEngine::exitModule("CModuleCardShow");
  }
}
