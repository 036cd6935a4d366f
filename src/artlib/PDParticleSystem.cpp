/*
 * Reads a particle description into emitter settings and uses them to give each particle its start
 * values and its rates of change. initParticle draws those values and advanceParticle multiplies
 * the rates by the elapsed time, so the two must agree on units: rates are per second. The
 * constructor has to parse before it builds the base emitter, because pool size, emission rate and
 * blend factors come from the description. startPD, stop and dispose share one timer id, which
 * keeps at most one end callback pending.
 */
#include "artlib/PDParticleSystem.h"

#include <cmath>
#include <limits>

#include "rt/Error.h"
#include "rt/Loop.h"
#include "rt/System.h"
#include "rt/Value.h"

namespace {

constexpr double kDegToRad = 3.141592653589793 / 180;

// Truncates rather than rounds: 0.5 becomes 127. Written as a negated test so that not-a-number
// never reaches the cast, whose result would be undefined.
uint32_t channel(double c) {
  if (!(c >= 0)) return 0;  // below 0, and not-a-number
  if (c > 1) return 255;
  return uint32_t(c * 255);
}

// A fresh uniform number in [-1, 1).
double r() { return rt::random() * 2 - 1; }

}  // namespace

// ---------------------------------------------------------------- ColorArgb

uint32_t ColorArgb::toRgb() const { return (channel(red) << 16) | (channel(green) << 8) | channel(blue); }

// Alpha 1, red 1, green 0.5, blue 0 packs to 0xFFFF7F00.
uint32_t ColorArgb::toArgb() const { return (channel(alpha) << 24) | toRgb(); }

// Leaves alpha as it was; fromArgb sets it separately.
void ColorArgb::fromRgb(uint32_t color) {
  red = ((color >> 16) & 0xFF) / 255.0;
  green = ((color >> 8) & 0xFF) / 255.0;
  blue = (color & 0xFF) / 255.0;
}

void ColorArgb::fromArgb(uint32_t color) {
  fromRgb(color);
  alpha = ((color >> 24) & 0xFF) / 255.0;
}

// Alpha keeps the constructor's default of 0 here, so 0xFF0000 gives a red that is fully
// transparent until alpha is set.
std::shared_ptr<ColorArgb> ColorArgb::fromRgbColor(uint32_t color) {
  auto c = std::make_shared<ColorArgb>();
  c->fromRgb(color);
  return c;
}

std::shared_ptr<ColorArgb> ColorArgb::fromArgbColor(uint32_t color) {
  auto c = std::make_shared<ColorArgb>();
  c->fromArgb(color);
  return c;
}

// ---------------------------------------------------------------- the emitter

const rt::ClassInfo& PDParticleSystem::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<PDParticleSystem>("starling.extensions.PDParticleSystem", &ParticleSystem::cls());
  return c;
}

PDParticleSystem::PDParticleSystem(const pugi::xml_node& config, std::shared_ptr<gpu::Texture> texture)
    : ParticleSystem(Deferred{}) {
  // A virtual call inside a constructor reaches this class's version, so a subclass that overrides
  // parseConfig does not have it used here.
  parseConfig(config);
  // 100 particles with a lifespan of 2 give a rate of 50 a second.
  construct(std::move(texture), mMaxNumParticles / mLifespan, mMaxNumParticles, mMaxNumParticles,
            blendSource_, blendDestination_);
}

std::string PDParticleSystem::blendFactorName(int value) {
  switch (value) {
    case 0:
      return "zero";
    case 1:
      return "one";
    case 0x300:
      return "sourceColor";
    case 0x301:
      return "oneMinusSourceColor";
    case 0x302:
      return "sourceAlpha";
    case 0x303:
      return "oneMinusSourceAlpha";
    case 0x304:
      return "destinationAlpha";
    case 0x305:
      return "oneMinusDestinationAlpha";
    case 0x306:
      return "destinationColor";
    case 0x307:
      return "oneMinusDestinationColor";
    default:
      throw rt::Error("unsupported blending function: " + std::to_string(value), 2004, "ArgumentError");
  }
}

void PDParticleSystem::parseConfig(const pugi::xml_node& config) {
  // The first child of a document can be a comment or a declaration, so the loop moves on to the
  // first element.
  pugi::xml_node root = config.type() == pugi::node_document ? config.first_child() : config;
  while (root && root.type() != pugi::node_element) root = root.next_sibling();
  auto text = [&](const char* element, const char* attribute) -> std::string {
    // A missing child or attribute yields an empty pugixml handle whose value is an empty string,
    // so absent settings need no test here.
    return root.child(element).attribute(attribute).value();
  };
  auto decimal = [&](const char* element, const char* attribute = "value") {
    return rt::parseFloat(text(element, attribute));
  };
  auto integer = [&](const char* element) { return rt::toInt32(rt::parseInt(text(element, "value"))); };
  auto degrees = [&](const char* element) { return decimal(element) * kDegToRad; };
  auto colour = [&](const char* element, ColorArgb& c) {
    c.red = decimal(element, "red");
    c.green = decimal(element, "green");
    c.blue = decimal(element, "blue");
    c.alpha = decimal(element, "alpha");
  };

  mEmitterXVariance = decimal("sourcePositionVariance", "x");
  mEmitterYVariance = decimal("sourcePositionVariance", "y");
  mGravityX = decimal("gravity", "x");
  mGravityY = decimal("gravity", "y");
  mEmitterType = integer("emitterType");
  mMaxNumParticles = integer("maxParticles");
  mLifespan = decimal("particleLifeSpan");
  // Keeps the division in the emission rate away from zero; not-a-number fails the comparison and
  // passes through.
  if (mLifespan < 0.01) mLifespan = 0.01;
  mLifespanVariance = decimal("particleLifespanVariance");
  mStartSize = decimal("startParticleSize");
  mStartSizeVariance = decimal("startParticleSizeVariance");
  mEndSize = decimal("finishParticleSize");
  // Element names are matched by case, and this one begins with a capital F, unlike its
  // neighbours.
  mEndSizeVariance = decimal("FinishParticleSizeVariance");
  mEmitAngle = degrees("angle");
  mEmitAngleVariance = degrees("angleVariance");
  mStartRotation = degrees("rotationStart");
  mStartRotationVariance = degrees("rotationStartVariance");
  mEndRotation = degrees("rotationEnd");
  mEndRotationVariance = degrees("rotationEndVariance");
  mSpeed = decimal("speed");
  mSpeedVariance = decimal("speedVariance");
  mRadialAcceleration = decimal("radialAcceleration");
  mRadialAccelerationVariance = decimal("radialAccelVariance");
  mTangentialAcceleration = decimal("tangentialAcceleration");
  mTangentialAccelerationVariance = decimal("tangentialAccelVariance");
  mMaxRadius = decimal("maxRadius");
  mMaxRadiusVariance = decimal("maxRadiusVariance");
  mMinRadius = decimal("minRadius");
  mRotatePerSecond = degrees("rotatePerSecond");
  mRotatePerSecondVariance = degrees("rotatePerSecondVariance");
  colour("startColor", *mStartColor);
  colour("startColorVariance", *mStartColorVariance);
  colour("finishColor", *mEndColor);
  colour("finishColorVariance", *mEndColorVariance);
  blendSource_ = blendFactorName(integer("blendFuncSource"));
  blendDestination_ = blendFactorName(integer("blendFuncDestination"));
  mDuration = decimal("duration");
  if (mDuration == -1) mDuration = kUnlimited;
}

// Has to run after either input changes, as the two setters below do; the rate is stored, not
// computed on reading.
void PDParticleSystem::updateEmissionRate() { mEmissionRate = mMaxNumParticles / mLifespan; }

void PDParticleSystem::setMaxNumParticles(int value) {
  setMaxCapacity(value);
  // Read back from the base because it limits the capacity: asking for 10000 leaves 8192, and the
  // rate must follow the real pool size.
  mMaxNumParticles = maxCapacity();
  updateEmissionRate();
}

void PDParticleSystem::setLifespan(double value) {
  mLifespan = value < 0.01 ? 0.01 : value;
  updateEmissionRate();
}

std::unique_ptr<Particle> PDParticleSystem::createParticle() { return std::make_unique<PDParticle>(); }

void PDParticleSystem::initParticle(Particle& particle) {
  auto& p = static_cast<PDParticle&>(particle);
  // With lifespan 2 and variance 0.5 the result lies from 1.5 up to, but not including, 2.5.
  double lifespan = mLifespan + mLifespanVariance * r();
  p.currentTime = 0;
  p.totalTime = lifespan > 0 ? lifespan : 0;
  // The rates below divide by the lifespan. A particle stopped here has a total time of 0, keeps
  // its other old values and draws no further random numbers.
  if (!(lifespan > 0)) return;

  p.x = mEmitterX + mEmitterXVariance * r();
  p.y = mEmitterY + mEmitterYVariance * r();
  // The origin is the emitter's own position, without the variance, and stays fixed for the
  // particle's life; the pull in advanceParticle is measured from it even if the emitter moves.
  p.startX = mEmitterX;
  p.startY = mEmitterY;

  double angle = mEmitAngle + mEmitAngleVariance * r();
  double speed = mSpeed + mSpeedVariance * r();
  p.velocityX = speed * std::cos(angle);
  p.velocityY = speed * std::sin(angle);

  p.emitRadius = mMaxRadius + mMaxRadiusVariance * r();
  // Based on the maximum radius without its variance: with 100 and a lifespan of 2 the radius
  // shrinks by 50 a second, so a particle that starts at 120 ends at 20.
  p.emitRadiusDelta = mMaxRadius / lifespan;
  // A second draw, independent of the angle above. Reusing that one would shift every later random
  // number.
  p.emitRotation = mEmitAngle + mEmitAngleVariance * r();
  p.emitRotationDelta = mRotatePerSecond + mRotatePerSecondVariance * r();
  p.radialAcceleration = mRadialAcceleration + mRadialAccelerationVariance * r();
  p.tangentialAcceleration = mTangentialAcceleration + mTangentialAccelerationVariance * r();

  double startSize = mStartSize + mStartSizeVariance * r();
  double endSize = mEndSize + mEndSizeVariance * r();
  if (startSize < 0.1) startSize = 0.1;
  if (endSize < 0.1) endSize = 0.1;
  // A trimmed texture carries a frame with its untrimmed width, and sizes refer to that. A start
  // size of 32 on a width of 64 gives scale 0.5; growing to 64 in 2 seconds adds 0.25 a second.
  double w = mTexture->frame() ? mTexture->frame()->width : mTexture->width();
  p.scale = startSize / w;
  p.scaleDelta = (endSize - startSize) / lifespan / w;

  auto vary = [](const ColorArgb& base, const ColorArgb& variance, ColorArgb& out) {
    out.copyFrom(base);
    if (variance.red != 0) out.red += variance.red * r();
    if (variance.green != 0) out.green += variance.green * r();
    if (variance.blue != 0) out.blue += variance.blue * r();
    if (variance.alpha != 0) out.alpha += variance.alpha * r();
  };
  // Serves only to work out the rates. Channels may leave 0..1 here, since limiting happens when
  // the colour is packed.
  ColorArgb end;
  vary(*mStartColor, *mStartColorVariance, p.colorArgb);
  vary(*mEndColor, *mEndColorVariance, end);
  p.colorArgbDelta.red = (end.red - p.colorArgb.red) / lifespan;
  p.colorArgbDelta.green = (end.green - p.colorArgb.green) / lifespan;
  p.colorArgbDelta.blue = (end.blue - p.colorArgb.blue) / lifespan;
  p.colorArgbDelta.alpha = (end.alpha - p.colorArgb.alpha) / lifespan;

  p.rotation = mStartRotation + mStartRotationVariance * r();
  double endRotation = mEndRotation + mEndRotationVariance * r();
  p.rotationDelta = (endRotation - p.rotation) / lifespan;
}

void PDParticleSystem::advanceParticle(Particle& particle, double passedTime) {
  auto& p = static_cast<PDParticle&>(particle);
  double restTime = p.totalTime - p.currentTime;
  // The last step is cut to the time left, so values stop at their end points: with total 1,
  // current 0.95 and 0.1 passed, dt is 0.05.
  double dt = restTime > passedTime ? passedTime : restTime;
  p.currentTime += dt;

  if (mEmitterType == EMITTER_TYPE_RADIAL) {
    p.emitRotation += p.emitRotationDelta * dt;
    p.emitRadius -= p.emitRadiusDelta * dt;
    // Recomputed from the emitter's present position, so these particles follow it when it moves,
    // and their velocity plays no part.
    p.x = mEmitterX - std::cos(p.emitRotation) * p.emitRadius;
    p.y = mEmitterY + std::sin(p.emitRotation) * p.emitRadius;
    // Falling below the minimum radius ends the life early; the rest of this step still runs.
    if (p.emitRadius < mMinRadius) p.currentTime = p.totalTime;
  } else {
    double dx = p.x - p.startX, dy = p.y - p.startY;
    double d = std::sqrt(dx * dx + dy * dy);
    // Avoids dividing by zero when the particle sits on its origin; the direction is then 0,0 and
    // gravity alone acts.
    if (d < 0.01) d = 0.01;
    double rx = dx / d, ry = dy / d;
    // The tangential push uses the outward direction turned a quarter, (-ry, rx). Velocity changes
    // before position, so a gravity of 100 over 0.1 seconds gives speed 10 and already moves the
    // particle by 1.
    p.velocityX += dt * (mGravityX + rx * p.radialAcceleration - ry * p.tangentialAcceleration);
    p.velocityY += dt * (mGravityY + ry * p.radialAcceleration + rx * p.tangentialAcceleration);
    p.x += p.velocityX * dt;
    p.y += p.velocityY * dt;
  }

  p.scale += p.scaleDelta * dt;
  p.rotation += p.rotationDelta * dt;
  p.colorArgb.red += p.colorArgbDelta.red * dt;
  p.colorArgb.green += p.colorArgbDelta.green * dt;
  p.colorArgb.blue += p.colorArgbDelta.blue * dt;
  p.colorArgb.alpha += p.colorArgbDelta.alpha * dt;
  p.color = p.colorArgb.toRgb();
  // Alpha travels apart from the packed colour and is not limited to 0..1 here.
  p.alpha = p.colorArgb.alpha;
}

// ---------------------------------------------------------------- emitting for the duration

void PDParticleSystem::startPD(Callback callBack, int delayTime) {
  start(mDuration);
  // Cancelled even when no new timer follows, so a callback from an earlier run cannot fire during
  // this one.
  rt::clearTimeout(timeoutId_);
  // A duration of 2 with the default delay of 100 calls back after 2100 ms. An endless run has no
  // end to report and sets no timer.
  if (mDuration != -1 && mDuration != kUnlimited && std::isfinite(mDuration) && callBack)
    timeoutId_ = rt::setTimeout(rt::Loop::Callback(std::move(callBack)), mDuration * 1000 + delayTime);
}

void PDParticleSystem::stop(bool clearParticles) {
  ParticleSystem::stop(clearParticles);
  rt::clearTimeout(timeoutId_);
}

void PDParticleSystem::dispose() {
  ParticleSystem::dispose();
  // Runs after the base disposal, chiefly to cancel the pending callback, so the base stop has to
  // cope with an emitter already disposed.
  stop(false);
}
