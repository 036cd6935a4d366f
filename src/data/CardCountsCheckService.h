// The card-capacity check's hold on its redirect to the card library, for the screens that hand out
// cards (card packs, event and arena rewards): toBlock(true) while they show, toBlock(false) after.
//
// The check registered as "CModuleCardCountsCheck" implements Blocker; while the registry holds no such
// module, the calls are logged and kept by the recording stand-in.
#pragma once

#include <vector>

class CardCountsCheckService {
 public:
  struct Blocker {
    virtual ~Blocker() = default;
    virtual void toBlock(bool v) = 0;
  };
  static void toBlock(bool v);
  // The calls no check received, oldest first (of the current game).
  static const std::vector<bool>& unreceived();
};
