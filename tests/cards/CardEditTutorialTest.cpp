// The deck editor's tutorial: run while the guide has not reached step 2, driven by taps on the lock
// targets only.
#include <string>
#include <vector>

#include "CardEditFixture.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"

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
};

TEST_F(CardEditTutorialTest, TheTutorialMovesTheGuideCardSavesAndAdvancesTheGuideOnce) {
  std::vector<bool> guideShownAtEnd;
  gpu::EventListener onEnd = [&](gpu::Event&) { guideShownAtEnd.push_back(view()->guideMC()->parent() != nullptr); };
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
  auto firstCell = std::dynamic_pointer_cast<CardEditSelectUnit>(view()->cardSelList()->scrollBox()->units()[0]);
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
  EXPECT_EQ(guideShownAtEnd, (std::vector<bool>{true}));
  EXPECT_FALSE(view()->guideMC()->parent());
  ASSERT_EQ(sentTo("main.deckHandler.setDeck").size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo("main.deckHandler.setDeck")[0].msg), R"({"deckid":1,"deckcontent":[1,2]})");
  // The switches stay off for the rest of the screen.
  EXPECT_TRUE(view()->clicksDisabled());
  CEventBus::sharedBus()->removeEventListener(CardEditView::GUIDE_END_EVENT, onEnd);
}

TEST_F(CardEditTutorialTest, WithoutOwnedCardsTheCardStepsAreSkipped) {
  open(nullptr, rt::Value::array({rt::Value::object({{"cardorderid", 1}, {"cardid", 10011}, {"level", 1}, {"awaken", 0}})}));
  ASSERT_TRUE(view()->tutorialRan());
  tapOn(view()->guideMC());
  EXPECT_TRUE(logged("CardEditView: the owned list is empty; the tutorial's card steps are skipped"));
  EXPECT_EQ(frame(), 8);
  EXPECT_EQ(deckIds(), (std::vector<double>{1, 0}));
  tapOn(view()->guideMC());
  EXPECT_EQ(frame(), 5);
}

TEST_F(CardEditTutorialTest, AGuideAtStepTwoRunsNoTutorial) {
  GuideService::inst()->updateGuide2(CardEditView::GUIDE);
  open(nullptr, cards());
  EXPECT_FALSE(view()->tutorialRan());
  EXPECT_FALSE(view()->guideMC());
  EXPECT_EQ(ownedIds(), (std::vector<double>{4, 3, 2}));
}

}  // namespace
