// The frame broadcast of the display list: once a frame (a frame handler of the main loop), the engines
// that run ahead of the display list step (the GPU scene graph), then playing movie clips step, then
// "enterFrame" goes to every display object that listens for it.
//
// The register belongs to the current runtime (rt/Runtime.h, Rank::Frames): it goes after the main
// stage and the game's objects and before the loop, so a display object still listening when the
// runtime goes leaves a register that is still there.
#pragma once

namespace fl {

class DisplayObject;

namespace frames {
// Registers a per-frame stepper (playing clips); the object must unregister before it goes.
struct Stepper {
  virtual ~Stepper() = default;
  virtual void stepFrame() = 0;
};
void addStepper(Stepper* s);
void removeStepper(Stepper* s);
// A stepper that runs before the clips and the broadcast of each frame.
void addEarlyStepper(Stepper* s);
void removeEarlyStepper(Stepper* s);
void addListener(DisplayObject* o);
void removeListener(DisplayObject* o);
// Makes sure the main loop runs the broadcast (after a reset of the loop, for instance).
void ensureInstalled();
// Runs one broadcast now (the frame handler calls this; tests may too).
void broadcast();
}  // namespace frames

}  // namespace fl
