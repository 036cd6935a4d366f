// The digest of the screens replay_main writes (the PNG files: fl::writePngFast). Compiled optimised
// whatever the tests' level (tests/CMakeLists.txt): its loop goes over every pixel of hundreds of
// screens a run.
#include "ScreenFile.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
