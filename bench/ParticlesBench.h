// A benchmark piece, not a program: a 960 x 640 GPU frame with ten running particle emitters of about a
// hundred live particles each, drawn through the GPU layer (the emitters' own indexed draw) or as the
// same textured quads with plain cairo calls. Benchmark programs make one scene (inside a runtime) and
// time the two draws against each other.
#pragma once

#include <cairo.h>

#include <memory>

namespace bench {

class ParticlesScene {
 public:
  virtual ~ParticlesScene() = default;
  // The surface both draws land on (960 x 640, ARGB32).
  virtual cairo_surface_t* surface() const = 0;
  // One frame of the emitters through the GPU layer.
  virtual void drawGpu() = 0;
  // The same quads (texture, position, scale, rotation, alpha) with plain cairo.
  virtual void drawCairo() = 0;
  // Moves every emitter on by seconds.
  virtual void advance(double seconds) = 0;
  virtual int liveParticles() const = 0;
};

// Needs the current runtime; the emitters have run two seconds, so their pools are full.
std::unique_ptr<ParticlesScene> makeParticlesScene();

}  // namespace bench
