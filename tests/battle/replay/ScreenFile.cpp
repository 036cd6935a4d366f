// The screens replay_main writes: a PNG file or a digest of the pixels. Compiled optimised whatever the
// tests' level (tests/CMakeLists.txt): these loops go over every pixel of hundreds of screens a run.
#include "ScreenFile.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The rows of a screen into png, unfiltered, at zlib's fastest level. Cairo's pixels are premultiplied
// 0xAARRGGBB words, B, G, R, A in memory: libpng takes an opaque row as it is (png_set_bgr); a row with
// any other alpha is made straight first, as cairo_surface_write_to_png does. False on a libpng error.
bool encodeShot(png_structp png, png_infop info, FILE* file, cairo_surface_t* surface, std::vector<png_byte>& row) {
  static_assert(std::endian::native == std::endian::little, "cairo's words are read as B, G, R, A bytes");
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  row.assign(size_t(w) * 4, 0);
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < h; ++y) {
    png_byte* line = data + size_t(y) * size_t(stride);
    const auto* pixels = reinterpret_cast<const uint32_t*>(line);
    uint32_t all = 0xffffffffu;
    for (int x = 0; x < w; ++x) all &= pixels[x];
    if (all >> 24 == 255) {
      png_write_row(png, line);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[x];
      const unsigned a = p >> 24;
      png_byte* out = &row[size_t(x) * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = (p >> (8 * c)) & 255;
        out[c] = png_byte(a == 0 ? 0 : (v * 255 + a / 2) / a);
      }
      out[3] = png_byte(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

// Writes a screen as a PNG of the pixels cairo_surface_write_to_png writes, in about a third of its
// time: a run writes one every quarter second of client time, hundreds of them, and cairo's writer
// (every row filter tried, zlib's default level) took two thirds of the run. The file is about twice
// the size. False when it cannot be written.
bool writeShot(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  const bool encoded = png && info && encodeShot(png, info, file, surface, row);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  return encoded && closed;
}

// A 128-bit digest of the pixels as hex text: the rows' 64-bit words go round four lanes, each lane's
// step a bijection of its state for a given word (so that one changed word always changes its lane),
// the lanes and the size mixed at the end. Two screens with the same digest hold the same pixels but for
// a chance of about 2^-128.
std::string pixelDigest(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const size_t rowBytes = size_t(w) * 4;
  uint64_t lane[4] = {0x9e3779b97f4a7c15u, 0xc2b2ae3d27d4eb4fu, 0x165667b19e3779f9u, 0x27d4eb2f165667c5u};
  auto step = [](uint64_t& l, uint64_t v) { l = std::rotl(l ^ v, 27) * 0xff51afd7ed558ccdu; };
  for (int y = 0; y < h; ++y) {
    const unsigned char* line = data + size_t(y) * size_t(stride);
    size_t at = 0;
    for (; at + 32 <= rowBytes; at += 32) {
      uint64_t v[4];
      std::memcpy(v, line + at, 32);
      for (int i = 0; i < 4; ++i) step(lane[i], v[i]);
    }
    for (; at < rowBytes; at += 4) {
      uint32_t v;
      std::memcpy(&v, line + at, 4);
      step(lane[0], v);
    }
  }
  auto fmix = [](uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdu;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53u;
    return k ^ (k >> 33);
  };
  const uint64_t size = uint64_t(w) << 32 | uint32_t(h);
  const uint64_t a = fmix(lane[0] ^ fmix(lane[1] + size)), b = fmix(lane[2] ^ fmix(lane[3] + ~size));
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx\n", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return text;
}
