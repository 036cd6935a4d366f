// A particle emitter: a display object that shows a stream of small textured quads, drawn in one
// indexed draw with its own shader program through the engine's GPU context.
//
// The pool of particle records is created once and recycled: it doubles when full, up to the maximum
// capacity (at most 8192); a dead particle is swapped with the last live one, so the live particles are
// the first numParticles() entries. Nobody ticks the emitter but its owner (advanceTime, or a juggler).
// Each tick retires dead particles (sending "complete" when the last one dies with no emission time
// left), emits new ones (each advanced by the frame time still left when it is born; at the maximum the
// rest of the tick's backlog is dropped at once), then writes the live quads.
//
// Only a finite positive emission rate emits; the maximum is kept within 0..8192, and an empty pool
// grows to one particle when the maximum allows it. A tick tries at most kMaxStepsPerTick births.
//
// The program and the buffers are made on the current engine's context ("Starling context is missing"
// without one) and made again when the engine announces a new context ("context3DCreate"); the pool
// and the live particles survive a context loss. The texture is not owned by the emitter.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Context3D.h"
#include "gpu/DisplayObject.h"
#include "gpu/Juggler.h"
#include "gpu/RenderSupport.h"
#include "gpu/Texture.h"

class Particle {
 public:
  virtual ~Particle() = default;
  double x = 0, y = 0, scale = 1, rotation = 0;
  uint32_t color = 0xFFFFFF;
  double alpha = 1, currentTime = 0, totalTime = 1;
};

class ParticleSystem : public gpu::DisplayObject, public gpu::IAnimatable {
 public:
  static constexpr double kUnlimited = std::numeric_limits<double>::max();
  static constexpr int kMaxCapacity = 8192;
  // Emission steps one tick tries at most; the rest of the tick's backlog is dropped.
  static constexpr int kMaxStepsPerTick = 8 * kMaxCapacity;

  // A null texture raises "texture must not be null"; without a GPU context, the missing-context error.
  ParticleSystem(std::shared_ptr<gpu::Texture> texture, double emissionRate, int initialCapacity = 128,
                 int maxCapacity = kMaxCapacity, const std::string& blendFactorSource = "",
                 const std::string& blendFactorDest = "");
  ~ParticleSystem() override;
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  virtual void start(double duration = kUnlimited);
  virtual void stop(bool clearParticles = false);
  void advanceTime(double passedTime) override;
  // Draws the live particles with parentAlpha x the emitter's alpha.
  virtual void render(gpu::RenderSupport& support, double parentAlpha);
  void render(cairo_t* cr, const gpu::Matrix& m, double alpha) const override;
  // Bounds (getBounds): a zero-size rectangle at the emitter's origin; particles do not count.
  gpu::Rectangle boundsIn(const gpu::Matrix& m) const override;
  // The particles fly beyond the bounds.
  gpu::Rectangle damageBoundsIn(const gpu::Matrix&) const override { return everywhere(); }
  void dispose() override;

  bool isEmitting() const { return mEmissionTime > 0 && mEmissionRate > 0; }
  int capacity() const { return int(mParticles.size()); }
  int numParticles() const { return mNumParticles; }
  int maxCapacity() const { return mMaxCapacity; }
  // Kept within 0..8192; the pool is not resized.
  void setMaxCapacity(int value);
  double emissionRate() const { return mEmissionRate; }
  void setEmissionRate(double v) { mEmissionRate = v; }
  double emitterX() const { return mEmitterX; }
  void setEmitterX(double v) { mEmitterX = v; }
  double emitterY() const { return mEmitterY; }
  void setEmitterY(double v) { mEmitterY = v; }
  const std::string& blendFactorSource() const { return mBlendFactorSource; }
  void setBlendFactorSource(const std::string& v) { mBlendFactorSource = v; }
  const std::string& blendFactorDestination() const { return mBlendFactorDestination; }
  void setBlendFactorDestination(const std::string& v) { mBlendFactorDestination = v; }
  const std::shared_ptr<gpu::Texture>& texture() const { return mTexture; }
  // Keeps the texture and makes the program again.
  void setTexture(std::shared_ptr<gpu::Texture> t);

  // Read access for drawing checks: the pool and the vertex data (8 floats a vertex: x, y, r, g, b,
  // a, u, v).
  const std::vector<std::unique_ptr<Particle>>& particles() const { return mParticles; }
  const std::vector<float>& vertexData() const { return mVertexData; }
  const std::shared_ptr<gpu::Program3D>& program() const { return mProgram; }
  double emissionTime() const { return mEmissionTime; }

  // The exact program sources.
  static std::string vertexProgramSource();
  static std::string fragmentProgramSource(const gpu::Texture& texture);

 protected:
  // For subclasses whose particles are of their own kind: nothing is made until construct(), which the
  // subclass's constructor calls once its own fields are set (the pool is filled through the
  // subclass's createParticle).
  struct Deferred {};
  explicit ParticleSystem(Deferred) {}
  // The construction proper: the argument checks, the fields, the program, the pool and the context
  // listener.
  void construct(std::shared_ptr<gpu::Texture> texture, double emissionRate, int initialCapacity,
                 int maxCapacity, const std::string& blendFactorSource, const std::string& blendFactorDest);

  virtual std::unique_ptr<Particle> createParticle();
  virtual void initParticle(Particle& particle);
  virtual void advanceParticle(Particle& particle, double passedTime);
  virtual void raiseCapacity(int byAmount);
  virtual void createProgram();
  virtual void onContextCreated(gpu::Event& event);

  std::shared_ptr<gpu::Texture> mTexture;
  std::vector<std::unique_ptr<Particle>> mParticles;
  double mFrameTime = 0;
  std::shared_ptr<gpu::Program3D> mProgram;
  std::vector<float> mVertexData;
  std::shared_ptr<gpu::VertexBuffer3D> mVertexBuffer;
  std::vector<uint32_t> mIndices;
  std::shared_ptr<gpu::IndexBuffer3D> mIndexBuffer;
  int mNumParticles = 0;
  int mMaxCapacity = kMaxCapacity;
  double mEmissionRate = 0;
  double mEmissionTime = 0;
  double mEmitterX = 0, mEmitterY = 0;
  bool mPremultipliedAlpha = false;
  std::string mBlendFactorSource, mBlendFactorDestination;

 private:
  void drawParticles(gpu::RenderSupport& support, double alpha);
  std::weak_ptr<gpu::EventDispatcher> stage3D_;
  gpu::EventListener onContextCreated_ = gpu::EventListener::bind(this, &ParticleSystem::onContextCreated);
  // The context the buffers were made on.
  std::weak_ptr<gpu::Context3D> context_;
};
