/*
 * Lays out and redraws the two card rows of the battle table through slot interfaces, without
 * knowing the concrete views. A duel goes first to build(), which fills one row per side from a
 * factory, then to spriteNames(), which ties the server's player slots to those rows, and to
 * refresh(), which may run again on each change. All of them work on the same two lists, where
 * position i stands for card i. A view starts hidden at its out position and comes into play
 * through resetCardPosition() or through a caller that moves it.
 */
#include "views/BattleTableRows.h"

#include <algorithm>

#include "kernel/CToolLog.h"
#include "model/Duel.h"
#include "model/Player.h"
#include "model/Round.h"

namespace {
// Counts a missing player or a list that is no array as 0, so loops bounded by it simply do not
// run.
size_t listSize(const std::shared_ptr<Player>& player) {
  return player && player->cardList().isArray() ? player->cardList().size() : 0;
}
}  // namespace

// Centres the row: n cards span CardWidth + CardPitch * (n - 1), and half of the space left is the
// first x. For n = 3 that is (960 - 192 - 468.1) / 2 = 149.95, so the cards stand at 149.95, 384
// and 618.05. The cast comes before the subtraction, so that n = 0 does not wrap round as an
// unsigned value.
double BattleTableRows::rowX(size_t n, size_t i) {
  double first = (StageWidth - CardWidth - CardPitch * (double(n) - 1)) / 2;
  return first + CardPitch * double(i);
}

void BattleTableRows::build(const std::shared_ptr<Duel>& duel, const CardFactory& make) {
  // The old rows go before the checks, so a duel without an opponent list leaves an empty table
  // and not the cards of an earlier duel.
  clear();
  auto oppo = duel ? duel->opponent() : nullptr;
  if (!oppo || !oppo->cardList().isArray()) {
    CToolLog::o()->debug("battle table: no opponent card list; the table has no card rows");
    return;
  }
  // The rows take the opponent's count; when the own list is of another length (a duel the server made
  // uneven), the own row takes its own, so that every card that can be played has a view to fight with.
  const size_t n = listSize(oppo);
  auto me = duel->myself();
  // Without an own list the own row still gets n views; refresh() then leaves them undrawn.
  const size_t own = me && me->cardList().isArray() ? listSize(me) : n;
  if (own != n)
    CToolLog::o()->warn("battle table: the duel's sides differ in length (" + std::to_string(own) + " own cards, " +
                        std::to_string(n) + " of the opponent); each row is laid out on its own count");
  for (int side = 0; side < 2; ++side) {
    bool mine = side == 1;
    auto& row = mine ? _myCardViewList : _oppoCardViewList;
    const size_t count = mine ? own : n;
    for (size_t i = 0; i < count; ++i) {
      auto view = make ? make(mine, int(i)) : nullptr;
      if (!view) {
        CToolLog::o()->debug("battle table: no view made for card " + std::to_string(i));
        continue;
      }
      view->setX(rowX(count, i));
      view->setY(mine ? MyCardOutY : OppoCardOutY);
      view->setVisible(false);
      row.push_back(std::move(view));
    }
  }
}

std::vector<BattleTableRows::SpriteName> BattleTableRows::spriteNames(const std::shared_ptr<Duel>& duel) const {
  std::vector<SpriteName> names;
  if (!duel) return names;
  // The names follow the server's player1 and player2, the rows follow own and opponent. If
  // player1 is the opponent, "card1_0" leads to the first view of the opponent's row and "card2_0"
  // to the first of the own row.
  bool player1Mine = duel->isPlayer1Mine();
  const auto& rows1 = player1Mine ? _myCardViewList : _oppoCardViewList;
  const auto& rows2 = player1Mine ? _oppoCardViewList : _myCardViewList;
  const size_t count1 = listSize(duel->player1()), count2 = listSize(duel->player2());
  for (size_t i = 0; i < std::max(count1, count2); ++i) {
    std::string index = std::to_string(i);
    for (int slot : {1, 2}) {
      if (i >= (slot == 1 ? count1 : count2)) continue;
      if (i >= (slot == 1 ? rows1 : rows2).size()) {
        CToolLog::o()->debug("battle table: card " + index + " of player" + std::to_string(slot) +
                             " has no view; its name is skipped");
        continue;
      }
      names.push_back({"card" + std::to_string(slot) + "_" + index, (slot == 1) == player1Mine, int(i)});
    }
  }
  names.push_back({"player1", player1Mine, -1});
  names.push_back({"player2", !player1Mine, -1});
  return names;
}

void BattleTableRows::refresh(const std::shared_ptr<Duel>& duel, ITablePlayerSlot* myPanel,
                              ITablePlayerSlot* oppoPanel) {
  if (!duel) {
    CToolLog::o()->debug("battle table: no duel to draw");
    return;
  }
  auto round = duel->getCurrentRound();
  bool myTurn = round && round->isMyTurn();
  // At most one side has the turn. Without a round both are false, and both panels get (false,
  // true).
  bool oppoTurn = round && !myTurn && round->isOppoTurn();
  if (myPanel) myPanel->turnMarks(myTurn, !myTurn);
  if (oppoPanel) oppoPanel->turnMarks(oppoTurn, !oppoTurn);
  if (myPanel) myPanel->refreshWithPlayerData(duel->myself());
  if (oppoPanel) oppoPanel->refreshWithPlayerData(duel->opponent());
  // -1 matches no card index, so refreshRow() clears the selection of the cards it draws when
  // nothing is chosen.
  auto chosen = [](const std::shared_ptr<RoundChoose>& choose) {
    return choose && choose->card() ? choose->cardIndex() : -1;
  };
  refreshRow(duel->myself(), _myCardViewList, round ? chosen(round->myChoose()) : -1, "own");
  refreshRow(duel->opponent(), _oppoCardViewList, round ? chosen(round->oppoChoose()) : -1, "opponent");
}

void BattleTableRows::refreshRow(const std::shared_ptr<Player>& player,
                                 std::vector<std::shared_ptr<ITableCardSlot>>& row, int chosenIndex,
                                 const char* side) {
  if (!player || !player->cardList().isArray()) {
    CToolLog::o()->debug(std::string("battle table: no ") + side + " card list to draw");
    return;
  }
  size_t count = listSize(player);
  for (size_t i = 0; i < count; ++i) {
    if (i >= row.size()) {
      CToolLog::o()->debug(std::string("battle table: ") + side + " card " + std::to_string(i) +
                           " has no view; skipped");
      continue;
    }
    auto& view = row[i];
    if (auto card = player->cardAt(int(i))) {
      view->refreshWithData(card);
      view->selected(int(i) == chosenIndex);
    } else {
      // An entry without a card hides its view, which would otherwise keep showing the card drawn
      // before.
      view->setVisible(false);
    }
  }
}

// Undoes what build() and the cards-out movement leave behind: the out position and the hidden
// state.
void BattleTableRows::resetCardPosition() {
  for (auto& view : _myCardViewList) {
    view->setY(MyCardNormalY);
    view->setVisible(true);
  }
  for (auto& view : _oppoCardViewList) {
    view->setY(OppoCardNormalY);
    view->setVisible(true);
  }
}
