// The table's card rows: layout, sprite names by player slot, the duel drawing (turn marks, selection,
// missing cards) and the return to play; views and panels are fakes.
#include <memory>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "model/Round.h"
#include "views/BattleTableRows.h"

namespace {
// Stands in for a card view: it keeps what the rows set on it and counts its refreshes, so the
// tests can read positions, visibility and marks back without drawing. The card data itself is
// ignored.
struct FakeCard : ITableCardSlot {
  bool mine;
  int index;
  double x_ = 0, y_ = 0;
  bool visible_ = true, selected_ = false;
  int refreshed = 0;
  FakeCard(bool m, int i) : mine(m), index(i) {}
  void setX(double v) override { x_ = v; }
  void setY(double v) override { y_ = v; }
  double x() const override { return x_; }
  double y() const override { return y_; }
  void setVisible(bool v) override { visible_ = v; }
  bool visible() const override { return visible_; }
  void selected(bool v) override { selected_ = v; }
  bool selected() const override { return selected_; }
  void refreshWithData(const std::shared_ptr<Card>&) override { ++refreshed; }
};
// Keeps the last player and marks it was given. It starts with first on and second off, the
// opposite of what a panel whose side is not on turn gets, so a refresh that never reached the
// opponent's panel fails in the first turn case.
struct FakePanel : ITablePlayerSlot {
  bool first = true, second = false;
  std::shared_ptr<Player> player;
  void refreshWithPlayerData(const std::shared_ptr<Player>& p) override { player = p; }
  void turnMarks(bool f, bool s) override { first = f, second = s; }
};
}  // namespace

class TableRowsTest : public BattleTest {
 protected:
  // Builds both rows from the current duel through a factory that also notes each card in made.
  // The list is emptied first, so after a second build it holds only that build's cards.
  void build() {
    made.clear();
    rows.build(duel(), [this](bool mine, int i) {
      auto card = std::make_shared<FakeCard>(mine, i);
      made.push_back(card);
      return card;
    });
  }
  // The cast holds because every factory in these tests makes FakeCards; at() throws on an index
  // beyond the row, for instance after a view was left out.
  FakeCard& mine(size_t i) { return static_cast<FakeCard&>(*rows.myCards().at(i)); }
  FakeCard& theirs(size_t i) { return static_cast<FakeCard&>(*rows.oppoCards().at(i)); }
  // Starts from an empty round list, so nothing of the round set before it in the same test
  // remains. The JSON must carry roundNum 1, since round 1 is then made the current one.
  void setRound(const std::string& json) {
    duel()->roundList(rt::Value::array());
    duel()->setRoundData(rt::JSON::parse(json));
    duel()->currentRound(1);
  }

  BattleTableRows rows;
  // The cards in the order the factory was asked for them, both sides mixed; the rows share
  // ownership of them.
  std::vector<std::shared_ptr<FakeCard>> made;
  FakePanel myPanel, oppoPanel;
};

TEST_F(TableRowsTest, RowsAreCentredOnTheOpponentsCountOpponentRowFirstAndOutOfTheTable) {
  holdDuel();
  build();
  ASSERT_EQ(made.size(), 8u);
  EXPECT_FALSE(made[0]->mine);
  EXPECT_TRUE(made[4]->mine);
  // Cards are 192 wide and start 234.05 apart, so four span 3 * 234.05 + 192 = 894.15, and (960 -
  // 894.15) / 2 = 32.925 is the left edge.
  const double xs[] = {32.925, 266.975, 501.025, 735.075};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(mine(i).x(), xs[i], 1e-9) << i;
    EXPECT_NEAR(theirs(i).x(), xs[i], 1e-9) << i;
    // The build parks the own row below the 640 high stage and the opponent's above it, both
    // hidden, until resetCardPosition brings them in.
    EXPECT_EQ(mine(i).y(), 660.0);
    EXPECT_EQ(theirs(i).y(), -228.3);
    EXPECT_FALSE(mine(i).visible() || theirs(i).visible());
  }
  // One card alone: (960 - 192) / 2 = 384.
  EXPECT_NEAR(BattleTableRows::rowX(1, 0), 384, 1e-9);
  // An x no layout gives, so the check below can tell a kept x from a recomputed one.
  mine(1).setX(12);
  rows.resetCardPosition();
  EXPECT_EQ(mine(1).x(), 12) << "x stays";
  EXPECT_EQ(mine(1).y(), 367.0);
  EXPECT_EQ(theirs(3).y(), 75.95);
  EXPECT_TRUE(mine(0).visible() && theirs(0).visible());
}

TEST_F(TableRowsTest, SpriteNamesFollowThePlayerSlots) {
  using N = BattleTableRows::SpriteName;
  holdDuel("player2");
  build();
  auto names = rows.spriteNames(duel());
  // Names come in pairs by index, card1_i then card2_i, followed by the two players, whose index
  // is -1: 4 * 2 + 2 = 10. The flag tells whether the slot is the player's own.
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], (N{"card1_0", false, 0}));
  EXPECT_EQ(names[1], (N{"card2_0", true, 0}));
  EXPECT_EQ(names[7], (N{"card2_3", true, 3}));
  EXPECT_EQ(names[8], (N{"player1", false, -1}));
  EXPECT_EQ(names[9], (N{"player2", true, -1}));
  // The rows are not built again: the own side is read from the duel passed in, so the same name
  // now points to the other row.
  holdDuel("player1");
  EXPECT_EQ(rows.spriteNames(duel())[1], (N{"card2_0", false, 0}));
  EXPECT_EQ(rows.spriteNames(duel())[8], (N{"player1", true, -1}));
}

TEST_F(TableRowsTest, TurnMarksFollowTheRound) {
  holdDuel();
  build();
  // In state 1 the first player has the turn mark, in state 2 the other one, and in state 3
  // neither. With player2 first, state 2 therefore marks player1, the own side.
  struct Case {
    const char* round;  // null: no current round
    bool myFirst, oppoFirst;
  } cases[] = {{R"({"roundNum": 1, "state": 1, "firstPlayerName": "player1", "myPlayerName": "player1"})", true, false},
               {R"({"roundNum": 1, "state": 1, "firstPlayerName": "player2", "myPlayerName": "player1"})", false, true},
               {R"({"roundNum": 1, "state": 2, "firstPlayerName": "player2", "myPlayerName": "player1"})", true, false},
               {R"({"roundNum": 1, "state": 3, "firstPlayerName": "player1", "myPlayerName": "player1"})", false, false},
               {nullptr, false, false}};
  for (const auto& c : cases) {
    if (c.round) {
      setRound(c.round);
    } else {
      // The list still holds only round 1 from the case before, so asking for 7 leaves the duel
      // without a current round.
      duel()->currentRound(7);
    }
    rows.refresh(duel(), &myPanel, &oppoPanel);
    EXPECT_EQ(myPanel.first, c.myFirst) << (c.round ? c.round : "none");
    // The second mark is the plain opposite of the first, even when neither side is on turn.
    EXPECT_EQ(myPanel.second, !c.myFirst) << (c.round ? c.round : "none");
    EXPECT_EQ(oppoPanel.first, c.oppoFirst) << (c.round ? c.round : "none");
    EXPECT_EQ(oppoPanel.second, !c.oppoFirst) << (c.round ? c.round : "none");
  }
  EXPECT_EQ(myPanel.player, duel()->myself());
  EXPECT_EQ(oppoPanel.player, duel()->opponent());
}

TEST_F(TableRowsTest, OnlyTheChosenCardIsSelectedAndMissingCardsHide) {
  holdDuel();
  build();
  setRound(R"({"roundNum": 1, "state": 2, "firstPlayerName": "player1", "myPlayerName": "player1",
               "player1Choose": {"cardIndex": 2, "soldierNum": 3}})");
  rows.refresh(duel(), &myPanel, &oppoPanel);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mine(i).selected(), i == 2) << i;
    EXPECT_FALSE(theirs(i).selected()) << i;
    // One refresh of the table hands each card its data once; building the rows does not count as
    // one.
    EXPECT_EQ(mine(i).refreshed, 1);
  }
  setRound(R"({"roundNum": 1, "state": 1, "firstPlayerName": "player1", "myPlayerName": "player1"})");
  // Null panels are accepted: the cards are still drawn and the turn marks are left out.
  rows.refresh(duel(), nullptr, nullptr);
  EXPECT_FALSE(mine(2).selected()) << "a round without choices clears the marks";
  // A choice whose index names no card marks nothing.
  setRound(R"({"roundNum": 1, "state": 2, "firstPlayerName": "player1", "myPlayerName": "player1",
               "player1Choose": {"cardIndex": 9}})");
  rows.refresh(duel(), nullptr, nullptr);
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(mine(i).selected()) << i;
  // A hole in the list hides its view.
  std::string json = rt::JSON::stringify(duelRecord());
  // 32 is the length of the searched text, so exactly one card object becomes null. If the
  // record's text changed and the search failed, replace would throw rather than leave the list
  // whole.
  json.replace(json.find(R"({"cardid":10011,"cardorderid":0})"), 32, "null");
  CEngine::setData(CDataModuleDuel::NAME, rt::JSON::parse(json));
  ASSERT_FALSE(duel()->myself()->cardAt(1));
  // Built rows start hidden. Showing them first makes the hidden card below the work of refresh,
  // not a leftover of the build.
  rows.resetCardPosition();
  rows.refresh(duel(), nullptr, nullptr);
  EXPECT_FALSE(mine(1).visible());
  EXPECT_TRUE(mine(0).visible());
}

// A duel whose sides differ in length (the server dealt 5 own cards against 4): one warning, and the own
// row has a view for each of its cards, centred on its own count, so that the fifth card's fights are
// drawn; its names are there for the round operations.
TEST_F(TableRowsTest, AnOwnListOfAnotherLengthIsWarnedOnceAndGetsARowOfItsOwn) {
  using N = BattleTableRows::SpriteName;
  rt::Value record = duelRecord();
  record["player1"]["cardList"].push(rt::JSON::parse(R"({"cardid": 1013})"));  // 5 own, 4 of the opponent
  CEngine::setData(CDataModuleDuel::NAME, record);
  build();
  ASSERT_EQ(rows.myCards().size(), 5u);
  ASSERT_EQ(rows.oppoCards().size(), 4u);
  // A centred row leaves equal space on both sides, so the first card's x equals what remains
  // right of the last card.
  EXPECT_NEAR(mine(0).x(), 960 - mine(4).x() - BattleTableRows::CardWidth, 1e-9) << "centred on 5";
  EXPECT_NEAR(theirs(0).x(), 32.925, 1e-9);
  rows.refresh(duel(), &myPanel, &oppoPanel);
  EXPECT_EQ(mine(4).refreshed, 1);
  auto names = rows.spriteNames(duel());
  // Four pairs, then the fifth own card without a partner, then the two players: 8 + 1 + 2 = 11.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[8], (N{"card1_4", true, 4}));
  // Counted over the build, the refresh and the naming together, so a warning repeated by a later
  // step would show.
  int warnings = 0, skips = 0;
  for (const auto& l : lines) {
    warnings += l.find("[WARN] battle table: the duel's sides differ in length (5 own cards, 4 of the opponent)") !=
                std::string::npos;
    skips += l.find("has no view") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(skips, 0);
}

TEST_F(TableRowsTest, CardsWithoutAViewOrADuelWithoutPlayersAreLoggedAndSkipped) {
  // The factory makes no view of own card 3: its drawing and its name are skipped (logged).
  holdDuel();
  rows.build(duel(), [](bool mine, int i) -> std::shared_ptr<ITableCardSlot> {
    if (mine && i == 3) return nullptr;
    return std::make_shared<FakeCard>(mine, i);
  });
  // The missing view is not kept as a null entry. As it is the last card, the indices of the other
  // three still match their cards.
  ASSERT_EQ(rows.myCards().size(), 3u);
  EXPECT_TRUE(logged("battle table: no view made for card 3"));
  rows.refresh(duel(), &myPanel, &oppoPanel);
  EXPECT_TRUE(logged("battle table: own card 3 has no view; skipped"));
  // Ten names less the one of the own card without a view.
  EXPECT_EQ(rows.spriteNames(duel()).size(), 9u);
  EXPECT_TRUE(logged("battle table: card 3 of player1 has no view; its name is skipped"));

  // The rows built before stay in place; only the duel loses its opponent, so refresh has to cope
  // with views that have no list behind them.
  duel()->player2(nullptr);
  rows.refresh(duel(), &myPanel, &oppoPanel);
  EXPECT_TRUE(logged("battle table: no opponent card list to draw"));
  // Without an opponent list the own row is dropped too, although its cards are known.
  build();
  EXPECT_TRUE(rows.myCards().empty());
  EXPECT_TRUE(logged("battle table: no opponent card list; the table has no card rows"));
  rows.refresh(nullptr, &myPanel, &oppoPanel);
  EXPECT_TRUE(logged("battle table: no duel to draw"));
}
