// The guide-following player: a stand-in for a new player that reads the display tree every few frames
// and does what the screen asks. When a guide is up (the input lock, a speech bubble, the scrolling
// introduction, a pointing hand) it taps where the guide points, read from the guide's own overlays
// (a lock's opening only while something of the guide shows the way to it: behind a bare lock it waits
// and logs "follow: waiting: ..."); otherwise it takes the road's ordinary steps (the device login, a role with a chosen name, a dialogue
// line, a speaker's line that goes on by a press on itself, a battle's choosing period, a result, the
// next stage (the chapter map's newest open stage, dragged into the screen when the map's scroll left it
// off, and after a loss there the stage before it until a level is gained), a chooser's choice then its
// close, and the close of a feature screen entered from the chapter map once nothing there asks for
// more; the choices read from the tree are in FollowerSteps.h). At home at rest with nothing guiding it
// presses once each menu or globe button shown whose feature the game has opened, logs "follow: entered
// the home feature NAME" when its module comes, leaves it by its close (nothing bought) and goes back to
// the story; a level rise that opened such a feature takes it home from the maps by their closes. It steps once the screen is still (nothing shown moved for a few frames), not on a fixed beat;
// with nothing asked, a tap to go on, and on a result that tap cannot leave (the shop's package result)
// the result's close.
//
// It counts a stall, with a "follow: stall: ..." line naming what it saw, on: no progress (no module
// entered or left, no shown text changed, no request answered) for follow.stallMs of the wall clock (20 s,
// at any run.clockRate); a lock or hand whose target is gone, hidden, or not where it points; two speech
// bubbles over each other; a raw placeholder text shown ("title5", "undefined", "NaN"); a failed answer to
// a request (a warning that names its reply); a reward a result, a draw or a box shows that the player's
// record does not take in ("reward shown not in record: ...") or, for a card or fragments, the world's
// holdings do not hold ("reward not held: ...", FollowerRewards.h). No progress ends the run; the others are
// counted and the run goes on.
//
// Settings: follow.name (the role's name), follow.until (a module, state or shown object's name, or
// "level:N": reaching it ends the run with 0), follow.shots (a folder: a screenshot of each module as it
// is entered, over home once home takes presses, and one of each stall, "N-stall.png"), follow.stallMs.
// The last lines it logs: "follow: home features entered: A, B, ..." and "follow: level L reached, G of
// T guides completed, S stalls".
#pragma once

#include <functional>

namespace app {

// Starts following in the current run (a frame handler of the main loop); close() ends the run.
void startFollowing(const std::function<void(int code)>& end);
// Logs the summary line when the run ends before the follower did (nothing when it has ended).
void stopFollowing();

}  // namespace app
