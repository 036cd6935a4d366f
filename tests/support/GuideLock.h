// What a guide's input lock lets through, read off a screenshot's frame record (run.screenDump): the
// frame's buttons with the presses tried on each, as the screen check records them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/ScreenCheck.h"

// Success when the lock lets a press reach the button named target alone: every press on that button's
// shape reaches it (one such button), and at least `others` other buttons on the frame take no press at
// all. The buttons no press was tried on (hidden, drawn nowhere) count for neither.
inline ::testing::AssertionResult lockLeavesOnly(const ScreenFrame& frame, const std::string& target, int others = 3) {
  int open = 0, locked = 0;
  for (const ScreenTap& b : frame.taps) {
    if (!b.button || b.pressPoints == 0) continue;
    if (b.path.ends_with("/" + target))
      open += b.blockedPoints == 0;
    else
      locked += b.blockedPoints == b.pressPoints;
  }
  if (open != 1) return ::testing::AssertionFailure() << "a press on " << target << " is held back (" << open << " open)";
  if (locked < others)
    return ::testing::AssertionFailure() << "the lock lets presses through beside " << target << " (" << locked
                                         << " buttons locked)";
  return ::testing::AssertionSuccess();
}
