// The particle emitter configured by a particle description ("pex", the Particle Designer format).
//
// The description is read from the direct children of its root element, by name, in a fixed order
// (parseConfig): scalars from "value", points from "x"/"y", colours from "red"/"green"/"blue"/"alpha".
// Decimals read as the runtime's parseFloat (missing: not-a-number), integers as its parseInt (missing:
// 0), angles in degrees. "particleLifeSpan" is raised to 0.01, a "duration" of -1 means unlimited, and
// a blend value outside the OpenGL table raises "unsupported blending function: " + value before
// anything is made. The whole pool (maxParticles, at most 8192) is built at once; particles are born
// at maxParticles / lifespan a second.
//
// Each new particle draws its random numbers (rt::random) in a fixed order: lifespan, x, y, angle,
// speed, radius, rotation angle, rotation speed, radial and tangential acceleration, start and end
// size, the start colour's and end colour's channels (a channel without variance draws none), start
// and end rotation.
//
// startPD(callBack, delay) emits for the description's duration and, for a finite one, calls callBack
// duration x 1000 + delay ms later; the next startPD, stop and dispose cancel that call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "artlib/ParticleSystem.h"

class ColorArgb {
 public:
  ColorArgb(double red = 0, double green = 0, double blue = 0, double alpha = 0)
      : red(red), green(green), blue(blue), alpha(alpha) {}
  double red, green, blue, alpha;

  uint32_t toRgb() const;
  uint32_t toArgb() const;
  void fromRgb(uint32_t color);
  void fromArgb(uint32_t color);
  void copyFrom(const ColorArgb& argb) { *this = argb; }
  static std::shared_ptr<ColorArgb> fromRgbColor(uint32_t color);
  static std::shared_ptr<ColorArgb> fromArgbColor(uint32_t color);
};

class PDParticle : public Particle {
 public:
  ColorArgb colorArgb, colorArgbDelta;
  double startX = 0, startY = 0, velocityX = 0, velocityY = 0, radialAcceleration = 0,
         tangentialAcceleration = 0, emitRadius = 0, emitRadiusDelta = 0, emitRotation = 0,
         emitRotationDelta = 0, rotationDelta = 0, scaleDelta = 0;
};

class PDParticleSystem : public ParticleSystem {
 public:
  static constexpr int EMITTER_TYPE_GRAVITY = 0;
  static constexpr int EMITTER_TYPE_RADIAL = 1;
  using Callback = std::function<void()>;

  // config: the description (a document, or its root element).
  PDParticleSystem(const pugi::xml_node& config, std::shared_ptr<gpu::Texture> texture);
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // The blend factor name of an OpenGL blend value; raises the blend error outside the table.
  static std::string blendFactorName(int value);

  virtual void startPD(Callback callBack = nullptr, int delayTime = 100);
  void stop(bool clearParticles = false) override;
  void dispose() override;
  virtual void updateEmissionRate();
  uint32_t timeoutId() const { return timeoutId_; }

#define PD_PROPERTY(Type, get, set, field) \
  Type get() const { return field; }       \
  void set(Type v) { field = v; }
  PD_PROPERTY(int, emitterType, setEmitterType, mEmitterType)
  PD_PROPERTY(double, emitterXVariance, setEmitterXVariance, mEmitterXVariance)
  PD_PROPERTY(double, emitterYVariance, setEmitterYVariance, mEmitterYVariance)
  PD_PROPERTY(double, lifespanVariance, setLifespanVariance, mLifespanVariance)
  PD_PROPERTY(double, startSize, setStartSize, mStartSize)
  PD_PROPERTY(double, startSizeVariance, setStartSizeVariance, mStartSizeVariance)
  PD_PROPERTY(double, endSize, setEndSize, mEndSize)
  PD_PROPERTY(double, endSizeVariance, setEndSizeVariance, mEndSizeVariance)
  PD_PROPERTY(double, emitAngle, setEmitAngle, mEmitAngle)
  PD_PROPERTY(double, emitAngleVariance, setEmitAngleVariance, mEmitAngleVariance)
  PD_PROPERTY(double, startRotation, setStartRotation, mStartRotation)
  PD_PROPERTY(double, startRotationVariance, setStartRotationVariance, mStartRotationVariance)
  PD_PROPERTY(double, endRotation, setEndRotation, mEndRotation)
  PD_PROPERTY(double, endRotationVariance, setEndRotationVariance, mEndRotationVariance)
  PD_PROPERTY(double, speed, setSpeed, mSpeed)
  PD_PROPERTY(double, speedVariance, setSpeedVariance, mSpeedVariance)
  PD_PROPERTY(double, gravityX, setGravityX, mGravityX)
  PD_PROPERTY(double, gravityY, setGravityY, mGravityY)
  PD_PROPERTY(double, radialAcceleration, setRadialAcceleration, mRadialAcceleration)
  PD_PROPERTY(double, radialAccelerationVariance, setRadialAccelerationVariance, mRadialAccelerationVariance)
  PD_PROPERTY(double, tangentialAcceleration, setTangentialAcceleration, mTangentialAcceleration)
  PD_PROPERTY(double, tangentialAccelerationVariance, setTangentialAccelerationVariance,
              mTangentialAccelerationVariance)
  PD_PROPERTY(double, maxRadius, setMaxRadius, mMaxRadius)
  PD_PROPERTY(double, maxRadiusVariance, setMaxRadiusVariance, mMaxRadiusVariance)
  PD_PROPERTY(double, minRadius, setMinRadius, mMinRadius)
  PD_PROPERTY(double, rotatePerSecond, setRotatePerSecond, mRotatePerSecond)
  PD_PROPERTY(double, rotatePerSecondVariance, setRotatePerSecondVariance, mRotatePerSecondVariance)
  // The colours are kept as given (shared, not copied).
  PD_PROPERTY(std::shared_ptr<ColorArgb>, startColor, setStartColor, mStartColor)
  PD_PROPERTY(std::shared_ptr<ColorArgb>, startColorVariance, setStartColorVariance, mStartColorVariance)
  PD_PROPERTY(std::shared_ptr<ColorArgb>, endColor, setEndColor, mEndColor)
  PD_PROPERTY(std::shared_ptr<ColorArgb>, endColorVariance, setEndColorVariance, mEndColorVariance)
  // Stored as given: -1 written here stays -1.
  PD_PROPERTY(double, duration, setDuration, mDuration)
#undef PD_PROPERTY
  int maxNumParticles() const { return mMaxNumParticles; }
  // Sets the emitter's maximum capacity (0..8192) and keeps what it became.
  void setMaxNumParticles(int value);
  double lifespan() const { return mLifespan; }
  // Raised to 0.01 (not-a-number stays).
  void setLifespan(double value);

 protected:
  virtual void parseConfig(const pugi::xml_node& config);
  std::unique_ptr<Particle> createParticle() override;
  void initParticle(Particle& particle) override;
  void advanceParticle(Particle& particle, double passedTime) override;

  int mEmitterType = 0;
  double mEmitterXVariance = 0, mEmitterYVariance = 0;
  int mMaxNumParticles = 0;
  double mLifespan = 0, mLifespanVariance = 0, mStartSize = 0, mStartSizeVariance = 0, mEndSize = 0,
         mEndSizeVariance = 0, mEmitAngle = 0, mEmitAngleVariance = 0, mStartRotation = 0,
         mStartRotationVariance = 0, mEndRotation = 0, mEndRotationVariance = 0, mSpeed = 0,
         mSpeedVariance = 0, mGravityX = 0, mGravityY = 0, mRadialAcceleration = 0,
         mRadialAccelerationVariance = 0, mTangentialAcceleration = 0, mTangentialAccelerationVariance = 0,
         mMaxRadius = 0, mMaxRadiusVariance = 0, mMinRadius = 0, mRotatePerSecond = 0,
         mRotatePerSecondVariance = 0;
  std::shared_ptr<ColorArgb> mStartColor = std::make_shared<ColorArgb>(),
                             mStartColorVariance = std::make_shared<ColorArgb>(),
                             mEndColor = std::make_shared<ColorArgb>(),
                             mEndColorVariance = std::make_shared<ColorArgb>();
  double mDuration = 0;

 private:
  std::string blendSource_, blendDestination_;
  uint32_t timeoutId_ = 0;
};
