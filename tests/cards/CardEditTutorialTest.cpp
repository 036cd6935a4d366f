// The deck editor's tutorial: run while the guide has not reached step 2, driven by taps on the lock
// targets only.
#include <string>
#include <vector>

#include "CardEditFixture.h"
#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "ui/VFlashRootNode.h"

namespace {

class CardEditTutorialTest : public CardEditTest {
 protected:
  CardEditTutorialTest() { guideStepAtStart = 1; }
  void SetUp() override {
    CardEditTest::SetUp();
    ButtonService::inst()->cardEightUnlocked(false);
    holdDecks(rt::Value::array({deck(1, {1}, true), deck(2, {})}));
  }
  // Order ids 1 to 4; order id 2 is card 50111.
  static rt::Value cards() {
    rt::Value c = ownedCards(4);
    c[1].set("cardid", CardEditView::GUIDE_CARD_ID);
    return c;
  }
  static fl::Point centre(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::Point p = centre(o);
    click(p.x, p.y);
    advance(1);
  }
  int frame() const { return view()->guideMC()->currentFrame(); }
  // The deck tutorial back at its first step, and nothing sent yet.
  void restartGuide() {
    for (const auto& e : GuideService::inst()->guides().items())
      if (e.get("guideName").toString() == CardEditView::GUIDE) e.set("step", guideStepAtStart);
    session->sent.clear();
  }
};

TEST_F(CardEditTutorialTest, TheTutorialMovesTheGuideCardSavesAndAdvancesTheGuideOnce) {
  int ends = 0;
  gpu::EventListener onEnd = [&](gpu::Event&) { ++ends; };
  CEventBus::sharedBus()->addEventListener(CardEditView::GUIDE_END_EVENT, onEnd);
  open(nullptr, cards());
  ASSERT_TRUE(view()->tutorialRan());
  EXPECT_EQ(ownedIds(), (std::vector<double>{2, 3, 4}));  // 50111 first
  EXPECT_TRUE(view()->clicksDisabled());
  ASSERT_TRUE(view()->guideMC());
  EXPECT_EQ(frame(), 2);
  auto lock = GuideManager::inst()->lockButtonView();

  // Taps beside the lock do nothing, even on a card.
  tap(kOwnedX, ownedY(0));
  advance(700);
  EXPECT_EQ(deckIds(), (std::vector<double>{1, 0}));
  EXPECT_EQ(frame(), 2);

  tapOn(view()->guideMC());
  EXPECT_EQ(frame(), 3);
  auto firstCell =
      std::dynamic_pointer_cast<CardEditSelectUnit>(view()->cardSelList()->scrollBox()->units()[0]);
  EXPECT_EQ(lock->targetRect().x, 4 + firstCell->x() + firstCell->GetCardDisplayObject()->x());
  tapOn(firstCell->GetCardDisplayObject());
  // Only the tutorial moved the card: once, into the first empty slot.
  EXPECT_EQ(deckIds(), (std::vector<double>{1, 2}));
  EXPECT_EQ(ownedIds(), (std::vector<double>{3, 4}));
  EXPECT_EQ(frame(), 8);
  advance(700);
  EXPECT_TRUE(cardShow()->entered.empty());

  tapOn(view()->guideMC());
  EXPECT_EQ(frame(), 5);
  auto switchBtn = view()->button("switch_cardgroup_btn");
  EXPECT_FALSE(switchBtn->filters().empty());
  EXPECT_TRUE(sentTo("main.deckHandler.setDeck").empty());

  // The save button: the lock's last step, and the press reaches the button.
  tapOn(view()->button("save_btn"));
  EXPECT_TRUE(switchBtn->filters().empty());
  EXPECT_EQ(sentTo("main.guideHandler.overGuide").size(), 1u);
  EXPECT_TRUE(GuideService::inst()->isGuide(CardEditView::GUIDE, 2));
  EXPECT_FALSE(view()->guideMC()->parent());
  EXPECT_EQ(ends, 0) << "the overview's next step waits for the editor to leave";
  ASSERT_EQ(sentTo("main.deckHandler.setDeck").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo("main.deckHandler.setDeck")[0].msg),
            R"({"deckid":1,"deckcontent":[1,2]})");
  // The switches stay off for the rest of the screen.
  EXPECT_TRUE(view()->clicksDisabled());
  // The kept save closes the editor: the tutorial's end goes out once.
  answer("main.deckHandler.setDeck", rt::JSON::parse(R"({"status": "ok", "alldecks": []})"));
  advance(10);
  EXPECT_EQ(ends, 1);
  CEventBus::sharedBus()->removeEventListener(CardEditView::GUIDE_END_EVENT, onEnd);
}

// A save the server refuses at the tutorial's end leaves no lock on the screen: the player closes the
// box and the editor, and only then does the overview's next step (which locks on a button this screen
// covers) begin.
TEST_F(CardEditTutorialTest, ASaveRefusedAtTheTutorialsEndLeavesThePlayerFreeAndTheOverviewWaitsForTheClose) {
  int ends = 0;
  gpu::EventListener onEnd = [&](gpu::Event&) { ++ends; };
  CEventBus::sharedBus()->addEventListener(CardEditView::GUIDE_END_EVENT, onEnd);
  open(nullptr, cards());
  ASSERT_TRUE(view()->tutorialRan());
  tapOn(view()->guideMC());
  auto firstCell =
      std::dynamic_pointer_cast<CardEditSelectUnit>(view()->cardSelList()->scrollBox()->units()[0]);
  ASSERT_TRUE(firstCell);
  tapOn(firstCell->GetCardDisplayObject());
  tapOn(view()->guideMC());
  tapOn(view()->button("save_btn"));
  ASSERT_EQ(sentTo("main.deckHandler.setDeck").size(), 1u);
  answer("main.deckHandler.setDeck", rt::JSON::parse(R"({"status": "refused"})"));
  advance(10);
  EXPECT_TRUE(view()) << "the editor stays with its deck";
  EXPECT_FALSE(GuideManager::inst()->lockButtonView()->armed()) << "no lock left";
  EXPECT_EQ(ends, 0);
  // The box that tells the refusal, closed; then the editor's close.
  std::shared_ptr<MessageBox> box;
  auto layer = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) box = m;
  ASSERT_TRUE(box);
  auto msg = box->content()->getChild<fl::TextField>("msg");
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->text(), CToolLanguage::o()->getLanguageString("CARDGROUD_SET_FAILURE"));
  box->close();
  advance(10);
  tapOn(view()->button("close_btn"));
  advance(10);
  EXPECT_EQ(ends, 1) << "the overview's step begins once the editor has left";
  CEventBus::sharedBus()->removeEventListener(CardEditView::GUIDE_END_EVENT, onEnd);
}

TEST_F(CardEditTutorialTest, WithoutOwnedCardsTheCardStepsAreSkipped) {
  open(nullptr, rt::Value::array({rt::Value::object(
                    {{"cardorderid", 1}, {"cardid", 10011}, {"level", 1}, {"awaken", 0}})}));
  ASSERT_TRUE(view()->tutorialRan());
  tapOn(view()->guideMC());
  EXPECT_TRUE(logged("CardEditView: the owned list is empty; the tutorial's card steps are skipped"));
  EXPECT_EQ(frame(), 8);
  EXPECT_EQ(deckIds(), (std::vector<double>{1, 0}));
  tapOn(view()->guideMC());
  EXPECT_EQ(frame(), 5);
}

// The guide leads to a save: the card it moves into the deck is one the deck's rules accept there, so the
// save it ends on is sent, never refused with "同一种卡牌只能放入一张".
TEST_F(CardEditTutorialTest, TheGuidesCardIsOneTheDeckAcceptsSoItsSaveGoesThrough) {
  struct Case {
    const char* what;
    double deckCard;             // the card id of order id 1, in the deck
    std::vector<double> owned;   // the card ids of order ids 2 to 4
    std::vector<double> listed;  // the owned list as the guide shows it
    std::vector<double> saved;   // the deck the save sends
  } cases[] = {
      {"card 50111 first", 10011, {50111, 10031, 10041}, {2, 3, 4}, {1, 2}},
      {"a second copy of the deck's card listed first", 10011, {10021, 10031, 10011}, {3, 4, 2}, {1, 3}},
      {"card 50111 of the type the deck holds", 50111, {50111, 10031, 10041}, {4, 3, 2}, {1, 4}},
      {"every owned card of the deck's type", 10011, {10011, 10011, 10011}, {4, 3, 2}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Value owned = ownedCards(4);
    owned[0].set("cardid", c.deckCard);
    for (size_t i = 0; i < c.owned.size(); ++i) owned[i + 1].set("cardid", c.owned[i]);
    restartGuide();
    open(nullptr, owned);
    ASSERT_TRUE(view()->tutorialRan());
    EXPECT_EQ(ownedIds(), c.listed);
    tapOn(view()->guideMC());
    if (c.saved.size() > 1) {
      auto firstCell =
          std::dynamic_pointer_cast<CardEditSelectUnit>(view()->cardSelList()->scrollBox()->units()[0]);
      ASSERT_TRUE(firstCell);
      tapOn(firstCell->GetCardDisplayObject());
    } else {
      EXPECT_TRUE(
          logged("CardEditView: no owned card the deck accepts; the tutorial's card steps are skipped"));
    }
    EXPECT_EQ(frame(), 8);
    tapOn(view()->guideMC());
    EXPECT_EQ(frame(), 5);
    std::vector<double> deck = c.saved;
    deck.resize(2, 0);  // padded to the minimum of two
    EXPECT_EQ(deckIds(), deck);
    if (c.saved.size() < 2) {
      // The deck as it stood, below the minimum: its save asks first (no rule is broken).
      CEngine::exitModule("CModuleCardEdit");
      advance(10);
      continue;
    }
    // The save is sent (a broken rule would show its message and send nothing).
    tapOn(view()->button("save_btn"));
    ASSERT_EQ(sentTo("main.deckHandler.setDeck").size(), 1u);
    rt::Value content = rt::Value::array();
    for (double id : c.saved) content.push(id);
    EXPECT_EQ(rt::JSON::stringify(sentTo("main.deckHandler.setDeck")[0].msg),
              rt::JSON::stringify(rt::Value::object({{"deckid", 1}, {"deckcontent", content}})));
    CEngine::exitModule("CModuleCardEdit");
    advance(10);
  }
}

TEST_F(CardEditTutorialTest, AGuideAtStepTwoRunsNoTutorial) {
  GuideService::inst()->updateGuide2(CardEditView::GUIDE);
  open(nullptr, cards());
  EXPECT_FALSE(view()->tutorialRan());
  EXPECT_FALSE(view()->guideMC());
  EXPECT_EQ(ownedIds(), (std::vector<double>{4, 3, 2}));
}

}  // namespace
