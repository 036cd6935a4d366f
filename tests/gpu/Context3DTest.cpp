#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Stage.h"
#include "gpu/Context3D.h"
#include "gpu/Image.h"
#include "gpu/Log.h"
#include "gpu/RenderSupport.h"
#include "gpu/Starling.h"
#include "gpu/Texture.h"
#include "rt/Error.h"
#include "support/ManualLoop.h"

using namespace gpu;

namespace {

const char* kVertex = "m44 op, va0, vc0 \nmul v0, va1, vc4 \nmov v1, va2      \n";
const char* kFragment = "tex ft1, v1, fs0 <2d, clamp, linear, mipnone> \nmul oc, ft1, v0";

std::shared_ptr<fl::BitmapData> surface(uint32_t argb, int size = 8) {
  return std::make_shared<fl::BitmapData>(size, size, true, argb);
}

// Draws a quad over the whole size x size target: texture coordinates u0..u1 across, colour rgba,
// vertex constant 4 = alpha4.
struct Draw {
  std::shared_ptr<Context3D> context = std::make_shared<Context3D>();
  std::string vertex = kVertex, fragment = kFragment;

  void operator()(fl::BitmapData& target, const std::shared_ptr<Texture>& texture, const std::string& src,
                  const std::string& dst, std::vector<float> rgba = {1, 1, 1, 1}, float u0 = 0, float u1 = 1,
                  std::vector<double> alpha4 = {1, 1, 1, 1}) {
    double w = target.width(), h = target.height();
    std::vector<float> v;
    float corner[4][4] = {
        {0, 0, u0, 0}, {float(w), 0, u1, 0}, {0, float(h), u0, 1}, {float(w), float(h), u1, 1}};
    for (auto& c : corner) v.insert(v.end(), {c[0], c[1], rgba[0], rgba[1], rgba[2], rgba[3], c[2], c[3]});
    auto vb = context->createVertexBuffer(4, 8);
    vb->uploadFromVector(v, 0, 4);
    auto ib = context->createIndexBuffer(6);
    ib->uploadFromVector({0, 1, 2, 1, 3, 2}, 0, 6);
    auto program = context->createProgram();
    AGALMiniAssembler a, b;
    program->upload(a.assemble("vertex", vertex), b.assemble("fragment", fragment));
    cairo_t* cr = cairo_create(target.surface());
    RenderSupport support = RenderSupport::forCairo(cr, {});
    context->bindSurface(cr);
    context->setBlendFactors(src, dst);
    context->setTextureAt(0, texture);
    context->setProgram(program);
    context->setProgramConstantsFromMatrix("vertex", 0, support.mvpMatrix3D(), true);
    context->setProgramConstantsFromVector("vertex", 4, alpha4);
    context->setVertexBufferAt(0, vb, 0, "float2");
    context->setVertexBufferAt(1, vb, 2, "float4");
    context->setVertexBufferAt(2, vb, 6, "float2");
    context->drawTriangles(ib);
    context->bindSurface(nullptr);
    cairo_destroy(cr);
  }
};

std::shared_ptr<Texture> solid(uint32_t argb) { return Texture::fromBitmapData(surface(argb, 4)); }

// Channels within one step of 255.
void expectNear(uint32_t got, uint32_t want, const std::string& what) {
  for (int shift = 0; shift < 32; shift += 8) {
    int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
    EXPECT_NEAR(g, w, 2) << what << std::hex << " got " << got << " want " << want;
  }
}

}  // namespace

class Context3DTest : public ManualLoopTest {};

TEST_F(Context3DTest, EveryBlendPairComposesSourceTimesSPlusDestinationTimesD) {
  struct Case {
    const char* src;
    const char* dst;
    uint32_t texture, below, want;
  } cases[] = {
      {"one", "zero", 0xFF336699, 0xFFFFFFFF, 0xFF336699},
      {"zero", "one", 0xFF336699, 0xFF102030, 0xFF102030},
      {"one", "oneMinusSourceAlpha", 0x80800000, 0xFF0000FF, 0xFF40007F},  // premultiplied "over"
      {"one", "one", 0xFF404040, 0xFF101010, 0xFF505050},
      {"destinationColor", "zero", 0xFF808080, 0xFFFF4000, 0xFF802000},
      {"zero", "sourceColor", 0xFF808080, 0xFFFF4000, 0xFF802000},
      {"oneMinusDestinationColor", "one", 0xFF808080, 0xFF000000, 0xFF808080},
      {"sourceAlpha", "oneMinusSourceAlpha", 0xFFFF0000, 0xFF0000FF, 0xFFFF0000},
      {"destinationAlpha", "oneMinusDestinationAlpha", 0xFF00FF00, 0x00000000, 0x00000000},
      {"oneMinusSourceColor", "oneMinusDestinationAlpha", 0xFF808080, 0x00000000,
       0x40FFFFFF},  // read back unmultiplied
  };
  for (const auto& c : cases) {
    auto target = surface(c.below);
    Draw draw;
    draw(*target, solid(c.texture), c.src, c.dst);
    expectNear(target->getPixel32(4, 4), c.want, std::string(c.src) + "/" + c.dst);
  }
}

TEST_F(Context3DTest, ColourAndTheAlphaConstantMultiplyTheTexture) {
  auto target = surface(0xFF000000);
  Draw draw;
  draw(*target, solid(0xFFFFFFFF), "one", "zero", {1, 0.5f, 0, 1}, 0, 1, {0.5, 0.5, 0.5, 1});
  expectNear(target->getPixel32(3, 3), 0xFF804000, "tinted");
}

TEST_F(Context3DTest, ANotANumberColourChannelDrawsAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> rgba;
    uint32_t want;
  } cases[] = {
      {{nan, 1, 1, 1}, 0xFF00FFFF},
      {{nan, nan, nan, nan}, 0x00000000},
  };
  for (const auto& c : cases) {
    auto target = surface(0xFF336699);
    Draw draw;
    draw(*target, solid(0xFFFFFFFF), "one", "zero", c.rgba);
    expectNear(target->getPixel32(3, 3), c.want, "not a number");
  }
}

TEST_F(Context3DTest, SamplingOutsideTheTextureIsTransparent) {
  auto target = surface(0xFF0000FF);
  Draw draw;
  // u runs 0..2: the right half lies outside the texture.
  draw(*target, solid(0xFFFF0000), "one", "oneMinusSourceAlpha", {1, 1, 1, 1}, 0, 2);
  expectNear(target->getPixel32(1, 4), 0xFFFF0000, "inside");
  expectNear(target->getPixel32(6, 4), 0xFF0000FF, "outside");
}

TEST_F(Context3DTest, NeighbouringTrianglesShareNoPixel) {
  auto target = surface(0xFF000000);
  Draw draw;
  draw(*target, solid(0xFF404040), "one", "one");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) expectNear(target->getPixel32(x, y), 0xFF404040, "pixel");
}

TEST_F(Context3DTest, AnotherProgramIsRecordedAndDrawsNothing) {
  auto target = surface(0xFF000000);
  Draw draw;
  draw.fragment = "mov oc, v0";
  std::vector<std::string> logged;
  setLogSink([&](const std::string& line) { logged.push_back(line); });
  draw(*target, solid(0xFFFFFFFF), "one", "zero");
  setLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].starts_with("Program3D.upload: no software program for this pair")) << logged[0];
  EXPECT_EQ(target->getPixel32(4, 4), 0xFF000000u);
  EXPECT_EQ(draw.context->calls().back(), "drawTriangles(0, -1)");
  EXPECT_EQ(draw.context->trianglesDrawn(), 0u);
}

// An emitter draws every frame for as long as it shows: the record of the calls keeps the latest ones
// (a frame's whole), not every call of the session.
TEST_F(Context3DTest, TheCallRecordKeepsTheLatestCallsOnlyHoweverManyFramesAreDrawn) {
  auto target = surface(0xFF000000);
  Draw one;
  one(*target, solid(0xFFFFFFFF), "one", "zero");
  const std::vector<std::string> frame = one.context->calls();
  ASSERT_FALSE(frame.empty());

  Draw draw;
  const int frames = 2000;
  for (int i = 0; i < frames; ++i) draw(*target, solid(0xFFFFFFFF), "one", "zero");
  const auto& calls = draw.context->calls();
  EXPECT_LE(calls.size(), Context3D::kMaxRecordedCalls) << "of " << frames * frame.size() << " calls";
  // The latest frame is there whole.
  ASSERT_GE(calls.size(), frame.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - std::ptrdiff_t(frame.size()), calls.end()), frame);
}

TEST_F(Context3DTest, ADisposedContextAndItsBuffersRaiseTheMissingContextError) {
  auto context = std::make_shared<Context3D>();
  auto vb = context->createVertexBuffer(1, 2);
  context->dispose();
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const rt::Error& e) {
      return e.message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { context->createProgram(); }), "Starling context is missing");
  EXPECT_EQ(message([&] { vb->uploadFromVector({0, 0}, 0, 1); }), "Starling context is missing");
  context.reset();
  EXPECT_EQ(message([&] { vb->uploadFromVector({0, 0}, 0, 1); }), "Starling context is missing");
  vb->dispose();  // harmless once the context is gone
}

TEST_F(Context3DTest, AnUnknownBlendFactorIsRefused) {
  Context3D context;
  EXPECT_THROW(context.setBlendFactors("one", "half"), rt::Error);
}

TEST_F(Context3DTest, TheEngineLosesAndRemakesItsContextAndAnnouncesIt) {
  auto starling = std::make_shared<Starling>(Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
  EXPECT_EQ(Starling::current(), starling.get());
  int created = 0;
  starling->stage3D()->addEventListener(Starling::CONTEXT3D_CREATE, [&](Event&) { ++created; });
  auto first = starling->context();
  ASSERT_TRUE(first);
  starling->loseContext();
  EXPECT_FALSE(starling->context());
  EXPECT_TRUE(first->disposed());
  starling->restoreContext();
  EXPECT_TRUE(starling->context());
  EXPECT_NE(starling->context(), first);
  EXPECT_EQ(created, 1);
  starling.reset();
  EXPECT_EQ(Starling::current(), nullptr);
}

TEST_F(Context3DTest, DrawToBitmapDataComposesTheStageAtTheBitmapsSize) {
  auto starling = std::make_shared<Starling>(Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
  starling->stage()->setColor(0x0000FF);
  auto quad = std::make_shared<Quad>(480, 640, 0xFF0000);
  starling->stage()->addChild(quad);
  auto shot = std::make_shared<fl::BitmapData>(96, 64, true, 0xFFFFFFFF);
  starling->context()->drawToBitmapData(shot);
  EXPECT_EQ(shot->getPixel32(10, 30), 0xFFFF0000u);
  EXPECT_EQ(shot->getPixel32(80, 30), 0xFF0000FFu);
}

TEST_F(Context3DTest, SubTexturesMapTheirCoordinatesIntoTheBaseAndKeepTheirFrame) {
  auto base = Texture::fromBitmapData(std::make_shared<fl::BitmapData>(100, 50, true, 0));
  auto sub = Texture::fromTexture(base, {20, 10, 40, 20}, fl::Rectangle{-2, -3, 44, 26});
  EXPECT_EQ(&sub->base(), base.get());
  EXPECT_TRUE(sub->premultipliedAlpha());
  ASSERT_TRUE(sub->frame());
  EXPECT_EQ(sub->frame()->width, 44);
  struct Case {
    fl::Point in, out;
  } cases[] = {{{0, 0}, {0.2, 0.2}}, {{1, 1}, {0.6, 0.6}}, {{0.5, 0}, {0.4, 0.2}}};
  for (const auto& c : cases) {
    fl::Point p = sub->adjustTexCoords(c.in);
    EXPECT_DOUBLE_EQ(p.x, c.out.x);
    EXPECT_DOUBLE_EQ(p.y, c.out.y);
  }
}

// The perspective pair over a quad whose depth (w) runs from 1 on the left to 3 on the right: texture
// coordinates follow the perspective, not the screen, and clamp at the texture's edges.
TEST_F(Context3DTest, ThePerspectivePairSamplesInPerspectiveAndClampsAtTheEdges) {
  auto halves = std::make_shared<fl::BitmapData>(16, 1, true, 0xFF0000FF);
  halves->fillRect({0, 0, 8, 1}, 0xFFFF0000);
  auto texture = Texture::fromBitmapData(halves);
  struct Case {
    float rightU;
    int x;
    uint32_t want;
  } cases[] = {
      {1, 2, 0xFFFF0000},
      {1, 10, 0xFFFF0000},  // the middle of the texture lies three quarters across
      {1, 13, 0xFF0000FF},
      {2, 15, 0xFF0000FF},  // past the right edge: the edge's colour
  };
  for (const auto& c : cases) {
    auto context = std::make_shared<Context3D>();
    auto target = surface(0xFF000000, 16);
    auto vb = context->createVertexBuffer(4, 4);
    vb->uploadFromVector({-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, c.rightU, 1, 1, 1, c.rightU, 0}, 0, 4);
    auto ib = context->createIndexBuffer(6);
    ib->uploadFromVector({0, 1, 2, 2, 3, 0}, 0, 6);
    auto program = context->createProgram();
    AGALMiniAssembler a, b;
    program->upload(a.assemble("vertex", "m44 op, va0, vc0\nmov v0, va2"),
                    b.assemble("fragment", "tex oc, v0, fs0 <2d,linear,nomip>\n"));
    Matrix3D m;
    m.m = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2};  // x' = 2x + 1, w = x + 2
    cairo_t* cr = cairo_create(target->surface());
    context->bindSurface(cr);
    context->setBlendFactors("one", "zero");
    context->setTextureAt(0, texture);
    context->setProgram(program);
    context->setProgramConstantsFromMatrix("vertex", 0, m, true);
    context->setVertexBufferAt(0, vb, 0, "float2");
    context->setVertexBufferAt(2, vb, 2, "float2");
    context->drawTriangles(ib, 0, 2);
    context->bindSurface(nullptr);
    cairo_destroy(cr);
    expectNear(target->getPixel32(c.x, 8), c.want,
               "x " + std::to_string(c.x) + " u " + std::to_string(c.rightU));
  }
}

// The perspective pair drawn over what the target holds (one, one minus source alpha), as the turning
// cards draw: each pixel well inside the turned quad is the texture's linear sample, premultiplied, over
// the background, as computed here in floating point from the quad's own inverse map.
TEST_F(Context3DTest, ThePerspectivePairDrawnOverTheTargetIsTheLinearSampleOverTheBackground) {
  const int kTexture = 16, kTarget = 64;
  auto picture = std::make_shared<fl::BitmapData>(kTexture, kTexture, true, 0);
  for (int j = 0; j < kTexture; ++j)
    for (int i = 0; i < kTexture; ++i) {
      // Smooth across (within 16 levels a texel), so that the rows' linear steps between exact points
      // (a small fraction of a texel off) stay within the tolerance; half transparent on the left.
      uint32_t alpha = 0x80 + uint32_t(i * 8);
      picture->setPixel32(i, j, alpha << 24 | uint32_t(i * 16) << 16 | uint32_t(j * 16) << 8 | uint32_t(255 - i * 8 - j * 7));
    }
  // The texels as the GPU holds them: premultiplied, read back from the picture's own pixels.
  cairo_surface_t* pixels = picture->surface();
  cairo_surface_flush(pixels);
  const unsigned char* texels = cairo_image_surface_get_data(pixels);
  const int texStride = cairo_image_surface_get_stride(pixels);
  auto texel = [&](int x, int y, int channel) {
    x = std::clamp(x, 0, kTexture - 1), y = std::clamp(y, 0, kTexture - 1);
    uint32_t p;
    std::memcpy(&p, texels + y * texStride + x * 4, 4);
    return double((p >> (channel * 8)) & 0xFF);
  };
  const uint32_t background = 0xFF336699;
  auto target = surface(background, kTarget);
  auto context = std::make_shared<Context3D>();
  auto vb = context->createVertexBuffer(4, 4);
  vb->uploadFromVector({-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0}, 0, 4);
  auto ib = context->createIndexBuffer(6);
  ib->uploadFromVector({0, 1, 2, 2, 3, 0}, 0, 6);
  auto program = context->createProgram();
  AGALMiniAssembler a, b;
  program->upload(a.assemble("vertex", "m44 op, va0, vc0\nmov v0, va2"),
                  b.assemble("fragment", "tex oc, v0, fs0 <2d,linear,nomip>\n"));
  Matrix3D m;
  // x' = x, y' = y, w = (x + 5) / 4: the right edge half as far again as the left, as a card turned
  // well away.
  m.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0.25, 0, 0, 1.25};
  cairo_t* cr = cairo_create(target->surface());
  context->bindSurface(cr);
  context->setBlendFactors("one", "oneMinusSourceAlpha");
  context->setTextureAt(0, Texture::fromBitmapData(picture));
  context->setProgram(program);
  context->setProgramConstantsFromMatrix("vertex", 0, m, true);
  context->setVertexBufferAt(0, vb, 0, "float2");
  context->setVertexBufferAt(2, vb, 2, "float2");
  context->drawTriangles(ib, 0, 2);
  context->bindSurface(nullptr);
  cairo_destroy(cr);

  int compared = 0, outside = 0;
  for (int py = 0; py < kTarget; ++py)
    for (int px = 0; px < kTarget; ++px) {
      // The quad's point under the pixel's centre: X = x / w, Y = y / w.
      double X = (px + 0.5) / kTarget * 2 - 1, Y = 1 - (py + 0.5) / kTarget * 2;
      double x = 1.25 * X / (1 - 0.25 * X), y = Y * (0.25 * x + 1.25);
      uint32_t got = target->getPixel32(px, py);
      if (std::abs(x) > 0.95 || std::abs(y) > 1.05) {
        if (std::abs(y) > 1.05 || x > 1.05) {
          ++outside;
          EXPECT_EQ(got, background) << "outside the quad at " << px << ", " << py;
        }
        continue;
      }
      if (std::abs(y) > 0.95) continue;  // the edge's pixels: partly covered
      double tx = (x + 1) / 2 * kTexture - 0.5, ty = (1 - y) / 2 * kTexture - 0.5;
      int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
      double fx = tx - x0, fy = ty - y0;
      double s[4];
      for (int c = 0; c < 4; ++c)
        s[c] = (texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx) * (1 - fy) +
               (texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx) * fy;
      for (int c = 0; c < 3; ++c) {
        double want = s[c] + double((background >> (c * 8)) & 0xFF) * (1 - s[3] / 255);
        // Within 2.5 levels: the rows run in linear steps of a few pixels between exactly mapped points.
        EXPECT_NEAR(double((got >> (c * 8)) & 0xFF), want, 2.5)
            << "channel " << c << " at " << px << ", " << py << std::hex << " got " << got;
      }
      EXPECT_EQ(got >> 24, 0xFFu);
      ++compared;
    }
  EXPECT_GT(compared, kTarget * kTarget / 3);
  EXPECT_GT(outside, kTarget * 4);
}
