// The decomposition screen: its build, the listing and filters, the choice, the question, the request and
// its reply, and the close.
#include <string>
#include <vector>

#include "WorkshopFixture.h"
#include "common/RewardBoxItem.h"
#include "data/Card.h"
#include "fl/Sprite.h"
#include "rewards/CardFaces.h"
#include "rt/Json.h"
#include "workshop/CardDecomposeViewAlt.h"

namespace {

// The list's rows are Card objects whose fields are read by key.
rt::Value rowField(const rt::Value& row, const char* key) { return row.as<Card>()->get(key); }

}  // namespace

// Builds the screen directly, without its host module, over cards each test chooses. Taps and
// clicks drive it; requests, message boxes and entries into other modules are recorded by the base
// fixture and checked from there.
class DecomposeViewTest : public WorkshopScreenTest {
 protected:
  void TearDown() override {
    // The stage holds a reference too, so resetting the pointer alone would leave the screen on
    // display.
    if (view) view->removeFromParent();
    view.reset();
    WorkshopScreenTest::TearDown();
  }
  // The screen over the cards, on the stage.
  void show(std::vector<rt::Value> cards, uint32_t fragment = 30) {
    // The view gets this very array and the test keeps it, so a card removed by the screen can be
    // seen to leave the owner's list as well.
    shared = rt::Value::array();
    for (auto& c : cards) shared.push(c);
    auto cls = CClass::getClassDirect(CModuleSymbol, CardDecomposeViewAlt::FLASH_LIBRARY);
    ASSERT_NE(cls, nullptr);
    view = std::make_shared<CardDecomposeViewAlt>(cls->createAs<fl::MovieClip>(), nullptr, fragment, shared);
    fl::Stage::main()->addChild(view);
  }
  std::vector<double> listed() const {
    std::vector<double> out;
    for (const auto& row : view->dataProvider().items()) out.push_back(rowField(row, "cardorderid").toNumber());
    return out;
  }
  // Finds a row among those now listed; a card that is filtered out or already decomposed gives
  // null.
  rt::Value row(double orderId) const {
    for (const auto& r : view->dataProvider().items())
      if (rowField(r, "cardorderid").toNumber() == orderId) return r;
    return nullptr;
  }
  // A tap on a row: the row flips its mark, then calls the screen.
  static void tap(const rt::Value& r) {
    auto card = r.as<Card>();
    // The mark is flipped before the call, so onSelect receives the new state: true for a choice,
    // false when the chosen row is tapped again.
    card->set("isSelected", !card->get("isSelected").truthy());
    card->get("onSelect").call({card->get("isSelected"), r});
  }
  // A choice in the form the scroll selector hands to its callback: type names the filter and
  // value the setting.
  static rt::Value item(int type, double value, const char* caption) {
    return rt::Value::object({{"type", type}, {"value", value}, {"text", caption}, {"isSelected", true}});
  }
  // The button is greyed by a display filter, so having any filter at all is taken as grey.
  bool grey() const { return !view->decomposeBtn()->filters().empty(); }

  static constexpr const char* CModuleSymbol = "card.lib.decompose.part1";
  std::shared_ptr<CardDecomposeViewAlt> view;
  rt::Value shared;
};

TEST_F(DecomposeViewTest, BuildsItsPanelsInOrderAndListsTheCardsSortedAsText) {
  // Sorted on rarity, level, exp, cardtype as text: level 10 before 2 before 9; the rarity-6 card has no
  // "decompose" row and stays out, logged.
  show({owned(1, 5001), owned(2, 4009), owned(3, 4010), owned(4, 4002, 5), owned(5, 6001), owned(6, 4001)});
  // Card 6 is level 1 and leads the rarity-4 cards, followed by levels 10, 2 and 9 (cards 3, 4 and
  // 2). Card 1 of rarity 5 comes last, and card 5 is the one left out.
  EXPECT_EQ(listed(), (std::vector<double>{6, 3, 4, 2, 1}));
  bool loggedRarity = false;
  for (const auto& m : messages()) loggedRarity |= m.find("rarity 6") != std::string::npos;
  EXPECT_TRUE(loggedRarity);

  const rt::Value first = row(4);
  EXPECT_FALSE(rowField(first, "isSelected").truthy());
  EXPECT_EQ(rowField(first, "fragment").toNumber(), 10);  // the later rarity-4 row
  EXPECT_EQ(rowField(first, "coin").toNumber(), 100);
  EXPECT_EQ(rowField(first, "exp").toNumber(), 5);
  EXPECT_EQ(rowField(row(1), "fragment").toString(), "20");

  // Bottom to top: first panel, second panel, catcher, filter bar, rules panel.
  ASSERT_EQ(view->numChildren(), 5);
  EXPECT_EQ(view->getChildAt(0), view->movieClip1());
  EXPECT_EQ(view->getChildAt(1), view->movieClip2());
  EXPECT_EQ(view->getChildAt(2), view->bitMapSprite());
  EXPECT_EQ(view->getChildAt(3), view->filterBar());
  EXPECT_EQ(view->getChildAt(4), view->ruleContent());
  EXPECT_FALSE(view->ruleContent()->visible());
  EXPECT_FALSE(view->filterBar()->visible());
  EXPECT_FALSE(view->bitMapSprite()->visible());
  EXPECT_TRUE(grey());
  EXPECT_EQ(view->getFragmentTF()->text(), "× 0");
  EXPECT_EQ(view->userFragmentTF()->text(), "30");
  EXPECT_FALSE(view->cardView()->visible());
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.62);
  EXPECT_TRUE(view->nocardView()->visible());
  EXPECT_FALSE(view->nocardsMC()->visible());
  EXPECT_EQ(view->filterRaceContentArray().size(), 4u);
  EXPECT_EQ(view->filterRaceContentArray()[0].get("text").toString(), text("SSLIST_RACE"));
  EXPECT_EQ(view->filterRarityContentArray().size(), 3u);

  // The rules panel opens over everything and closes by its button.
  click(view->movieClip2()->getChild<fl::DisplayObject>("ruleBtn"));
  EXPECT_TRUE(view->ruleContent()->visible());
  click(view->ruleContent()->getChild<fl::DisplayObject>("okBtn"));
  EXPECT_FALSE(view->ruleContent()->visible());
}

TEST_F(DecomposeViewTest, FiltersCombineAndACardOfTwoRacesIsListedUnderEither) {
  using Codes = CSelectListItemTypeConsts;
  show({owned(1, 4001), owned(2, 5001), owned(3, 5101)});
  const int race = Codes::SSLIST_FILTER_RACE, rarity = Codes::SSLIST_FILTER_RARITY;
  // The steps run on one view and build on each other, so their order matters: after race 3 and
  // rarity 5, lifting the race leaves both rarity-5 cards, 2 and 3.
  struct Step {
    int type;
    double value;
    std::vector<double> listed;
  } steps[] = {
      {race, 1, {1, 3}},    // 5101 is of races 1 and 3
      {race, 3, {3}},       // ... and listed under its second race too
      {rarity, 5, {3}},     // race 3 stays in force
      {race, 0, {2, 3}},    // race 0 lifts only the race filter
      {rarity, 0, {1, 2, 3}},
      {rarity, 4, {1}},
  };
  for (const auto& s : steps) {
    view->_onFilterListChanged(item(s.type, s.value, "caption"));
    EXPECT_EQ(listed(), s.listed) << s.type << " " << s.value;
  }
  // Slot 0 remembers the race and slot 3 the rarity, here as the last two steps left them.
  EXPECT_EQ(view->prevFilterStatus()[0].toNumber(), 0);
  EXPECT_EQ(view->prevFilterStatus()[3].toNumber(), 4);

  // The bar's buttons open the selector with their items; its choice lands in the caption.
  click(view->movieClip1()->getChild<fl::DisplayObject>("filterBtn"));
  EXPECT_TRUE(view->filterBar()->visible());
  EXPECT_TRUE(view->bitMapSprite()->visible());
  click(view->filterBar()->getChild<fl::DisplayObject>("filterRaceBtn"));
  EXPECT_FALSE(view->filterBar()->visible());
  EXPECT_FALSE(view->bitMapSprite()->visible());
  auto opened = entries("CModuleScrollSelector");
  ASSERT_EQ(opened.size(), 1u);
  // The selector gets the view's own array and not a copy.
  EXPECT_TRUE(opened[0].get("data").sameReference(view->filterRaceContentArray()));
  opened[0].get("callback").call({item(race, 2, "race two")});
  // Rarity 4 still holds from the last step and leaves only card 1, which is not of race 2, so the
  // empty-list panel shows.
  EXPECT_EQ(listed(), std::vector<double>{});  // race 2 and rarity 4
  EXPECT_TRUE(view->nocardsMC()->visible());
  EXPECT_EQ(view->filterRaceBtnText()->text(), "race two");
  opened[0].get("callback").call({rt::Value(nullptr)});  // a null choice is ignored
  EXPECT_EQ(view->filterRaceBtnText()->text(), "race two");
}

TEST_F(DecomposeViewTest, OneChoiceAtATimeAndTheChosenRowAgainClearsIt) {
  show({owned(1, 4001), owned(2, 5001)});
  const rt::Value a = row(1), b = row(2);
  tap(a);
  EXPECT_EQ(view->getFragmentTF()->text(), "× 10");
  EXPECT_FALSE(grey());
  EXPECT_TRUE(view->cardView()->visible());
  EXPECT_FALSE(view->nocardView()->visible());

  tap(b);  // moves the choice
  // The tap touched only row b, so it was the screen that cleared the mark on row a.
  EXPECT_FALSE(rowField(a, "isSelected").truthy());
  EXPECT_TRUE(rowField(b, "isSelected").truthy());
  EXPECT_EQ(view->getFragmentTF()->text(), "× 20");
  EXPECT_TRUE(view->prevSelectedData().sameReference(b));

  // The preview opens the detail with the chosen row.
  click(view->cardView());
  ASSERT_EQ(entries("CModuleCardShow").size(), 1u);
  EXPECT_TRUE(entries("CModuleCardShow")[0].sameReference(b));

  // This tap flips the mark to false, and the screen returns to its state before any choice.
  tap(b);  // the same row: cleared
  EXPECT_TRUE(view->prevSelectedData().isNullish());
  EXPECT_EQ(view->getFragmentTF()->text(), "× 0");
  EXPECT_TRUE(grey());
  EXPECT_FALSE(view->cardView()->visible());
  EXPECT_TRUE(view->nocardView()->visible());
}

TEST_F(DecomposeViewTest, ATrainedCardIsWarnedAboutBeforeTheQuestion) {
  show({owned(1, 4001), owned(2, 4002), owned(3, 4001, 5)});
  click(view->decomposeBtn());  // nothing chosen: nothing
  EXPECT_TRUE(boxes().empty());
  struct Case {
    double orderId;
    bool trained;
  } cases[] = {{1, false}, {2, true}, {3, true}};  // level 1 exp 0; level 2; exp 5
  for (const auto& c : cases) {
    tap(row(c.orderId));
    click(view->decomposeBtn());
    const std::string msg1 = text("CARD_DECOMPOSE_MSG1");
    // The warning is put in front of the question in the same box, so there is one box in either
    // case.
    EXPECT_EQ(boxes(), std::vector<std::string>{c.trained ? text("CARD_DECOMPOSE_MSG2") + msg1 : msg1}) << c.orderId;
    closeBoxes();  // cancel: nothing sent
    // A second tap clears the choice, so the next case starts with nothing chosen.
    tap(row(c.orderId));
  }
  EXPECT_TRUE(sentTo(CardDecomposeViewAlt::DECOMPOSE_ROUTE).empty());
}

TEST_F(DecomposeViewTest, ADecompositionCountsOnlyWithoutAnErrcodeAndWithStatus200) {
  // Status 200 counts as a number or as text. An errcode fails the request even when it is 0 and
  // the status is 200, and a reply without a status fails too.
  struct Case {
    const char* reply;
    bool done;
  } cases[] = {{R"({"status":200})", true},  {R"({"status":"200"})", true},
               {R"({"errcode":0,"status":200})", false}, {R"({"status":500})", false},
               {R"({})", false},              {R"({"errcode":201})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    session->sent.clear();
    show({owned(1, 4001), owned(2, 5001, 3)}, 30);
    tap(row(2));
    click(view->decomposeBtn());
    confirm();
    EXPECT_TRUE(overlayUp());
    auto sent = sentTo(CardDecomposeViewAlt::DECOMPOSE_ROUTE);
    ASSERT_EQ(sent.size(), 1u);
    // The request names the card by its order id, 2, and not by its card id, 5001.
    EXPECT_EQ(rt::JSON::stringify(sent[0].msg), R"({"cardOid":2})");
    session->reply(sent[0].id, rt::JSON::parse(c.reply));
    advance(10);
    EXPECT_FALSE(overlayUp());
    auto box = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
    if (c.done) {
      ASSERT_NE(box, nullptr);
      // The reward is the chosen row's fragment count, 20 for rarity 5, passed on as text.
      EXPECT_EQ(rt::JSON::stringify(box->firstItem()), R"({"name":"fragment","value":"20"})");
      EXPECT_TRUE(box->secItem().isNullish());
      EXPECT_EQ(listed(), std::vector<double>{1});
      ASSERT_EQ(shared.size(), 1u);  // gone from the host's array too
      EXPECT_EQ(shared[0].as<UserCardData>()->cardOrderId(), 1);
      // The reply carries no balance, so the screen adds the reward itself: 30 + 20 = 50.
      EXPECT_EQ(view->userFragment(), 50u);
      EXPECT_EQ(view->userFragmentTF()->text(), "50");
      EXPECT_TRUE(view->prevSelectedData().isNullish());
      EXPECT_EQ(view->getFragmentTF()->text(), "× 0");
      // The box must be gone from the dialog queue before the next case, which looks at the
      // current dialog and may expect none.
      box->close();
      advance(2000);
    } else {
      EXPECT_EQ(box, nullptr);
      EXPECT_EQ(listed(), (std::vector<double>{1, 2}));
      EXPECT_EQ(shared.size(), 2u);
      EXPECT_EQ(view->userFragment(), 30u);
      EXPECT_FALSE(view->prevSelectedData().isNullish());  // the choice stays
      EXPECT_EQ(view->getFragmentTF()->text(), "× 20");
    }
    EXPECT_EQ(user()->fragment(), 0u);  // only the close writes the balance
    // Takes the screen off the stage without pressing its close button, so the balance is not
    // written and the next case still finds 0.
    view->removeFromParent();
  }
}

TEST_F(DecomposeViewTest, TheCloseStoresTheBalanceAndTheShopLeavesItAlone) {
  show({}, 45);
  EXPECT_TRUE(view->nocardsMC()->visible());
  click(view->decomposeBtn());  // grey and nothing chosen: nothing
  EXPECT_TRUE(boxes().empty());
  click(view->nocardsMC()->getChild<fl::DisplayObject>("goShopBtn"));
  EXPECT_EQ(entries("CModuleShop").size(), 1u);
  // Going to the shop leaves the stored balance at 0 although the screen holds 45; the close
  // button below is what writes it.
  EXPECT_EQ(user()->fragment(), 0u);
  click(view->movieClip1()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(user()->fragment(), 45u);
}
