// The rate-the-application offer: whether it is open to the player and whether the player has already
// commented in the store. Both are false until the role state reads them from the server.
#pragma once

class BreakFruitManager {
 public:
  static inline bool isValid = false;
  static inline bool hasCommented = false;
};
