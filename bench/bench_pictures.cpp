// Pictures: a 512 x 512 PNG (RGBA) and a JPEG (quality 85), made from a fixed seed, taken the game's way
// (bytes -> Loader.loadBytes -> "complete" -> Texture.fromBitmapData) against plain libpng and
// libjpeg-turbo decoding of the same bytes in the same run. Prints the times and the ratios (goal: at
// most 1.2x).
#include <benchmark/benchmark.h>

#include "PictureFiles.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Loader.h"
#include "gpu/Texture.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"

namespace {

constexpr int kSide = 512;

// Soft gradients with a little noise, as painted art is: neither flat nor random.
uint32_t pixel(int x, int y) {
  static std::vector<uint32_t> noise = [] {
    std::vector<uint32_t> n(size_t(kSide) * kSide);
    uint32_t s = 20261217u;
    for (auto& v : n) {
      s = s * 1103515245u + 12345u;
      v = (s >> 16) & 15;
    }
    return n;
  }();
  uint32_t k = noise[size_t(y) * kSide + size_t(x)];
  uint32_t r = (uint32_t(x) / 2 + k) & 255, g = (uint32_t(y) / 2 + k) & 255, b = (uint32_t(x + y) / 4 + k) & 255;
  uint32_t a = 255 - ((uint32_t(x) * uint32_t(y)) >> 12) % 96;
  return a << 24 | r << 16 | g << 8 | b;
}

const std::string& pngBytes() {
  static const std::string s = pictures::encodePng(kSide, kSide, pixel);
  return s;
}
const std::string& jpegBytes() {
  static const std::string s = pictures::encodeJpeg(kSide, kSide, pixel, {85});
  return s;
}

// The game's way, on a runtime of its own (manual clock: the decode's later turn runs at once).
struct Game {
  Game() : runtime(std::make_shared<rt::ManualClock>()) {}
  std::shared_ptr<gpu::Texture> texture(const std::string& bytes) {
    auto loader = std::make_shared<fl::Loader>();
    std::shared_ptr<gpu::Texture> out;
    loader->contentLoaderInfo()->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) {
      auto bitmap = std::dynamic_pointer_cast<fl::Bitmap>(loader->content());
      out = gpu::Texture::fromBitmapData(bitmap->bitmapData(), false, false, 1, "bgra", false);
    });
    loader->loadBytes(rt::ByteArray::fromString(bytes));
    rt::Loop::main().advance(0);
    return out;
  }
  rt::Runtime runtime;
};

// Plain libpng into a new RGBA buffer (each decode has its own, as each picture does in the game).
size_t plainPng(const std::string& bytes) {
  std::vector<unsigned char> out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
  image.format = PNG_FORMAT_RGBA;
  out.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return 0;
  benchmark::DoNotOptimize(out.data());
  return out.size();
}

// Plain libjpeg-turbo into a new BGRX buffer.
size_t plainJpeg(const std::string& bytes) {
  std::vector<unsigned char> out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  size_t stride = size_t(cinfo.output_width) * 4;
  out.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  benchmark::DoNotOptimize(out.data());
  return out.size();
}

void BM_GamePng(benchmark::State& state) {
  Game game;
  for (auto _ : state) benchmark::DoNotOptimize(game.texture(pngBytes()));
}
BENCHMARK(BM_GamePng)->Unit(benchmark::kMillisecond);

void BM_PlainPng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plainPng(pngBytes()));
}
BENCHMARK(BM_PlainPng)->Unit(benchmark::kMillisecond);

void BM_GameJpeg(benchmark::State& state) {
  Game game;
  for (auto _ : state) benchmark::DoNotOptimize(game.texture(jpegBytes()));
}
BENCHMARK(BM_GameJpeg)->Unit(benchmark::kMillisecond);

void BM_PlainJpeg(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plainJpeg(jpegBytes()));
}
BENCHMARK(BM_PlainJpeg)->Unit(benchmark::kMillisecond);

template <class F>
double bestOf(int n, F f) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Game game;
  if (!game.texture(pngBytes()) || !game.texture(jpegBytes()) || !plainPng(pngBytes()) || !plainJpeg(jpegBytes())) {
    std::printf("a picture did not decode\n");
    return 1;
  }
  double gp = bestOf(20, [&] { game.texture(pngBytes()); });
  double pp = bestOf(20, [&] { plainPng(pngBytes()); });
  double gj = bestOf(20, [&] { game.texture(jpegBytes()); });
  double pj = bestOf(20, [&] { plainJpeg(jpegBytes()); });
  std::printf("PNG  %d x %d RGBA (%zu bytes): game %.2f ms, libpng %.2f ms, ratio %.2fx (goal: at most 1.2x)\n", kSide,
              kSide, pngBytes().size(), gp, pp, gp / pp);
  std::printf("JPEG %d x %d q85 (%zu bytes): game %.2f ms, libjpeg-turbo %.2f ms, ratio %.2fx (goal: at most 1.2x)\n",
              kSide, kSide, jpegBytes().size(), gj, pj, gj / pj);
  benchmark::Shutdown();
  return 0;
}
