// The battle table's two card rows and its two player panels as the duel drawing sees them: the rows'
// layout (a row per side, sized by the opponent's card list and centred on the 960-point stage; an own
// list of another length, logged once, sizes the own row), the
// names the round operations use for them, the duel drawing (turn marks, panels, cards, selection
// marks) and the return of the rows to play.
//
// The card views and panels come through the small slot interfaces below, so the rows work with any view
// that answers them. A card index that has no view (the view factory made none) and a duel without its
// players or lists are logged and skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Card;
class Duel;
class Player;

// A card view of a row.
class ITableCardSlot {
 public:
  virtual ~ITableCardSlot() = default;
  virtual void setX(double v) = 0;
  virtual void setY(double v) = 0;
  virtual double x() const = 0;
  virtual double y() const = 0;
  virtual void setVisible(bool v) = 0;
  virtual bool visible() const = 0;
  virtual void selected(bool v) = 0;
  virtual bool selected() const = 0;
  virtual void refreshWithData(const std::shared_ptr<Card>& card) = 0;
};

// A player panel with its two turn marks (on its GPU twin).
class ITablePlayerSlot {
 public:
  virtual ~ITablePlayerSlot() = default;
  virtual void refreshWithPlayerData(const std::shared_ptr<Player>& player) = 0;
  virtual void turnMarks(bool first, bool second) = 0;
};

class BattleTableRows {
 public:
  static constexpr double CardWidth = 192, CardPitch = 234.05, StageWidth = 960;
  static constexpr double OppoCardOutY = -228.3, MyCardOutY = 660.0;
  static constexpr double OppoCardNormalY = 75.95, MyCardNormalY = 367.0;
  static constexpr double OppoCardSmallY = 69.3, MyCardSmallY = 421.35;

  // Makes the view of one card slot (mine: the own row).
  using CardFactory = std::function<std::shared_ptr<ITableCardSlot>(bool mine, int cardIndex)>;
  // What a sprite name of the round operations names: a card view of a row, or a panel (index -1).
  struct SpriteName {
    std::string name;
    bool mine;
    int index;
    bool operator==(const SpriteName&) const = default;
  };

  // x of view i in a row of n.
  static double rowX(size_t n, size_t i);

  // Builds both rows for the duel, the opponent's first, each view out of the table and invisible.
  void build(const std::shared_ptr<Duel>& duel, const CardFactory& make);
  // The names, by the duel's player slots ("card1_" + i, "card2_" + i, "player1", "player2").
  std::vector<SpriteName> spriteNames(const std::shared_ptr<Duel>& duel) const;
  // Draws the duel on the rows and on the two panels (either may be null).
  void refresh(const std::shared_ptr<Duel>& duel, ITablePlayerSlot* myPanel, ITablePlayerSlot* oppoPanel);
  // Every view back in play and visible; x and scale stay.
  void resetCardPosition();

  const std::vector<std::shared_ptr<ITableCardSlot>>& myCards() const { return _myCardViewList; }
  const std::vector<std::shared_ptr<ITableCardSlot>>& oppoCards() const { return _oppoCardViewList; }
  void clear() {
    _myCardViewList.clear();
    _oppoCardViewList.clear();
  }

 private:
  void refreshRow(const std::shared_ptr<Player>& player, std::vector<std::shared_ptr<ITableCardSlot>>& row,
                  int chosenIndex, const char* side);

  std::vector<std::shared_ptr<ITableCardSlot>> _myCardViewList, _oppoCardViewList;
};
