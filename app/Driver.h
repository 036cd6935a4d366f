// What a run does at given times (milliseconds of the run, on the loop's clock): screenshots of the
// composed frame and actions that stand in for the player and the device.
//
// Actions: "back" (the device's back key; when no listener prevents its default action the
// application leaves with 0), "deactivate", "activate", "close" (as closing the window), "tap:NAME"
// (a press and release at the centre of the topmost visible display object of that name: the
// display list first, then the GPU tree), "tap:X,Y" (a press and release at that point of the stage;
// both taps press at once and release at the next frame, as a finger does, and the next step waits for
// the release, made when the steps run in that frame), "tap?:NAME" (the same when an object NAME is
// shown, else nothing but a log line),
// "press:X,Y", "move:X,Y", "release:X,Y" (one finger event at that point; the release goes to what lies
// under the finger), "enter:NAME" or "enter:NAME:JSON" (the module NAME entered, with the JSON
// parameters; parameters that are no JSON enter nothing), "type:TEXT" (TEXT typed into the focused
// field: the display list's, then the GPU toolkit's), "texts" (a log line "run: text NAME: TEXT" for
// every visible text field of both trees).
//
// Steps run one after another in the order given. A step's time is either MS, a whole number of
// milliseconds of the run, "+MS", the first drawn frame at least MS milliseconds after the step before it
// ran, or "on:NAME": the first drawn frame, after the step before it ran, at which an object NAME is
// visible on the stage (either tree) or a module or state NAME is entered; "on:log@TEXT": the first
// drawn frame at which a log line holding TEXT has been written since the step before it ran;
// "on:A|B": the first at which either is (a state the run may reach by more than one road). A step
// that waits for its NAME longer than kMaxWaitMs fails the run.
#pragma once

#include <cairo.h>

#include "fl/Geom.h"
#include "kernel/ShownObjects.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fl {
class DisplayObject;
}

namespace app {

constexpr double kMaxWaitMs = 30000;

struct TimedStep {
  double ms = 0;
  std::string on;    // when not empty: the name the step waits for (and ms is not used)
  std::string what;  // a file (screenshot) or an action
  bool after = false;  // ms counts from the step before it
};

// "MS:REST" or "+MS:REST" with MS a whole number of milliseconds, or "on:NAME:REST", and REST not
// empty; nullopt otherwise.
std::optional<TimedStep> parseTimedStep(const std::string& text);
bool isAction(const std::string& action);
// Whether a tap has pressed and not yet released (the steps wait for it), and its release: made in a
// frame after the press's, answering true; false (nothing done) in the press's own frame or without one.
bool tapInProgress();
bool releaseTap();

// Whether an object of that name is visible on the stage, or a module or state of that name entered;
// for "text@NAME" whether the display-list text field NAME shows some text, for "loaded@NAME" whether a
// visible display-list object NAME is shown and each one holds a picture shown, for "log@TEXT" whether a
// line noted since the last forgetLogLines() holds TEXT; for "A|B" whether either is.
bool present(const std::string& name);
// The log lines a step may wait for ("log@TEXT"): each line written is noted (the run's log sink), and
// those noted are forgotten when a step has run.
void noteLogLine(const std::string& line);
void forgetLogLines();
// Types text (UTF-8, "\b" rubs out a character) into the focused field: the display list's, then the
// GPU toolkit's.
void typeText(const std::string& text);
// Draws the current frame of both trees (the display list alone before the GPU engine exists). False
// when cr's surface already held the frame and was left as it was (nothing changed since the last one).
bool compose(cairo_t* cr);
// Writes the composed frame as a PNG of the stage's size; false (logged) when it cannot.
bool writeScreenshot(const std::string& file);

// Whether the object and every parent up to the display list's stage are visible.
bool shownOnStage(const fl::DisplayObject* o);
// Calls f with every visible text field's name and text, both trees, in drawing order.
void eachShownText(const std::function<void(const std::string& name, const std::string& text)>& f);
// The stage bounds of the topmost visible object of that name (display list, then GPU tree); nullopt
// when none is shown.
using ::shownBounds;

// The stage bounds of every visible object of that name, both trees, in drawing order.
std::vector<fl::Rectangle> allShownBounds(const std::string& name);

// Performs an action; close() is what "close" does.
void perform(const std::string& action, const std::function<void()>& close);

}  // namespace app
