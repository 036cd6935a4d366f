/*
 * Exercises the particle emitter and the node that places it in an art library, from births and
 * deaths through drawing to the reading of the XML description. pex() turns a table of elements
 * into a parsed description, emitter() builds a PDParticleSystem from it, and the tests then call
 * start and advanceTime by hand, so the length of each tick is known. The fixture keeps an engine
 * alive, because an emitter built or drawn without its context raises an error. It also puts a
 * repeating list in place of the global random source. ParticleNodeTest runs the same emitter
 * inside a SwfParticleSyetem, where time comes from display frames through the library's update
 * manager.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "ArtFixture.h"
#include "artlib/PDParticleSystem.h"
#include "artlib/ParticleSystem.h"
#include "artlib/SwfParticleSyetem.h"
#include "fl/Bitmap.h"
#include "fl/Stage.h"
#include "gpu/Starling.h"
#include "rt/Error.h"
#include "rt/System.h"

namespace {

// A description: every element at a plain value unless overridden (name -> attributes text).
std::shared_ptr<pugi::xml_document> pex(std::map<std::string, std::string> over = {}) {
  // With these values an emitter makes maxParticles / particleLifeSpan = 10 / 1 = 10 births a
  // second, and the duration of -1 means it never runs out. The capital F of
  // FinishParticleSizeVariance is the spelling the emitter reads, so it must stay.
  std::map<std::string, std::string> e = {
      {"sourcePositionVariance", R"(x="0" y="0")"},
      {"gravity", R"(x="0" y="0")"},
      {"emitterType", R"(value="0")"},
      {"maxParticles", R"(value="10")"},
      {"particleLifeSpan", R"(value="1")"},
      {"particleLifespanVariance", R"(value="0")"},
      {"startParticleSize", R"(value="5")"},
      {"startParticleSizeVariance", R"(value="0")"},
      {"finishParticleSize", R"(value="5")"},
      {"FinishParticleSizeVariance", R"(value="0")"},
      {"angle", R"(value="0")"},
      {"angleVariance", R"(value="0")"},
      {"speed", R"(value="0")"},
      {"speedVariance", R"(value="0")"},
      {"maxRadius", R"(value="0")"},
      {"maxRadiusVariance", R"(value="0")"},
      {"minRadius", R"(value="0")"},
      {"rotatePerSecond", R"(value="0")"},
      {"rotatePerSecondVariance", R"(value="0")"},
      {"rotationStart", R"(value="0")"},
      {"rotationStartVariance", R"(value="0")"},
      {"rotationEnd", R"(value="0")"},
      {"rotationEndVariance", R"(value="0")"},
      {"radialAcceleration", R"(value="0")"},
      {"radialAccelVariance", R"(value="0")"},
      {"tangentialAcceleration", R"(value="0")"},
      {"tangentialAccelVariance", R"(value="0")"},
      {"startColorVariance", R"(red="0" green="0" blue="0" alpha="0")"},
      {"finishColorVariance", R"(red="0" green="0" blue="0" alpha="0")"},
      {"startColor", R"(red="1" green="1" blue="1" alpha="1")"},
      {"finishColor", R"(red="1" green="1" blue="1" alpha="1")"},
      {"blendFuncSource", R"(value="1")"},
      {"blendFuncDestination", R"(value="771")"},
      {"duration", R"(value="-1")"},
  };
  // An override replaces the whole attribute text, and a name not in the table is added as a
  // further element.
  for (auto& [k, v] : over) e[k] = v;
  std::string xml = "<particleEmitterConfig>";
  // An override with empty text leaves its element out, which is how a test describes a document
  // that lacks it. The elements come out sorted by name, as the map keeps them, and not in the
  // order of the table.
  for (auto& [k, v] : e)
    if (!v.empty()) xml += "<" + k + " " + v + "/>";
  xml += "</particleEmitterConfig>";
  auto doc = std::make_shared<pugi::xml_document>();
  doc->load_string(xml.c_str());
  return doc;
}

// The default sides are odd on purpose of the quad test: halved by a right shift, 5 gives 2 and 3
// gives 1.
std::shared_ptr<gpu::Texture> whiteTexture(int w = 5, int h = 3) {
  return gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(w, h, true, 0xFFFFFFFF));
}

// Returns the message of the rt::Error that f raises, or an empty string when it raises nothing.
// Exceptions of other types pass through and fail the test.
std::string raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.message();
  }
  return "";
}

}  // namespace

class ParticleTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    // Has to exist before a test builds an emitter, since the constructor refuses to work without
    // a context.
    starling =
        std::make_shared<gpu::Starling>(gpu::Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
    randomValues({0.5});  // r() = 0: no variance anywhere
  }
  void TearDown() override {
    // The installed source holds a pointer to this fixture, so it must be taken out before the
    // fixture goes away.
    rt::setRandomSource(nullptr);
    starling.reset();
    ArtTest::TearDown();
  }
  // The random source repeats these values; draws counts what was taken.
  void randomValues(std::vector<double> values) {
    // Counting restarts here, so a test that calls this after start() counts just the draws of the
    // ticks that follow.
    draws = 0;
    // The list is copied into the source and must not be empty, as the index is taken modulo its
    // size. With {0.0, 0.5} the draws are 0, 0.5, 0, 0.5 and so on.
    rt::setRandomSource([this, values] { return values[draws++ % values.size()]; });
  }
  std::shared_ptr<PDParticleSystem> emitter(std::map<std::string, std::string> over = {},
                                            std::shared_ptr<gpu::Texture> texture = whiteTexture()) {
    // The description is a temporary that dies at the end of this statement, so the emitter has to
    // take all it needs from it while it is being constructed.
    return std::make_shared<PDParticleSystem>(*pex(std::move(over)), std::move(texture));
  }
  // Draws the emitter alone on a black surface.
  static std::shared_ptr<fl::BitmapData> drawn(const gpu::DisplayObject& o, int size = 20) {
    auto bd = std::make_shared<fl::BitmapData>(size, size, true, 0xFF000000);
    // The holder frees the drawing context even when render() raises, which happens in the context
    // loss test.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(bd->surface()), cairo_destroy);
    o.render(cr.get(), o.transformationMatrix(), 1);
    return bd;
  }

  std::shared_ptr<gpu::Starling> starling;
  size_t draws = 0;
};

// ---------------------------------------------------------------- the emitter

TEST_F(ParticleTest, BirthsPerTickFollowTheRateAndCarryTheRemainder) {
  // At 10 births a second each birth uses up 0.1 s, and births go on while the saved time is above
  // zero. In the second case 0.35 gives births at 0.35, 0.25, 0.15 and 0.05 and leaves -0.05;
  // adding 0.04 gives -0.01, so none; adding 0.02 gives 0.01, so one.
  struct Case {
    std::vector<double> ticks;
    std::vector<int> births;
  } cases[] = {
      {{0.05, 0.05, 0.05, 0.05}, {1, 0, 1, 0}},
      {{0.35, 0.04, 0.02}, {4, 0, 1}},
      {{0.1, 0.1, 0.1}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    ParticleSystem ps(whiteTexture(), 10);
    ps.start();
    std::vector<int> got;
    for (double t : c.ticks) {
      // The difference equals the births only because no particle dies during these short runs.
      int before = ps.numParticles();
      ps.advanceTime(t);
      got.push_back(ps.numParticles() - before);
    }
    EXPECT_EQ(got, c.births) << c.ticks.size();
  }
}

// A particle starts with the time that was left of the tick when it was born, so one long tick
// spreads its particles along their paths as many short ticks would.
TEST_F(ParticleTest, ParticlesBornEarlyInALongTickAreOlder) {
  ParticleSystem ps(whiteTexture(), 10);
  ps.start();
  ps.advanceTime(0.35);
  // Fatal on purpose: the loop below indexes four particles.
  ASSERT_EQ(ps.numParticles(), 4);
  double ages[] = {0.35, 0.25, 0.15, 0.05};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ps.particles()[i]->currentTime, ages[i], 1e-9) << i;
}

TEST_F(ParticleTest, TheBacklogIsDroppedAtTheMaximum) {
  // The rate is 100 a second, the pool starts with one place and may grow to two.
  ParticleSystem ps(whiteTexture(), 100, 1, 2);
  ps.start();
  ps.advanceTime(10.005);  // a thousand steps, two places
  EXPECT_EQ(ps.numParticles(), 2);
  EXPECT_EQ(ps.capacity(), 2);
  // Had the births that found no place been saved up, both freed places would fill again here and
  // the count would be 2.
  ps.advanceTime(0.01);  // both die (they lived 10 s); this tick's own share is one
  EXPECT_EQ(ps.numParticles(), 1);
}

TEST_F(ParticleTest, CompleteComesInTheTickTheLastParticleDies) {
  struct Case {
    const char* what;
    int maxCapacity;
    bool clear;
    int expected;
  } cases[] = {
      {"runs out with a live particle", 8, false, 1},
      {"runs out with none alive", 0, false, 0},
      {"stopped with clearing", 8, true, 0},
  };
  for (const auto& c : cases) {
    ParticleSystem ps(whiteTexture(), 10, 1, c.maxCapacity);
    std::vector<int> completeTicks;
    // Declared before the listener, which holds it by reference and so records the tick in which
    // the event came.
    int tick = 0;
    ps.addEventListener(gpu::Event::COMPLETE, [&](gpu::Event&) { completeTicks.push_back(tick); });
    // Emission lasts 0.05 s, exactly the first tick, so at most one particle is born. The 40 ticks
    // make 2 s, long enough for it to die inside the loop.
    ps.start(0.05);
    int lastAlive = -1;
    for (tick = 0; tick < 40; ++tick) {
      // At tick 5 the particle is still alive, so this shows that clearing it away by hand does
      // not count as completion.
      if (c.clear && tick == 5) ps.stop(true);
      ps.advanceTime(0.05);
      if (ps.numParticles() > 0) lastAlive = tick;
    }
    // The event belongs to the first tick that ends with no particle, one after the last that
    // ended with a live one. With no room for any particle there is no last death, and so no
    // event.
    if (c.expected) {
      ASSERT_EQ(completeTicks.size(), 1u) << c.what;
      EXPECT_EQ(completeTicks[0], lastAlive + 1) << c.what;
    } else {
      EXPECT_TRUE(completeTicks.empty()) << c.what;
    }
  }
}

TEST_F(ParticleTest, QuadHalfExtentIsTheWholeSizeShiftedRight) {
  // A texture 5 points wide, 3 high, at scale 1: a quad 4 x 2 centred on the particle.
  auto ps = emitter({{"startParticleSize", R"(value="5")"}, {"finishParticleSize", R"(value="5")"}});
  ps->setEmitterX(10), ps->setEmitterY(10);
  ps->start();
  // A tick this short still gives one birth, because any time above zero does, and it leaves the
  // particle practically where it was born.
  ps->advanceTime(0.0001);
  ASSERT_EQ(ps->numParticles(), 1);
  // A vertex takes eight floats: position at 0, colour at 2 and texture coordinates at 6, so
  // vertex 3 starts at 8 * 3. The half extents are 5 >> 1 = 2 and 3 >> 1 = 1, which puts the
  // corners at 10 - 2, 10 - 1 and 10 + 2, 10 + 1.
  const auto& v = ps->vertexData();
  EXPECT_FLOAT_EQ(v[0], 8);           // vertex 0 x
  EXPECT_FLOAT_EQ(v[1], 9);           // vertex 0 y
  EXPECT_FLOAT_EQ(v[8 * 3], 12);      // vertex 3 x
  EXPECT_FLOAT_EQ(v[8 * 3 + 1], 11);  // vertex 3 y
}

TEST_F(ParticleTest, DrawingIsOneRecordedDrawAndGoesOnAfterAContextLoss) {
  auto ps = emitter({{"startParticleSize", R"(value="10")"}, {"finishParticleSize", R"(value="10")"}},
                    whiteTexture(10, 10));
  ps->setEmitterX(10), ps->setEmitterY(10);
  ps->start();
  ps->advanceTime(0.0001);
  // Drops what building and ticking recorded, so the list compared below holds the calls of one
  // draw.
  starling->context()->clearCalls();
  int counted = starling->drawCountStatistic();
  EXPECT_EQ(drawn(*ps)->getPixel32(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(starling->drawCountStatistic(), counted + 1);
  // One particle means 4 vertices, 6 indices and 2 triangles. The blend factors come from the
  // values 1 and 771 in the description. The order matters as much as the calls: state is bound
  // before drawTriangles, and the texture and the three vertex attributes are released after it.
  std::vector<std::string> want = {"VertexBuffer3D.uploadFromVector(0, 4)",
                                   "IndexBuffer3D.uploadFromVector(0, 6)",
                                   "setBlendFactors(one, oneMinusSourceAlpha)",
                                   "setTextureAt(0, 10x10)",
                                   "setProgram",
                                   "setProgramConstantsFromMatrix(vertex, 0)",
                                   "setProgramConstantsFromVector(vertex, 4, 1 1 1 1)",
                                   "setVertexBufferAt(0, 0, float2)",
                                   "setVertexBufferAt(1, 2, float4)",
                                   "setVertexBufferAt(2, 6, float2)",
                                   "drawTriangles(0, 2)",
                                   "setTextureAt(0, null)",
                                   "setVertexBufferAt(0, null)",
                                   "setVertexBufferAt(1, null)",
                                   "setVertexBufferAt(2, null)"};
  EXPECT_EQ(starling->context()->calls(), want);

  starling->loseContext();
  EXPECT_EQ(raised([&] { drawn(*ps); }), "Starling context is missing");
  starling->restoreContext();
  // The particle lives through the loss. The two ticks add up to 0.0002 s, far below the 0.1 s
  // between births, so the count of 1 below is still the first particle.
  ps->advanceTime(0.0001);
  EXPECT_EQ(drawn(*ps)->getPixel32(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(ps->numParticles(), 1);
}

// After 0.5 s at speed 1000 the first particle is some 500 points away, yet the bounds stay the
// node's own position with no size. Code that needs the covered area can't get it from getBounds.
TEST_F(ParticleTest, BoundsAreAPointAtTheOriginHoweverFarParticlesFly) {
  auto ps = emitter({{"speed", R"(value="1000")"}});
  ps->setX(30), ps->setY(40);
  ps->start();
  ps->advanceTime(0.5);
  auto b = ps->getBounds(nullptr);
  EXPECT_EQ(b.x, 30);
  EXPECT_EQ(b.y, 40);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.height, 0);
}

// Growing by a factor alone would leave an empty pool at 0 for good, so the step from 0 to 1 is
// pinned here.
TEST_F(ParticleTest, AnEmptyPoolGrowsToOneWhenItsMaximumIsRaised) {
  ParticleSystem ps(whiteTexture(), 10, 0, 0);
  ps.start();
  ps.advanceTime(0.1);
  EXPECT_EQ(ps.numParticles(), 0);
  // The birth that was due in the first tick found no place and was dropped, so the next tick
  // brings one particle and not two.
  ps.setMaxCapacity(4);
  ps.advanceTime(0.1);
  EXPECT_EQ(ps.numParticles(), 1);
  EXPECT_EQ(ps.capacity(), 1);
}

TEST_F(ParticleTest, ANullTextureOrNoContextIsRefused) {
  // Tried while the context is still there, so the refusal can't be about the context.
  EXPECT_EQ(raised([] { ParticleSystem ps(nullptr, 10); }), "texture must not be null");
  starling->loseContext();
  EXPECT_EQ(raised([] { ParticleSystem ps(whiteTexture(), 10); }), "Starling context is missing");
}

// ---------------------------------------------------------------- the description

TEST_F(ParticleTest, TheDescriptionIsReadByTheTable) {
  // Each override checks one reading rule. A lifespan of 0 is raised to 0.01, degrees become
  // radians, a leading blank and a hexadecimal number are accepted, and text after a number is
  // ignored, so "1.5e1px" reads as 15. Text with no number gives not-a-number.
  auto ps = emitter({{"particleLifeSpan", R"(value="0")"},
                     {"FinishParticleSizeVariance", ""},
                     {"finishParticleSizeVariance", R"(value="7")"},
                     {"blendFuncSource", R"(value="770")"},
                     {"angle", R"(value="90")"},
                     {"emitterType", R"(value=" 0x1")"},
                     {"gravity", R"(x="1.5e1px" y="nope")"}});
  EXPECT_DOUBLE_EQ(ps->lifespan(), 0.01);
  // The element spelled with a small f is ignored and the capital one was left out, so the value
  // is not-a-number and not zero or 7.
  EXPECT_TRUE(std::isnan(ps->endSizeVariance()));
  EXPECT_EQ(ps->blendFactorSource(), "sourceAlpha");
  EXPECT_EQ(ps->blendFactorDestination(), "oneMinusSourceAlpha");
  EXPECT_DOUBLE_EQ(ps->emitAngle(), 3.141592653589793 / 2);
  EXPECT_EQ(ps->emitterType(), 1);
  EXPECT_EQ(ps->gravityX(), 15);
  EXPECT_TRUE(std::isnan(ps->gravityY()));
  EXPECT_EQ(ps->duration(), std::numeric_limits<double>::max());
  // The rate uses the raised lifespan: 10 / 0.01 = 1000 births a second. Dividing by the written 0
  // would give no finite rate.
  EXPECT_DOUBLE_EQ(ps->emissionRate(), 10 / 0.01);
}

TEST_F(ParticleTest, ABlendValueOutsideTheTableIsRefused) {
  // The value is looked up while the emitter is being constructed, so the description fails early
  // and not at the first draw.
  EXPECT_EQ(raised([&] {
              emitter({{"blendFuncDestination", R"(value="12")"}});
            }),
            "unsupported blending function: 12");
}

// Values below zero count as 0 and values above 8192 are cut to it, for the starting capacity and
// the maximum alike.
TEST_F(ParticleTest, MaxParticlesBoundsThePoolAndNeverHangs) {
  struct Case {
    const char* value;
    int capacity, maxCapacity, aliveAfterLongTick;
  } cases[] = {
      {"0", 0, 0, 0},
      {"9000", 8192, 8192, 8192},
      {"-5", 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto ps = emitter({{"maxParticles", std::string("value=\"") + c.value + "\""},
                       {"particleLifeSpan", R"(value="1000")"}});
    EXPECT_EQ(ps->capacity(), c.capacity) << c.value;
    EXPECT_EQ(ps->maxCapacity(), c.maxCapacity) << c.value;
    ps->start();
    // A million seconds is far beyond the 1000 s lifespan, but particles are still counted at the
    // end of the tick in which they are born, however old they are. That is why the capped pool
    // ends the tick full.
    ps->advanceTime(1e6);
    EXPECT_EQ(ps->numParticles(), c.aliveAfterLongTick) << c.value;
  }
}

TEST_F(ParticleTest, ATickWhoseParticlesAreNeverBornEnds) {
  // Not-a-number lifespans: no particle is born, and the pool never fills to end the tick.
  auto ps = emitter({{"maxParticles", R"(value="8192")"},
                     {"particleLifeSpan", R"(value="0.01")"},
                     {"particleLifespanVariance", R"(value="nope")"}});
  ps->start();
  ps->advanceTime(1000);
  EXPECT_EQ(ps->numParticles(), 0);
  // The rate is 8192 / 0.01 = 819,200 a second, so 1000 s would call for over 819 million steps.
  // An attempt takes at least its lifespan draw, which makes the number of draws a measure of the
  // steps taken.
  EXPECT_LE(draws, size_t(ParticleSystem::kMaxStepsPerTick) + 1);
}

TEST_F(ParticleTest, RandomNumbersAreDrawnInTheWrittenOrder) {
  // A colour channel takes a draw only when its variance is not zero: red and alpha add two to the
  // 14 other draws, giving 16. An extra, dropped or reordered draw shifts the values that all
  // later particles get.
  struct Case {
    const char* startColorVariance;
    size_t drawsPerParticle;
  } cases[] = {
      {R"(red="0" green="0" blue="0" alpha="0")", 14},
      {R"(red="0.2" green="0" blue="0" alpha="0.1")", 16},
  };
  for (const auto& c : cases) {
    auto ps = emitter({{"startColorVariance", c.startColorVariance}});
    ps->start();
    randomValues({0.5});
    ps->advanceTime(0.0001);
    EXPECT_EQ(draws, c.drawsPerParticle) << c.startColorVariance;
  }
  // The first draw is the lifespan's: a draw of 0 with a variance of 2 gives 1 - 2 < 0, not born.
  auto ps = emitter({{"particleLifespanVariance", R"(value="2")"}});
  ps->start();
  randomValues({0.0, 0.5});
  ps->advanceTime(0.0001);
  EXPECT_EQ(ps->numParticles(), 0);
}

TEST_F(ParticleTest, ARadialParticleAtNinetyDegreesStartsBelowTheEmitter) {
  // The y axis points down, so 90 degrees from the centre at (50, 50) with radius 10 lands at (50,
  // 60). The wider tolerance on y leaves room for the radius, which shrinks by 10 a second and has
  // lost 0.001 after this tick.
  auto ps =
      emitter({{"emitterType", R"(value="1")"}, {"angle", R"(value="90")"}, {"maxRadius", R"(value="10")"}});
  ps->setEmitterX(50), ps->setEmitterY(50);
  ps->start();
  ps->advanceTime(0.0001);
  const Particle& p = *ps->particles()[0];
  EXPECT_NEAR(p.x, 50, 1e-6);
  EXPECT_NEAR(p.y, 60, 0.01);
}

TEST_F(ParticleTest, ARadialParticleBelowTheMinimumRadiusIsRetiredNextTick) {
  auto ps = emitter({{"emitterType", R"(value="1")"},
                     {"maxRadius", R"(value="10")"},
                     {"minRadius", R"(value="9")"},
                     {"particleLifeSpan", R"(value="10")"},
                     {"maxParticles", R"(value="1")"}});
  ps->start();
  ps->advanceTime(0.01);
  ASSERT_EQ(ps->numParticles(), 1);
  // After these 2 s the radius is about 8. The lifespan of 10 s is far from over, so only the
  // radius rule can end the particle.
  ps->advanceTime(10.0 / 1 * 0.2);  // the radius shrinks by 1 a second: below 9 now
  // Stopping without clearing keeps the living particle and prevents new ones from hiding its
  // removal.
  ps->stop();
  ps->advanceTime(0.01);
  EXPECT_EQ(ps->numParticles(), 0);
}

TEST_F(ParticleTest, SizesAreMeasuredAgainstTheFrameOfATrimmedTexture) {
  auto base = whiteTexture(40, 40);
  // The region is 10 wide, but its frame is 20 wide. A size of 20 therefore gives scale 20 / 20 =
  // 1, where measuring the region would give 2.
  auto trimmed = gpu::Texture::fromTexture(base, {0, 0, 10, 10}, fl::Rectangle{-5, -5, 20, 20});
  auto ps =
      emitter({{"startParticleSize", R"(value="20")"}, {"finishParticleSize", R"(value="20")"}}, trimmed);
  ps->start();
  ps->advanceTime(0.0001);
  EXPECT_DOUBLE_EQ(ps->particles()[0]->scale, 1);
}

TEST_F(ParticleTest, StartPDCallsBackAfterTheDurationAndTheDelay) {
  // Times are in milliseconds. A duration of 2 s plus a delay of 100 ms gives 2100, and a restart
  // at 1000 gives 1000 + 2100 = 3100. The first timer must be cancelled by the restart, or 2100
  // would be listed as well.
  struct Case {
    const char* what;
    std::function<void(PDParticleSystem&, std::function<void()>)> act;
    std::vector<double> callsAt;
  } cases[] = {
      {"once", [](PDParticleSystem&, std::function<void()>) {}, {2100}},
      {"restarted", [](PDParticleSystem& ps, std::function<void()> cb) { ps.startPD(cb); }, {3100}},
      {"stopped", [](PDParticleSystem& ps, std::function<void()>) { ps.stop(); }, {}},
      {"disposed", [](PDParticleSystem& ps, std::function<void()>) { ps.dispose(); }, {}},
  };
  for (const auto& c : cases) {
    auto ps = emitter({{"duration", R"(value="2")"}});
    std::vector<double> calls;
    double now = 0;
    std::function<void()> cb = [&] { calls.push_back(now); };
    ps->startPD(cb);
    EXPECT_TRUE(ps->isEmitting());
    // The counter is the same variable the callback reads, so each call is stored with the
    // millisecond in which it came.
    for (now = 1; now <= 4000; ++now) {
      advance(1);
      if (now == 1000) c.act(*ps, cb);
    }
    EXPECT_EQ(calls, c.callsAt) << c.what;
  }
}

TEST_F(ParticleTest, AnUnlimitedDurationArmsNoTimer) {
  auto ps = emitter({{"duration", R"(value="-1")"}});
  bool called = false;
  ps->startPD([&] { called = true; });
  // An id of 0 stands for no timer. An unlimited duration has no end to wait for, so the callback
  // is never called and emission goes on.
  EXPECT_EQ(ps->timeoutId(), 0u);
  advance(10000);
  EXPECT_FALSE(called);
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, ColorArgbClampsWhenPacking) {
  // Channels are cut to the range 0 to 1, with not-a-number taken as 0, then scaled and rounded
  // down: 0.5 * 255 = 127.5 becomes 0x7F.
  struct Case {
    ColorArgb c;
    uint32_t argb;
  } cases[] = {
      {{1, 0.5, 0, 1}, 0xFFFF7F00},
      {{-1, 2, std::nan(""), 0.5}, 0x7F00FF00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.c.toArgb(), c.argb);
    EXPECT_EQ(c.c.toRgb(), c.argb & 0xFFFFFF);
  }
  ColorArgb back;
  // Unpacking divides by 255, so 0x80 gives 128 / 255, slightly more than one half.
  back.fromArgb(0x80FF0000);
  EXPECT_DOUBLE_EQ(back.red, 1);
  EXPECT_DOUBLE_EQ(back.alpha, 128 / 255.0);
}

// ---------------------------------------------------------------- the node

class ParticleNodeTest : public ParticleTest {
 protected:
  std::shared_ptr<SwfParticleSyetem> node(const std::shared_ptr<Swf>& swf,
                                          std::map<std::string, std::string> over = {}) {
    auto n = SwfParticleSyetem::create(pex(std::move(over)), whiteTexture(), swf);
    // create() is given no symbol name, so the link is set by hand here.
    n->classLink = "particle_test";
    return n;
  }
};

TEST_F(ParticleNodeTest, ItStepsByTheLibraryFrameTimeOnlyOnTheStage) {
  auto swf = library(10);  // a library frame every 5 display frames
  auto n = node(swf, {{"duration", R"(value="5")"}});
  EXPECT_TRUE(n->isPlay());
  EXPECT_TRUE(swf->swfUpdateManager()->hasSwfAnimation(n.get()));
  // Ten display frames would be two library frames, yet the emission time stays at 5 because the
  // node has no stage, although it is registered and playing.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_DOUBLE_EQ(n->pdParticle()->emissionTime(), 5) << "off the stage nothing runs down";
  root->addChild(n);
  for (int i = 0; i < 10; ++i) frame();
  // Now the two library frames count, each 1 / 10 s long: 5 - 0.2 = 4.8.
  EXPECT_NEAR(n->pdParticle()->emissionTime(), 4.8, 1e-9);
  EXPECT_GT(n->pdParticle()->numParticles(), 0);
}

TEST_F(ParticleNodeTest, StopFreezesAndStopWithClearingEmpties) {
  auto swf = library(50);
  auto n = node(swf);
  root->addChild(n);
  for (int i = 0; i < 5; ++i) frame();
  n->stop();
  EXPECT_FALSE(swf->swfUpdateManager()->hasSwfAnimation(n.get()));
  int alive = n->pdParticle()->numParticles();
  double x = n->pdParticle()->particles()[0]->x, y = n->pdParticle()->particles()[0]->y;
  // A hundred frames at 50 a second are 2 s, twice the lifespan. Particles that were merely cut
  // off from new births would have died by now, so an unchanged count means they are frozen.
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(n->pdParticle()->numParticles(), alive);
  EXPECT_EQ(n->pdParticle()->particles()[0]->x, x);
  EXPECT_EQ(n->pdParticle()->particles()[0]->y, y);
  n->stop(true);
  EXPECT_EQ(n->pdParticle()->numParticles(), 0);
}

TEST_F(ParticleNodeTest, AClipMovesOnlyTheEmittersOfItsParticleChildren) {
  auto swf = library(50);
  auto gravity = node(swf, {{"speed", R"(value="100")"}});
  auto radial = node(swf, {{"emitterType", R"(value="1")"}, {"maxRadius", R"(value="10")"}});
  auto placed = [](const std::string& symbol, double x) {
    rt::SymbolRecord r = rec(symbol, 0, "particle");
    r.x = x, r.y = 0;
    return r;
  };
  // The clip is handed ready-made nodes, grouped by symbol name, so the test can watch the same
  // objects the clip moves.
  SwfMovieClip::Instances objs;
  objs["particle_g"].push_back(gravity);
  objs["particle_r"].push_back(radial);
  auto clip = SwfMovieClip::create({{placed("particle_g", 0), placed("particle_r", 0)},
                                    {placed("particle_g", 100), placed("particle_r", 100)}},
                                   {}, std::move(objs), swf);
  clip->setLoop(false);
  clip->stop(false);
  root->addChild(clip);
  frame();  // particles born at x = 0
  double gx = gravity->pdParticle()->particles()[0]->x, rx = radial->pdParticle()->particles()[0]->x;
  // Frames count from 0, so this is the second one, which places both emitters at x = 100.
  clip->gotoAndStop(1);
  EXPECT_EQ(gravity->x(), 0) << "the node itself stays";
  EXPECT_EQ(gravity->pdParticle()->emitterX(), 100);
  gravity->pdParticle()->stop(), radial->pdParticle()->stop();  // no new births: follow the first ones
  frame();
  // One frame is 0.02 s, and at speed 100 that is 2 points. A particle already in flight keeps its
  // own path when the emitter moves.
  EXPECT_NEAR(gravity->pdParticle()->particles()[0]->x, gx + 2, 1e-9) << "flies on along its path";
  // A radial particle is placed from the current centre, so it jumps by the whole 100. The
  // tolerance covers its radius, which shrinks by 10 * 0.02 = 0.2 in this frame.
  EXPECT_NEAR(radial->pdParticle()->particles()[0]->x, rx + 100, 0.5) << "circles the new centre";
}

TEST_F(ParticleNodeTest, ANodeDisposedAfterItsLibraryRaisesNothing) {
  auto swf = library(50);
  auto n = node(swf);
  root->addChild(n);
  // The library goes first, so the node's own disposal has to cope with a library that is already
  // disposed of.
  swf->dispose(true);
  EXPECT_NO_THROW(n->dispose());
  EXPECT_FALSE(n->pdParticle());
  EXPECT_EQ(n->numChildren(), 0);
}

TEST_F(ParticleNodeTest, ABadBlendValueMakesNoNode) {
  auto swf = library(50);
  EXPECT_EQ(raised([&] {
              node(swf, {{"blendFuncSource", R"(value="12")"}});
            }),
            "unsupported blending function: 12");
}
