// What the table's choose controls compute, apart from their art: the soldier count with its two
// options, the slider knob, the strength preview, the turn label and the choose timer. The table owns
// one of each and draws what they answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Value.h"

class Card;
class Duel;
class Player;
class Round;

// The soldiers sent with a card: chosen of available, where available is the remaining soldiers less 3
// with abuse on or less 2 with inspire on (never both).
class SoldierChoice {
 public:
  static constexpr int InspireSoldierNum = 2, AbuseSoldierNum = 3;
  static constexpr double SLIDER_MIN_X = 63, SLIDER_MAX_X = 514;

  // Called with the count read back after the setter changed it.
  std::function<void(int)> onChanged;

  int remain() const { return _remain; }
  void remain(int v) { _remain = v < 0 ? 0 : v; }
  int available() const;
  int chosen() const { return _chosen; }
  // Clamps to 0 ... remain; an equal value does nothing; else stores, refreshes and reports.
  void setChosen(int v);
  bool abuse() const { return _abuse; }
  bool inspire() const { return _inspire; }
  // Toggles when enough soldiers remain (switching one on switches the other off); answers whether it did.
  bool toggleInspire();
  bool toggleAbuse();
  // Lowers the chosen count to the available one (no report).
  void refresh();
  // "chosen/available".
  std::string label() const;
  // The count a knob position stands for, and the position of a count.
  int countAt(double knobX) const;
  double knobFor(int count) const;
  // The knob after a refresh from knobX: moved to the chosen count when forced or when it stands for
  // another count; the minimum with nothing available.
  double knobAfterRefresh(double knobX, bool forceGrid) const;
  // A drag to x (clamped to the knob's travel) sets the count it stands for; answers the knob's x.
  double dragTo(double x);
  // Back to a fresh choice: options off, nothing chosen (through the setter).
  void reset();

  // (soldiers + 1) x leadership, the leadership in effect ("leadership_actual" read as an int) first.
  static int strength(int soldiers, const std::shared_ptr<Card>& card);

 private:
  int _remain = 0, _chosen = 0;
  bool _abuse = false, _inspire = false;
};

// The turn label and the choose timer of the current round.
class ChooseTimer {
 public:
  // What the label shows: a language key with its round, or nothing to change.
  struct Label {
    std::string key;  // "" keeps the label's text
    int round = 0;
  };
  // Started at each duel drawing with a round: now is the local clock in ms. Answers the label.
  Label start(const std::shared_ptr<Duel>& duel, const std::shared_ptr<Round>& round, const rt::Value& battleType,
              double now);
  // The bar's fill (0 ... 1) at now; a time-up on the local player's turn calls onTimeUp once a round.
  double frame(double now, bool myTurn);
  bool stopped() const { return _stopTimer; }
  double totalTime() const { return _choosetotalTime; }
  void clearTotal() { _choosetotalTime = 0; }
  std::function<void()> onTimeUp;

 private:
  double _choosetotalTime = 0, _chooseStartTime = 0, _fill = 1;
  bool _stopTimer = true, _timedOut = false;
};

// After the local choice is sent: the current round advances INIT -> ONECHOOSED -> TOWCHOOSED (other
// states stay) and takes the choice {cardIndex} of myself. Answers whether there was a round.
bool recordLocalChoice(const std::shared_ptr<Duel>& duel, int cardIndex);

// The level unlocks of the two options: rows of the "xdata" table (abuse row 5, inspire row 6).
struct OptionUnlocks {
  static constexpr size_t AbuseRow = 5, InspireRow = 6;
  // Whether the option's button stays for a player of level: below the row's level it goes. A missing
  // row or level keeps the button (logged); open answers whether the row let it through (a guide may
  // then be offered), false for a kept button without a row.
  struct Answer {
    bool keepButton;
    bool open;
  };
  static Answer check(int level, const rt::Value& xdata, size_t row);
};
