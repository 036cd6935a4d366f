/*
 * Simulates short-lived textured quads and draws the live ones in one call. advanceTime is the CPU
 * half: it ages the records and writes position and colour into mVertexData, where raiseCapacity
 * has already laid down the texture coordinates. drawParticles is the GPU half: it uploads the
 * live front part of mVertexData and mIndices, so a change to a particle shows after the next
 * advanceTime. construct has to run before either, since it sets the texture, the program and the
 * buffers.
 */
#include "artlib/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "gpu/Starling.h"
#include "rt/Error.h"
#include "rt/System.h"

namespace {

std::shared_ptr<gpu::Context3D> liveContext() {
  gpu::Starling* engine = gpu::Starling::current();
  if (!engine || !engine->context() || engine->context()->disposed()) gpu::throwMissingContext();
  return engine->context();
}

// advanceTime and raiseCapacity write this layout by literal index, and drawParticles repeats its
// offsets 0, 2 and 6 to the GPU, so the order must change in all of them together.
constexpr int kVertexSize = 8;  // x, y, r, g, b, a, u, v

}  // namespace

const rt::ClassInfo& ParticleSystem::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ParticleSystem>("starling.extensions.ParticleSystem", &gpu::DisplayObject::cls());
  return c;
}

ParticleSystem::ParticleSystem(std::shared_ptr<gpu::Texture> texture, double emissionRate,
                               int initialCapacity, int maxCapacity, const std::string& blendFactorSource,
                               const std::string& blendFactorDest) {
  construct(std::move(texture), emissionRate, initialCapacity, maxCapacity, blendFactorSource,
            blendFactorDest);
}

// Order matters: createProgram reads mTexture, and raiseCapacity is bounded by the maximum set
// before it. The listener comes last, so a throw for a missing context leaves none registered on a
// half-built emitter.
void ParticleSystem::construct(std::shared_ptr<gpu::Texture> texture, double emissionRate,
                               int initialCapacity, int maxCapacity, const std::string& blendFactorSource,
                               const std::string& blendFactorDest) {
  if (!texture) throw rt::Error("texture must not be null", 2007, "ArgumentError");
  mTexture = std::move(texture);
  mPremultipliedAlpha = mTexture->premultipliedAlpha();
  mEmissionRate = emissionRate;
  setMaxCapacity(maxCapacity);
  mBlendFactorDestination = blendFactorDest.empty() ? "oneMinusSourceAlpha" : blendFactorDest;
  // A premultiplied texture's colour already holds its alpha, so the default is "one"; otherwise
  // the blend stage has to multiply by the source alpha.
  mBlendFactorSource = !blendFactorSource.empty() ? blendFactorSource
                       : mPremultipliedAlpha      ? "one"
                                                  : "sourceAlpha";
  createProgram();
  raiseCapacity(initialCapacity);
  if (gpu::Starling* engine = gpu::Starling::current()) {
    stage3D_ = engine->stage3D();
    engine->stage3D()->addEventListener(gpu::Starling::CONTEXT3D_CREATE, onContextCreated_);
  }
}

ParticleSystem::~ParticleSystem() {
  if (auto s = stage3D_.lock()) s->removeEventListener(gpu::Starling::CONTEXT3D_CREATE, onContextCreated_);
}

// Lowering the maximum below the live count kills nothing; advanceTime just refuses births until
// enough have died.
void ParticleSystem::setMaxCapacity(int value) { mMaxCapacity = std::clamp(value, 0, kMaxCapacity); }

// ---------------------------------------------------------------- program and buffers

std::string ParticleSystem::vertexProgramSource() {
  // The matrix at vc0 fills vc0 to vc3, which is why the alpha factor sits in vc4. v0 carries the
  // tinted colour, v1 the texture coordinates.
  return "m44 op, va0, vc0 \nmul v0, va1, vc4 \nmov v1, va2      \n";
}

// The sampler flags are part of the program text, so a texture with other mipmapping or another
// format needs a new program, as setTexture makes.
std::string ParticleSystem::fragmentProgramSource(const gpu::Texture& texture) {
  std::string options = "2d, clamp, linear, ";
  options += texture.mipMapping() ? "mipnearest" : "mipnone";
  if (texture.format() == "compressed") options += ", dxt1";
  if (texture.format() == "compressedAlpha") options += ", dxt5";
  return "tex ft1, v1, fs0 <" + options + "> \n" + "mul oc, ft1, v0";
}

void ParticleSystem::setTexture(std::shared_ptr<gpu::Texture> t) {
  mTexture = std::move(t);
  createProgram();
}

void ParticleSystem::createProgram() {
  auto context = liveContext();
  if (mProgram) mProgram->dispose();
  mProgram.reset();
  gpu::AGALMiniAssembler vertex, fragment;
  vertex.assemble("vertex", vertexProgramSource(), 1);
  fragment.assemble("fragment", fragmentProgramSource(*mTexture), 1);
  mProgram = context->createProgram();
  mProgram->upload(vertex.agalcode(), fragment.agalcode());
}

// Grows the pool and rebuilds both buffers at the new size; by 0 it only rebuilds them, which
// onContextCreated uses. From 128 by 128 with a maximum of 200 it ends at 200, and a maximum
// lowered below the present capacity leaves the pool as it is.
void ParticleSystem::raiseCapacity(int byAmount) {
  int oldCapacity = capacity();
  int newCapacity = std::max(oldCapacity, std::min(mMaxCapacity, oldCapacity + byAmount));
  auto context = liveContext();
  // The base quad, its texture coordinates mapped into the texture's region of its base.
  gpu::Point corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  float quad[4 * kVertexSize];
  for (int v = 0; v < 4; ++v) {
    gpu::Point uv = mTexture->adjustTexCoords(corners[v]);
    float* f = quad + v * kVertexSize;
    f[0] = f[1] = 0;
    f[2] = f[3] = f[4] = f[5] = 1;
    f[6] = float(uv.x), f[7] = float(uv.y);
  }
  mParticles.reserve(size_t(newCapacity));
  for (int i = oldCapacity; i < newCapacity; ++i) {
    mParticles.push_back(createParticle());
    mVertexData.insert(mVertexData.end(), std::begin(quad), std::end(quad));
    uint32_t n = uint32_t(i) * 4;
    // Two triangles share the edge between corners 1 and 2; particle 1 gets 4, 5, 6 and 5, 7, 6.
    mIndices.insert(mIndices.end(), {n, n + 1, n + 2, n + 1, n + 3, n + 2});
  }
  if (mVertexBuffer) mVertexBuffer->dispose();
  if (mIndexBuffer) mIndexBuffer->dispose();
  mVertexBuffer = context->createVertexBuffer(newCapacity * 4, kVertexSize);
  mVertexBuffer->uploadFromVector(mVertexData, 0, newCapacity * 4);
  mIndexBuffer = context->createIndexBuffer(newCapacity * 6);
  mIndexBuffer->uploadFromVector(mIndices, 0, newCapacity * 6);
  context_ = context;
}

void ParticleSystem::onContextCreated(gpu::Event&) {
  createProgram();
  raiseCapacity(0);
}

// ---------------------------------------------------------------- ticking

void ParticleSystem::start(double duration) {
  if (mEmissionRate != 0) mEmissionTime = duration;
}

void ParticleSystem::stop(bool clearParticles) {
  mEmissionTime = 0;
  if (clearParticles) {
    if (mNumParticles > 0) pictureChanged();
    mNumParticles = 0;
    for (auto& p : mParticles) p->x = p->y = -10000;
  }
}

void ParticleSystem::advanceTime(double passedTime) {
  // Live particles move: the picture changes with every advance that has some.
  if (mNumParticles > 0 || mEmissionTime > 0) pictureChanged();
  // Advance and retire.
  int i = 0;
  while (i < mNumParticles) {
    Particle& p = *mParticles[size_t(i)];
    // A particle that reaches its totalTime during this tick's advance is still drawn, and is
    // retired on the next tick.
    if (p.currentTime < p.totalTime) {
      advanceParticle(p, passedTime);
      ++i;
      continue;
    }
    // The swap brings an unprocessed particle into slot i, so i stays put. With three live and
    // slot 0 dead, slots 0 and 2 trade pointers, the count drops to 2 and slot 0 is looked at
    // again.
    if (i != mNumParticles - 1) std::swap(mParticles[size_t(i)], mParticles[size_t(mNumParticles - 1)]);
    --mNumParticles;
    if (mNumParticles == 0 && mEmissionTime == 0) {
      auto keep = weak_from_this().lock();  // a listener may drop the emitter's last owner
      dispatchEventWith(gpu::Event::COMPLETE);
    }
  }

  // Emit: only a finite positive rate makes steps that end.
  if (mEmissionTime > 0 && mEmissionRate > 0 && std::isfinite(mEmissionRate)) {
    double timeBetweenParticles = 1.0 / mEmissionRate;
    mFrameTime += passedTime;
    int steps = 0;
    // mFrameTime is the time since the next birth was due, and ends at or below zero as a debt for
    // the next tick. At rate 4 from zero, a tick of 0.6 gives births aged 0.6, 0.35 and 0.1 and
    // leaves -0.15.
    while (mFrameTime > 0) {
      // Subtracting whole steps keeps the birth rhythm: 0.6 at a step of 0.25 loses three steps
      // and also ends at -0.15.
      if (mNumParticles >= mMaxCapacity || ++steps > kMaxStepsPerTick) {
        // The pool is full for the rest of this tick (or the tick has made as many attempts as eight
        // full pools, most of them not born): the remaining steps are dropped at once.
        mFrameTime -= std::ceil(mFrameTime / timeBetweenParticles) * timeBetweenParticles;
        break;
      }
      // The pool doubles, or grows by one from empty; the maximum is not reached here, so a free
      // slot follows.
      if (mNumParticles == capacity()) raiseCapacity(std::max(capacity(), 1));
      Particle& p = *mParticles[size_t(mNumParticles)];
      initParticle(p);
      // A record given no lifetime is not counted, so the next step uses its slot again.
      if (p.totalTime > 0) {
        advanceParticle(p, mFrameTime);
        ++mNumParticles;
      }
      mFrameTime -= timeBetweenParticles;
    }
    if (mEmissionTime != kUnlimited) mEmissionTime = std::max(0.0, mEmissionTime - passedTime);
  }

  // Write the live quads.
  double tw = mTexture->width(), th = mTexture->height();
  for (int k = 0; k < mNumParticles; ++k) {
    const Particle& p = *mParticles[size_t(k)];
    float r = ((p.color >> 16) & 0xFF) / 255.f, g = ((p.color >> 8) & 0xFF) / 255.f,
          b = (p.color & 0xFF) / 255.f;
    float* v = mVertexData.data() + size_t(k) * 4 * kVertexSize;
    for (int j = 0; j < 4; ++j) {
      float* f = v + j * kVertexSize;
      f[2] = r, f[3] = g, f[4] = b, f[5] = float(p.alpha);
    }
    // Halves the truncated size in whole pixels: a width of 15 at scale 0.5 gives 7.5, then 7,
    // then 3. Sizes that are not finite or do not fit an int32_t give 0, which avoids an undefined
    // conversion.
    auto halfExtent = [](double size) {
      double whole = std::trunc(size);
      if (!std::isfinite(whole) || std::abs(whole) > 2147483647.0) return 0.0;
      return double(int32_t(whole) >> 1);
    };
    double xo = halfExtent(tw * p.scale), yo = halfExtent(th * p.scale);
    double x[4], y[4];
    // Corners keep the order top left, top right, bottom left, bottom right that mIndices expects.
    // With half extents 4 and 2 and a quarter turn, corner 0 lands at x + 2, y - 4.
    if (p.rotation != 0) {
      double c = std::cos(p.rotation), s = std::sin(p.rotation);
      double cx = c * xo, cy = c * yo, sx = s * xo, sy = s * yo;
      x[0] = p.x - cx + sy, y[0] = p.y - sx - cy;
      x[1] = p.x + cx + sy, y[1] = p.y + sx - cy;
      x[2] = p.x - cx - sy, y[2] = p.y - sx + cy;
      x[3] = p.x + cx - sy, y[3] = p.y + sx + cy;
    } else {
      x[0] = p.x - xo, y[0] = p.y - yo;
      x[1] = p.x + xo, y[1] = p.y - yo;
      x[2] = p.x - xo, y[2] = p.y + yo;
      x[3] = p.x + xo, y[3] = p.y + yo;
    }
    for (int j = 0; j < 4; ++j) v[j * kVertexSize] = float(x[j]), v[j * kVertexSize + 1] = float(y[j]);
  }
}

// ---------------------------------------------------------------- default particles

std::unique_ptr<Particle> ParticleSystem::createParticle() { return std::make_unique<Particle>(); }

void ParticleSystem::initParticle(Particle& p) {
  p.x = mEmitterX;
  p.y = mEmitterY;
  p.currentTime = 0;
  p.totalTime = 1;
  p.color = uint32_t(rt::random() * 0xFFFFFF);
}

// Alpha and scale come from the age before this step, so a newborn shows alpha 1 and scale 0; at
// age 0.25 of 1 they are 0.75 and 0.25.
void ParticleSystem::advanceParticle(Particle& p, double passedTime) {
  p.y += passedTime * 250;
  p.alpha = 1 - p.currentTime / p.totalTime;
  p.scale = 1 - p.alpha;
  p.currentTime += passedTime;
}

// ---------------------------------------------------------------- drawing

gpu::Rectangle ParticleSystem::boundsIn(const gpu::Matrix& m) const {
  gpu::Point o = m.apply(0, 0);
  return {o.x, o.y, 0, 0};
}

void ParticleSystem::render(gpu::RenderSupport& support, double parentAlpha) {
  drawParticles(support, parentAlpha * alpha());
}

void ParticleSystem::render(cairo_t* cr, const gpu::Matrix& m, double alpha) const {
  // The scene graph draws through const objects; drawing uploads this frame's quads.
  auto* self = const_cast<ParticleSystem*>(this);
  gpu::RenderSupport support = gpu::RenderSupport::forCairo(cr, m);
  self->drawParticles(support, alpha);
}

void ParticleSystem::drawParticles(gpu::RenderSupport& support, double a) {
  if (mNumParticles == 0) return;
  // Quads batched so far have to be drawn first, or they would land on top of the particles.
  support.finishQuadBatch();
  support.raiseDrawCount();
  // Goes to vc4: with premultiplied colour the alpha has to scale all four channels, otherwise the
  // alpha channel alone.
  std::vector<double> renderAlpha =
      mTexture->premultipliedAlpha() ? std::vector<double>{a, a, a, a} : std::vector<double>{1, 1, 1, a};
  auto context = liveContext();
  // Buffers made on a context that has gone wait for "context3DCreate"; nothing to draw with meanwhile.
  if (context_.lock() != context || !mVertexBuffer || !mIndexBuffer || !mProgram) return;
  // Uploads the live front part: three particles are 12 vertices, 18 indices and, in the draw
  // below, 6 triangles.
  mVertexBuffer->uploadFromVector(mVertexData, 0, mNumParticles * 4);
  mIndexBuffer->uploadFromVector(mIndices, 0, mNumParticles * 6);
  context->bindSurface(support.cairo());
  context->setBlendFactors(mBlendFactorSource, mBlendFactorDestination);
  context->setTextureAt(0, mTexture);
  context->setProgram(mProgram);
  context->setProgramConstantsFromMatrix("vertex", 0, support.mvpMatrix3D(), true);
  context->setProgramConstantsFromVector("vertex", 4, renderAlpha, 1);
  context->setVertexBufferAt(0, mVertexBuffer, 0, "float2");
  context->setVertexBufferAt(1, mVertexBuffer, 2, "float4");
  context->setVertexBufferAt(2, mVertexBuffer, 6, "float2");
  context->drawTriangles(mIndexBuffer, 0, mNumParticles * 2);
  context->setTextureAt(0, nullptr);
  context->setVertexBufferAt(0, nullptr);
  context->setVertexBufferAt(1, nullptr);
  context->setVertexBufferAt(2, nullptr);
  context->bindSurface(nullptr);
}

void ParticleSystem::dispose() {
  if (auto s = stage3D_.lock()) s->removeEventListener(gpu::Starling::CONTEXT3D_CREATE, onContextCreated_);
  // With this empty, the destructor finds no dispatcher and does not remove the listener again.
  stage3D_.reset();
  if (mVertexBuffer) mVertexBuffer->dispose();
  if (mIndexBuffer) mIndexBuffer->dispose();
  if (mProgram) mProgram->dispose();
  mVertexBuffer.reset();
  mIndexBuffer.reset();
  mProgram.reset();
  gpu::DisplayObject::dispose();
}
