// The reward dispatcher: a server's grant (a list of rewards {name, value}) becomes queued boxes.
//
// The list is ordered first: one slot each for coin, diamond, exp, ticket, fragment, title and skill in
// that order (a later item of a kind replaces the earlier one), then every cardid in list order; other
// kinds are dropped. The items then go two by two: two amounts share a RewardBoxItem; a title gets a
// RewardBoxTitle and a card a RewardBoxBigCard of its own, an amount before them in the pair going alone;
// an odd last item goes alone. The caller's msg goes to the amount boxes only. The callback runs once,
// when the box queued last closes; a list with nothing to show queues nothing and never calls it.
#pragma once

#include <functional>

#include "rt/Value.h"

class RewardBox {
 public:
  using Callback = std::function<void()>;

  static void popWithData(const rt::Value& msg, const rt::Value& rewardItem, Callback onConfirm = nullptr);
  // Holds newly queued dialogs back (true) or lets them show (false).
  static void SetDoNotDisturbMode(bool flag);

  // The ordered list (see above).
  static rt::Value resortItem(const rt::Value& itemArray);
};
