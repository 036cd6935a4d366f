// The deck overview: its module's arrivals and failures, the slots and markers, set-default, returns
// to the stage, card taps and the guide hooks.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "CardScreensFixture.h"
#include "data/CDataCards.h"
#include "services/FeatureServices.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "shop/CModuleVip.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "fl/MovieClip.h"
#include "assets/CImageUtils.h"

namespace {

// Registered under the name CModuleVip, so the overview's jump to the VIP screen lands here and is
// recorded as an entry instead of opening the shop.
class CardGroupVipStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CardGroupVipStandIn, CModuleBase, "kestrove.tests")
 public:
  CardGroupVipStandIn() : CModuleRecordingPlaceholder("CModuleVip") {}
};

// Each test starts with four held decks: 1 with two cards, 2 with three and marked default, 3
// empty, 4 with one. Several expectations rest on that layout. The helpers go through group(),
// which tests false while no overview exists, so a test that may have failed to open one asserts
// group() first.
class CardGroupTest : public CardScreensTest {
 protected:
  void SetUp() override {
    CardScreensTest::SetUp();
    holdDecks(rt::Value::array({deck(1, {1, 2}), deck(2, {3, 4, 5}, true), deck(3, {}), deck(4, {6})}));
  }
  // Reads the list's data rather than its cells. An empty-slot marker comes out as id 0, so one
  // comparison covers the cards, their order and the padding.
  static std::vector<double> shown() { return ids(group()->cardlist()->scrollBox()->dataProvider); }
  static std::shared_ptr<fl::InteractiveObject> btn(const char* name) { return group()->button(name); }
  static std::string field(const char* name) { return group()->field(name)->text(); }
  static int slotFrame() { return group()->cardIndexMC()->currentFrame(); }
  // One flag per deck in the order "CDataDeck" holds them, so a position here is an array index,
  // not a deck id. It reads the data module, which shows whether a reply was really stored and not
  // merely drawn.
  static std::vector<bool> defaults() {
    std::vector<bool> out;
    for (const auto& d : CEngine::getData("CDataDeck").items()) out.push_back(d.as<DeckData>()->isDefault());
    return out;
  }
  // Imitates a pick in the slot menu: exactly one entry is marked selected, then that entry goes
  // to the handler. The index id - 1 relies on the entries being ordered by deck id from 1, so
  // slot 3 is entry 2.
  void chooseSlot(int id) {
    for (const auto& e : group()->cardSwitchContentArr().items()) e.set("isSelected", e.get("deckId").toNumber() == id);
    group()->_onUserScrollListSelectHandler(group()->cardSwitchContentArr()[id - 1]);
  }
};

// Entering again without leaving must replace the previous view. With two entries, a scene left
// behind would make the depth two more than at the start, and a forgotten listener would keep the
// bus answering true after the leave.
TEST_F(CardGroupTest, EnteredAgainTheLastViewsListenersAndSceneGo) {
  auto* bus = CEventBus::sharedBus();
  // Taken before the first entry, so both rounds compare with the same starting depth.
  const size_t depth = VUXDirector::o()->sceneStack().size();
  // Once, then twice with no leave between: after the leave the bus holds no listener of the screen's.
  for (int entries : {1, 2}) {
    SCOPED_TRACE(entries);
    for (int i = 0; i < entries; ++i) {
      openGroup(ownedCards(6));
      ASSERT_TRUE(group());
    }
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
    EXPECT_TRUE(bus->hasEventListener(CardGroupMainView::CLOSE_EVENT));
    CEngine::exitModule("CModuleCardGroup");
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    EXPECT_FALSE(bus->hasEventListener(CardGroupMainView::CLOSE_EVENT));
  }
}

// Deck 2 holds three cards against a minimum of eight: the list is padded to eight entries, while
// the count label gives only the real cards and turns red because three falls short.
TEST_F(CardGroupTest, TheDefaultDeckIsShownPaddedToTheMinimum) {
  openGroup(ownedCards(6));
  ASSERT_TRUE(group());
  EXPECT_EQ(group()->_getCurDeckId(), 2);
  EXPECT_EQ(slotFrame(), 2);
  EXPECT_EQ(shown(), (std::vector<double>{3, 4, 5, 0, 0, 0, 0, 0}));  // 3 cards, 5 markers
  EXPECT_EQ(group()->deckCardEmptyCount(), 5u);
  EXPECT_EQ(field("curCardNum"), "3");
  EXPECT_EQ(group()->field("curCardNum")->textColor(), 0xFF0000u);
  EXPECT_EQ(field("totalCards"), "6");
  EXPECT_EQ(field("curCardGroup"), text("SSLIST_DECK_2"));
  EXPECT_TRUE(btn("edit_btn")->visible());
  // Refreshing without arguments changes nothing; a slot without a deck shows only markers.
  group()->refreshView();
  EXPECT_EQ(shown().size(), 8u);
  chooseSlot(3);
  EXPECT_EQ(shown(), std::vector<double>(8, 0));
  EXPECT_EQ(field("curCardNum"), "0");
  EXPECT_EQ(slotFrame(), 3);
  // A card opens the detail with upgrade and guide; a marker does nothing.
  chooseSlot(1);
  tapOn(group()->cardlist()->scrollBox()->units()[0]);
  // Deck 1 has two cards, so cell 2 is its first marker. Two taps with a single recorded entry
  // prove that the marker opened nothing.
  tapOn(group()->cardlist()->scrollBox()->units()[2]);
  ASSERT_EQ(cardShow()->entered.size(), 1u);
  EXPECT_TRUE(cardShow()->entered[0].get("showUpgrade").asBool());
  EXPECT_TRUE(cardShow()->entered[0].get("showGuide").asBool());
  EXPECT_EQ(cardShow()->entered[0].get("card").as<Card>()->get("cardorderid").toNumber(), 1);
  // The VIP badge leads to the VIP screen.
  auto manager = CEngine::sharedEngine()->moduleManager();
  // The real module gives up the name before the recording one takes it, and both steps come
  // before the tap, because the jump finds its target by name.
  manager->unregister(rt::Value("CModuleVip"));
  manager->register_<CardGroupVipStandIn>();
  tapOn(group()->button("vipMC"));
  auto vip = std::dynamic_pointer_cast<CModuleRecordingPlaceholder>(manager->getModule("CModuleVip"));
  ASSERT_TRUE(vip);
  EXPECT_EQ(vip->entries().size(), 1u);
  manager->unregister(rt::Value("CModuleVip"));
  // Puts the real module back, since the recording one would otherwise answer later lookups of
  // CModuleVip in this manager.
  manager->register_<CModuleVip>();
}

TEST_F(CardGroupTest, WithoutADefaultDeckSlotOneShowsAndEditingLockedHidesTheEditButton) {
  ButtonService::inst()->cardEditUnlocked(false);
  holdDecks(rt::Value::array({deck(1, {1}), deck(2, {2})}));
  openGroup(ownedCards(3));
  ASSERT_TRUE(group());
  EXPECT_EQ(group()->_getCurDeckId(), 1);
  // Deck 1 is shown although no deck is marked default: its one card and seven markers make eight.
  EXPECT_EQ(shown(), (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(btn("edit_btn")->visible());
  EXPECT_EQ(group()->field("curCardNum")->textColor(), 0xFFFFFFu);  // red only while editing is unlocked
  // Two decks only: slot 4 is an empty deck.
  chooseSlot(4);
  EXPECT_EQ(group()->curDeck()->deckId(), 4);
  EXPECT_EQ(shown(), std::vector<double>(8, 0));
}

// Both "ok" and "update ok" count as success. Another status or an error code leaves the default
// where it was, and an empty deck is turned down before any request is sent.
TEST_F(CardGroupTest, SetDefaultFindsDecksByIdAndKeepsOneDefault) {
  struct Case {
    const char* what;
    int slot;
    rt::Value reply;  // undefined: no request expected
    // Expected default flags after the reply, in held order. Slot 4 succeeding gives false, false,
    // false, true: the old default on deck 2 is cleared in the same step.
    std::vector<bool> decks;
    // A leading '!' marks literal text, compared without that sign; anything else is a language
    // key that goes through text().
    std::string box;
  } cases[] = {
      {"already default", 2, rt::Value::object({{"status", "ok"}}), {false, true, false, false}, "CARDGROUD_SET_SUCCESS"},
      {"slot 4", 4, rt::Value::object({{"status", "update ok"}}), {false, false, false, true}, "CARDGROUD_SET_SUCCESS"},
      {"another status", 1, rt::Value::object({{"status", "fail"}}), {false, true, false, false}, "CARDGROUD_SET_FAILURE"},
      {"an error", 1, rt::Value::object({{"errcode", 5}, {"errmsg", "不行"}}), {false, true, false, false}, "!不行"},
      {"an empty deck", 3, rt::Value(), {false, true, false, false}, "!没有卡牌的卡组不能设为默认！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Held afresh for each case because a success moves the default: after the slot 4 case deck 4
    // would still carry it, and the flags expected next would be wrong.
    holdDecks(rt::Value::array({deck(1, {1, 2}), deck(2, {3, 4, 5}, true), deck(3, {}), deck(4, {6})}));
    if (groupModule()->isEnter()) CEngine::exitModule("CModuleCardGroup");
    for (auto& b : boxes()) (void)b;
    openGroup(ownedCards(6));
    ASSERT_TRUE(group());
    chooseSlot(c.slot);
    // Cleared after the opening and the slot choice, so what is counted below comes from the
    // button press alone.
    session->sent.clear();
    tapOn(btn("set_default_btn"));
    auto sent = sentTo(CardGroupMainView::SET_DEFAULT_ROUTE);
    if (c.reply.isUndefined()) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].msg.get("defaultDeckid").toNumber(), c.slot);
      answer(CardGroupMainView::SET_DEFAULT_ROUTE, c.reply);
    }
    EXPECT_EQ(defaults(), c.decks);
    std::string expected = c.box[0] == '!' ? c.box.substr(1) : text(c.box);
    auto shownBoxes = boxes();
    EXPECT_NE(std::find(shownBoxes.begin(), shownBoxes.end(), expected), shownBoxes.end());
    // Empties the layer between cases. The second case expects the same success text as the first,
    // so a box left over could satisfy it by itself.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
}

// One screen stays open through all the steps, so each step builds on the slot, filters and sent
// list left by the one before; reordering them changes what they test.
TEST_F(CardGroupTest, SetDefaultEdges) {
  // Decks 1 and 2 only, no default: slot 2 becomes the one default; a slot the module lacks changes
  // nothing (logged); a dimmed button sends nothing.
  holdDecks(rt::Value::array({deck(1, {1}), deck(2, {2})}));
  openGroup(ownedCards(3));
  chooseSlot(2);
  tapOn(btn("set_default_btn"));
  answer(CardGroupMainView::SET_DEFAULT_ROUTE, rt::Value::object({{"status", "update ok"}}));
  EXPECT_EQ(defaults(), (std::vector<bool>{false, true}));
  // Deck 2 vanishes from the data module while the overview is open and showing it.
  CEngine::setData("CDataDeck", rt::Value::array({rt::Value(std::make_shared<DeckData>(deck(1, {1}, true)))}));
  chooseSlot(2);  // still shows the screen's own deck until refreshed from the module
  group()->cardSwitchContentArr();
  session->sent.clear();
  tapOn(btn("set_default_btn"));
  EXPECT_TRUE(sentTo(CardGroupMainView::SET_DEFAULT_ROUTE).empty());  // slot 2 is gone: an empty deck
  btn("set_default_btn")->setFilters(CImageUtils::GetBrigtnessFilter(-100));
  chooseSlot(1);  // a refresh undims
  EXPECT_FALSE(CardGroupMainView::dimmed(btn("set_default_btn")));
  // Dimmed a second time because the slot choice above has just cleared the filter. The tap then
  // meets a dimmed button on a deck that has a card, so the dimming alone must hold the request
  // back.
  btn("set_default_btn")->setFilters(CImageUtils::GetBrigtnessFilter(-100));
  tapOn(btn("set_default_btn"));
  EXPECT_TRUE(sentTo(CardGroupMainView::SET_DEFAULT_ROUTE).empty());
  // A success for a deck "CDataDeck" does not hold changes nothing.
  btn("set_default_btn")->setFilters({});
  holdDecks(rt::Value::array({deck(1, {1}, true)}));
  tapOn(btn("set_default_btn"));
  // The deck disappears between the request and its reply. The success then finds no deck with id
  // 1, which must end in a log line and not in a failure.
  CEngine::setData("CDataDeck", rt::Value::array());
  answer(CardGroupMainView::SET_DEFAULT_ROUTE, rt::Value::object({{"status", "update ok"}}));
  EXPECT_TRUE(mentions("CDataDeck holds no deck 1"));
}

// The overview has to pick up deck changes made while another scene covers it, without being
// entered again.
TEST_F(CardGroupTest, EachReturnToTheStageRefreshesFromTheDataModules) {
  openGroup(ownedCards(6));
  ASSERT_TRUE(group());
  // The editor (a scene over the overview) saves: deck 2 now holds cards 6 and 5.
  auto above = std::make_shared<VFlashLayerScene>();
  VUXDirector::o()->pushScene(above);
  advance(10);
  // Changed while the overview is covered and before the other scene goes, because coming back to
  // the stage is what triggers the refresh. Deck 2 becomes 6, 5 in that order, followed by six
  // markers.
  holdDecks(rt::Value::array({deck(1, {1, 2}), deck(2, {6, 5}, true), deck(3, {}), deck(4, {6})}));
  VUXDirector::o()->removeScene(above);
  advance(10);
  EXPECT_EQ(shown(), (std::vector<double>{6, 5, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(field("curCardNum"), "2");
}

// Three entries in a row: a good load, a refused one and one whose only card cannot be filled. The
// four cards held by the first are the yardstick for the last, so the order matters.
TEST_F(CardGroupTest, TheModuleBuildsOnceAfterCardsAndArtAndSurvivesFailures) {
  const size_t depth = VUXDirector::o()->sceneStack().size();
  CEngine::enterModule("CModuleCardGroup");
  EXPECT_TRUE(overlayUp());
  EXPECT_TRUE(sentTo(CModuleCardGroup::CARDS_ROUTE).empty());  // after the 40 ms timer
  // 45 ms carries the clock past the 40 ms timer; the check before it shows that nothing is sent
  // on entry itself.
  advance(45);
  ASSERT_EQ(sentTo(CModuleCardGroup::CARDS_ROUTE).size(), 1u);
  answer(CModuleCardGroup::CARDS_ROUTE, rt::Value::object({{"allcards", ownedCards(4)}}));
  // Two cards here against four in the first reply, so the card count below tells which of the two
  // was used.
  answer(CModuleCardGroup::CARDS_ROUTE, rt::Value::object({{"allcards", ownedCards(2)}}));  // ignored
  advance(10);
  ASSERT_TRUE(group());
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth + 1);
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 4u);
  EXPECT_EQ(field("totalCards"), "4");
  CEngine::exitModule("CModuleCardGroup");
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);

  // A failed request: no screen, a box with the server's text, the module stays entered.
  session->sent.clear();
  CEngine::enterModule("CModuleCardGroup");
  advance(45);
  // Code 202 carries no errmsg, so the box is expected to show the language text
  // LOGIN_CONNECT_FAIL.
  answer(CModuleCardGroup::CARDS_ROUTE, rt::Value::object({{"errcode", 202}}));
  advance(10);
  EXPECT_FALSE(group());
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(groupModule()->isEnter());
  auto shownBoxes = boxes();
  EXPECT_NE(std::find(shownBoxes.begin(), shownBoxes.end(), text("LOGIN_CONNECT_FAIL")), shownBoxes.end());
  // The failed load left the module entered without a view, so it is left explicitly before the
  // next opening.
  CEngine::exitModule("CModuleCardGroup");

  // No card to fill: an empty list on screen, the card module keeps its cards.
  session->sent.clear();
  openGroup(rt::Value::array({rt::Value::object({{"cardorderid", 9}, {"cardid", 99991}})}));
  ASSERT_TRUE(group());
  EXPECT_EQ(field("totalCards"), "0");
  // Still the four cards of the first load: a reply from which no card could be filled leaves the
  // held list alone, although the screen itself shows 0.
  EXPECT_EQ(CEngine::getData("CDataCards").size(), 4u);
}

TEST_F(CardGroupTest, ACardReplyWithoutItsListIsAFailedLoad) {
  // A success that carries no card list tells like a refusal: no overview, the connection-failure
  // text, the held cards kept; the next entry loads again.
  const rt::Value replies[] = {rt::Value::object(), rt::Value::object({{"allcards", 7}, {"cardcap", "x200"}}),
                               rt::Value::object({{"allcards", rt::Value::object()}})};
  // Two cards held beforehand make an overwrite visible: the count must still be 2 after each
  // broken reply.
  CEngine::setData("CDataCards", UserCardsParser().initWithData(rt::Value::object({{"allcards", ownedCards(2)}})),
                   false);
  for (const auto& reply : replies) {
    SCOPED_TRACE(rt::JSON::stringify(reply));
    session->sent.clear();
    lines.clear();
    CEngine::enterModule("CModuleCardGroup");
    advance(45);
    answer(CModuleCardGroup::CARDS_ROUTE, reply);
    advance(10);
    EXPECT_FALSE(group());
    EXPECT_FALSE(overlayUp());
    // Compares the whole list, so exactly one box may be up. That is why the layer is emptied at
    // the end of each round; otherwise the second round would see two.
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_EQ(CEngine::getData("CDataCards").size(), 2u);
    EXPECT_TRUE(warnedNaming(CModuleCardGroup::CARDS_ROUTE));
    CEngine::exitModule("CModuleCardGroup");
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  }
  // Three failed loads in a row must leave nothing behind that blocks a normal one.
  openGroup(ownedCards(3));
  ASSERT_TRUE(group());
  EXPECT_EQ(field("totalCards"), "3");
}

// ---- guides ---------------------------------------------------------------------------------------------

class CardGroupGuideTest : public CardGroupTest {
 protected:
  // The recorded progress of a guide set to n (flags untouched).
  static void step(const char* guide, int n) {
    // Finds the guide's entry by name, or gives undefined when none is recorded. It is called
    // afresh for the write, because an entry may have been created since the first lookup.
    auto has = [&] {
      for (const auto& e : GuideService::inst()->guides().items())
        if (e.get("guideName").toString() == guide) return e;
      return rt::Value();
    };
    // Serves only to create the missing entry; whatever step it records is overwritten with n on
    // the next line.
    if (has().isUndefined()) GuideService::inst()->updateGuide2(guide);
    has().set("step", n);
  }
  // Puts recorded steps back to 0 but keeps the entries. The guard covers a service whose guides
  // are not yet an array.
  static void resetGuides() {
    if (GuideService::inst()->guides().isArray())
      for (const auto& e : GuideService::inst()->guides().items()) e.set("step", 0);
  }
  static bool dimmed(const char* name) { return CardGroupMainView::dimmed(btn(name)); }
};

// At step 0 the overview is locked down to one way out. Pressing the edit button does three things
// at once: the guide moves to step 1, the lock is lifted from the other buttons, and the editor
// opens.
TEST_F(CardGroupGuideTest, TheDeckEditGuideLeavesOnlyTheEditButton) {
  step("gcard_deck_edit", 0);
  openGroup(ownedCards(6));
  ASSERT_TRUE(group()->guideMC());
  EXPECT_FALSE(btn("close_btn")->visible());
  EXPECT_TRUE(dimmed("set_default_btn") && dimmed("card_switch_btn") && dimmed("my_cards_btn"));
  // A card beside the lock does nothing.
  tapOn(group()->cardlist()->scrollBox()->units()[0]);
  EXPECT_TRUE(cardShow()->entered.empty());
  tapOn(btn("edit_btn"));
  EXPECT_TRUE(GuideService::inst()->isGuide("gcard_deck_edit", 1));
  EXPECT_FALSE(group()->guideMC());
  EXPECT_TRUE(btn("close_btn")->visible());
  EXPECT_FALSE(dimmed("set_default_btn") || dimmed("card_switch_btn") || dimmed("my_cards_btn"));
  EXPECT_TRUE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardEdit")->isEnter());
}

// Here the deck guide is past and upgrading is unlocked, so the lock sits on the first card's face
// and the edit button is dimmed with the rest. The second half repeats the opening with an empty
// default deck.
TEST_F(CardGroupGuideTest, TheUpgradeGuideLocksOnTheFirstFaceOnlyWhenItShowsACard) {
  step("gcard_deck_edit", 2);
  ButtonService::inst()->cardEditUnlocked(false);
  ButtonService::inst()->cardUpUnlocked(true);
  openGroup(ownedCards(6));
  ASSERT_TRUE(group()->guideMC());
  EXPECT_TRUE(dimmed("set_default_btn") && dimmed("card_switch_btn") && dimmed("edit_btn"));
  tapOn(btn("card_switch_btn"));
  EXPECT_FALSE(CEngine::sharedEngine()->moduleManager()->getModule("CModuleScrollSelector")->isEnter());
  // The box announcing the card is closed before the face is tapped.
  closeBoxes();  // card 2001 shown as obtained
  auto cell = std::dynamic_pointer_cast<CardGroupUint>(group()->cardlist()->scrollBox()->units()[0]);
  // The tap goes to the picture inside the cell, not to the cell, because the guide waits for a
  // press on the face itself.
  tapOn(cell->GetCardDisplayObject());
  EXPECT_TRUE(GuideService::inst()->isGuide("gcard_upgrade", 1));
  ASSERT_EQ(cardShow()->entered.size(), 1u);
  EXPECT_TRUE(cardShow()->entered[0].get("showGuide").asBool());
  EXPECT_FALSE(group()->guideMC());
  // The picture lets presses through to the face while it is shown here, and is handed on taking presses
  // again: the upgrade screen's tutorial, two screens on, waits for a press on this same picture.
  auto picture = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("cardupgrade"));
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->mouseEnabled());
  EXPECT_TRUE(picture->mouseChildren());
  CEngine::exitModule("CModuleCardGroup");

  // On an empty deck the guide waits (logged): no lock, no picture.
  step("gcard_deck_edit", 2);
  // The tap in the first half moved this guide to step 1. Without setting it back, the missing
  // lock below would only show that the guide was past, not that it waits for a card.
  step("gcard_upgrade", 0);
  holdDecks(rt::Value::array({deck(1, {}, true)}));
  session->sent.clear();
  openGroup(ownedCards(2));
  EXPECT_FALSE(group()->guideMC());
  EXPECT_FALSE(GuideService::inst()->isGuide("gcard_upgrade", 1));
  EXPECT_TRUE(mentions("the first cell shows no card"));
}

// Upgrading is unlocked as in the test before, so only the recorded steps, 2 and 1, keep the lock
// away.
TEST_F(CardGroupGuideTest, WithBothGuidesPastNoGuideShows) {
  step("gcard_deck_edit", 2);
  step("gcard_upgrade", 1);
  ButtonService::inst()->cardUpUnlocked(true);
  openGroup(ownedCards(6));
  EXPECT_FALSE(group()->guideMC());
  EXPECT_TRUE(btn("close_btn")->visible());
}

// At step 1 the overview opens unguided; the end event from the bus brings the lock to the
// set-default button. A successful reply then leads on to the close guide, whose hit area leaves
// the screen.
TEST_F(CardGroupGuideTest, TheEditorsTutorialEndLeadsToSetDefaultAndTheGuide5Close) {
  step("gcard_deck_edit", 1);
  openGroup(ownedCards(6));
  EXPECT_FALSE(group()->guideMC());
  CEventBus::sharedBus()->dispatchEventWith(CardGroupMainView::GUIDE_END_EVENT);
  ASSERT_TRUE(group()->guideMC());
  EXPECT_EQ(group()->guideMC()->currentFrame(), 6);
  EXPECT_FALSE(btn("close_btn")->visible());
  // The library module staying closed shows that the lock holds for the buttons beside the guided
  // one.
  tapOn(btn("my_cards_btn"));  // locked out
  EXPECT_FALSE(libModule()->isEnter());
  tapOn(btn("set_default_btn"));
  ASSERT_EQ(sentTo(CardGroupMainView::SET_DEFAULT_ROUTE).size(), 1u);  // the press also sends
  answer(CardGroupMainView::SET_DEFAULT_ROUTE, rt::Value::object({{"status", "ok"}}));
  closeBoxes();
  ASSERT_TRUE(group()->closeMC());
  EXPECT_EQ(group()->closeMC()->currentFrame(), 23);
  auto area = group()->closeMC()->getChildByName("hitAreaMC");
  ASSERT_TRUE(area);
  tapOn(area);
  EXPECT_FALSE(groupModule()->isEnter());
}

// Leaving the overview has side effects that depend on guide progress. Each row sets three
// recorded steps and two unlocks, then checks the map event, the three-lose flag and the deck
// guide.
TEST_F(CardGroupGuideTest, ClosingRunsTheStoryThreeLoseAndEightCardSteps) {
  struct Case {
    int guide6, guide5, deck;
    bool eight, threeLose;
    bool backToMap;
    bool advanced;
  } cases[] = {
      {0, 0, 2, false, false, true, false},  // guide6 not reached: back to the map
      {1, 1, 2, false, true, true, false},   // guide5 at 1: back to the map
      {1, 2, 2, true, false, false, true},   // the eight-card step advances the deck guide
      {1, 2, 3, true, false, false, false},  // already past
  };
  for (const auto& c : cases) {
    // Also clears guides the table does not name, so progress recorded earlier cannot steer the
    // close.
    resetGuides();
    step("guide6", c.guide6);
    step("guide5", c.guide5);
    step("gcard_deck_edit", c.deck);
    ButtonService::inst()->cardEightUnlocked(c.eight);
    ButtonService::inst()->threeLoseUnlocked(c.threeLose);
    int maps = 0;
    // Adds 1 only for an event whose flag is true, so one sent with a false flag does not count as
    // a return to the map.
    gpu::EventListener onMap = [&](gpu::Event& e) { maps += e.data().get("flag").asBool(); };
    CEventBus::sharedBus()->addEventListener("vuxt.game.ui.storyMode.back_to_map", onMap);
    session->sent.clear();
    openGroup(ownedCards(6));
    tapOn(btn("close_btn"));
    // The listener holds a reference to maps, which ends with this round of the loop, so it must
    // be off the bus before then.
    CEventBus::sharedBus()->removeEventListener("vuxt.game.ui.storyMode.back_to_map", onMap);
    EXPECT_FALSE(groupModule()->isEnter());
    EXPECT_EQ(maps, c.backToMap ? 1 : 0);
    // Expected in every row, but telling in the second, the only one that starts with the flag
    // set: closing has to clear it.
    EXPECT_FALSE(ButtonService::inst()->threeLoseUnlocked());
    // True in the last two rows for different reasons: the third starts at 2 and is moved to 3 by
    // the close, the fourth was at 3 already.
    EXPECT_EQ(GuideService::inst()->isGuide("gcard_deck_edit", 3), c.deck >= 3 || c.advanced);
  }
}

}  // namespace
