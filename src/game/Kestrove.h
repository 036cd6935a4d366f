// The application object: the display-list root sprite that the runtime makes first. Making it runs
// the start-up up to the point where the GPU engine has been asked to start: the error reporter,
// analytics, the stage settings, the engine (registrations, display roots, GPU engine, splash, the
// application's lifecycle handlers), then the first-launch analytics event. The rest follows on the
// frame loop when the GPU engine reports its root (CEngine).
#pragma once

#include <memory>

#include "fl/Bitmap.h"
#include "fl/Sprite.h"

class Kestrove : public fl::Sprite {
 public:
  // Makes the application object, puts it on the main stage and runs the start-up. The engine hooks
  // and registrations must be installed first (installGameRegistrations).
  static std::shared_ptr<Kestrove> launch();
  // The splash picture embedded in the application: the bundle file "app:/Default.jpg" (outside
  // "asset/", so the content update never replaces it), a new bitmap on each call; null (logged) when
  // it cannot be read.
  static std::shared_ptr<fl::Bitmap> Default();

 private:
  void startUp();
};

// Installs what the engine's start-up and lifecycle reach above the kernel (the display roots, the
// asset pipeline, the art-library runtime, the boxes, the director, analytics, notifications).
void installEngineHooks();
