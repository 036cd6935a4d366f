// The follower's reward check: every reward a result or a reward box shows must reach the player's
// record, as the server pushes it to the client (the user record: coins, experience, diamonds, tickets).
//
// The battle result names its rewards in its own text fields: "+N" coins (playerGoldNum, the bonus
// extCoinText), "+N" experience (playerExpNum, extExpText), and its reward slots (reward1, reward2: a
// clip whose frame tells the kind, 1 for diamonds, 3 for tickets) "xN". A reward box of amounts (a
// chest's, a task's or an achievement's claim, a check-in, a package) is read from the items the box was
// built with, not from its icons. The battle result queues a box of its own slots' rewards (shown over
// it, or after it when the queue held it): a box's amount equal to a slot of the last result not yet
// repeated is that slot's reward again and is counted once.
//
// The check follows the record's totals on each look and adds up what each kind gained since the last
// rewards were settled (spending is not counted against it). When a reward leaves the screen it must be
// covered by those gains; what is not covered within a grace (the account's push may come a moment
// after the screen) is a finding: "reward shown not in record: +100 coin (the record gained 0 since the
// last result)".
//
// Not checked: a box shown in the shop (its purchase's price and its reward come in one push, so the
// record shows their difference only), cards, fragments and scores. The account push does not carry them, and the player's card
// list is only loaded again when a card screen opens, so what the client holds at a box cannot tell a
// card that never came from one not yet fetched.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/Value.h"

namespace fl {
class DisplayObject;
}

namespace app {

struct ShownReward {
  std::string kind;  // the record's key: "coin", "exp", "diamond", "ldticket"
  long long amount = 0;
  std::string text;  // as shown ("+100")
  std::weak_ptr<fl::DisplayObject> source;  // the text field or the box that shows it
  enum class From { Text, Slot, Box } from = From::Text;  // a result's text, a result's slot, a box
};

// The rewards the results and reward boxes on the display list under root name (shown objects only), in
// drawing order.
std::vector<ShownReward> shownRewards(const std::shared_ptr<fl::DisplayObject>& root);

class RewardCheck {
 public:
  // How long after a result is left its rewards may still arrive, in milliseconds of the wall clock.
  static constexpr double kGraceMs = 5000;

  // One look at the rewards shown now and the player's record (the user record's object) at wall-clock
  // time nowMs; answers the findings that fell due.
  std::vector<std::string> look(const std::vector<ShownReward>& shown, const rt::Value& record, double nowMs);
  // At the end of the run: whatever is still shown or waiting is checked now.
  std::vector<std::string> finish(const rt::Value& record);
  // The rewards found in the record since the last call ("reward credited: +100 coin"), for the run's log.
  std::vector<std::string> takeCredited() { return std::exchange(_credited, {}); }

 private:
  void follow(const rt::Value& record);
  // Whether r is a box's repeat of a result's slot seen before; pairs them.
  bool repeats(const ShownReward& r);
  std::vector<std::string> settle(double nowMs, bool final);

  std::map<std::string, long long> _last, _gained;
  // The rewards up at the last look; those that went (one shown again is no new reward).
  std::vector<ShownReward> _shown, _left;
  // The result slots seen that no box has repeated yet.
  std::vector<ShownReward> _unpaired;
  struct Waiting {
    ShownReward reward;
    double until = 0;
  };
  std::vector<Waiting> _waiting;
  std::vector<std::string> _credited;
};

}  // namespace app
