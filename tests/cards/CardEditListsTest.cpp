// The deck editor's cells: the empty-slot picture, recycled cells, a fresh card per refresh.
#include "CardEditFixture.h"
#include "cards/SmallCardView.h"
#include "fl/MovieClip.h"

namespace {

// Checks how the editor's cells redraw when their data changes. One test opens the whole editor
// and taps an owned card, so the data travels through the view into a deck cell taken beforehand.
// The other needs no editor: it puts a lone owned-list cell on the stage and feeds it two records
// by hand.
class CardEditListsTest : public CardEditTest {};

// The index is the slot's position in the deck; a unit of another type gives null.
std::shared_ptr<CardEditDeckUnit> deckCell(const std::shared_ptr<CardEditView>& v, size_t i) {
  return std::dynamic_pointer_cast<CardEditDeckUnit>(v->deckList()->scrollBox()->units()[i]);
}

TEST_F(CardEditListsTest, AMarkerShowsTheEmptyPictureAndARecycledCellShowsItsCardAgain) {
  holdDecks(rt::Value::array({deck(1, {1, 2}, true)}));
  open(nullptr, ownedCards(4));
  auto marker = deckCell(view(), 2);
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->emptyMC()->visible());
  EXPECT_EQ(marker->emptyMC()->currentFrame(), 1);
  EXPECT_FALSE(marker->GetCardDisplayObject()->visible());
  auto card = deckCell(view(), 0);
  EXPECT_FALSE(card->emptyMC()->visible());
  EXPECT_TRUE(card->GetCardDisplayObject()->visible());
  // The first marker gets a card: the same cell now shows its face.
  tap(kOwnedX, ownedY(0));
  EXPECT_FALSE(marker->emptyMC()->visible());
  EXPECT_TRUE(marker->GetCardDisplayObject()->visible());
  // Cards 1 and 2 are in the deck, and the owned list shows 4 above 3, so the tap at the top moves
  // 4.
  EXPECT_EQ(marker->payload()["userCard"].as<UserCardData>()->cardOrderId(), 4);
  EXPECT_EQ(marker->cardInfo()->get("cardorderid").toNumber(), 4);
}

TEST_F(CardEditListsTest, EveryRefreshFillsAFreshCard) {
  auto unit = std::make_shared<CardEditSelectUnit>();
  fl::Stage::main()->addChild(unit);
  // A hero record brings keys an ordinary card lacks.
  auto hero = std::make_shared<UserCardData>(rt::Value::object(
      {{"cardorderid", 1}, {"cardid", 1011}, {"level", 5}, {"cardmaxlevel", 30}, {"maxlevel", 30}}));
  auto plain = std::make_shared<UserCardData>(rt::Value::object(
      {{"cardorderid", 2}, {"cardid", 10011}, {"level", 1}, {"awaken", 0}}));
  unit->setData(rt::Value(hero));
  unit->refreshData();
  auto first = unit->cardInfo();
  // Guards the test itself: the key must arrive with the hero for its later absence to mean
  // anything.
  EXPECT_FALSE(first->get("maxlevel").isUndefined());
  unit->setData(rt::Value(plain));
  unit->refreshData();
  EXPECT_NE(unit->cardInfo(), first);
  EXPECT_TRUE(unit->cardInfo()->get("maxlevel").isUndefined());
  EXPECT_EQ(unit->cardInfo()->get("cardorderid").toNumber(), 2);
  // Compares pointers: the payload carries the very record that was set.
  EXPECT_EQ(unit->payload()["userCard"].as<UserCardData>(), plain);
  fl::Stage::main()->removeChild(unit);
}

}  // namespace
