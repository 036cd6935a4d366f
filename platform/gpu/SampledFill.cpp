#include "gpu/SampledFill.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fl/FrameRecord.h"

namespace gpu {

namespace {

// The filter's weights: 7 bits of the fraction, as the GPU (and pixman) take them.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
// Pixels of a row tried at once for one colour, and the most texels looked at for them.
constexpr int kStretch = 24;
constexpr int64_t kStretchTexels = 16;

// c * m / 255 on 16-bit lanes, rounded as pixman rounds (t = c m + 128; (t + t / 256) / 256).
inline __m128i mulUn8(__m128i c, __m128i m) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, m), _mm_set1_epi16(0x80));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

inline uint32_t texelAt(const PixelRows& s, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  uint32_t p;
  std::memcpy(&p, s.data + y * s.stride + x * 4, 4);
  return p;
}

// The four texels around a sample at column x, row y: the top two, the bottom two (left in the low word).
struct TexelQuad {
  uint64_t top, bottom;
  bool flat() const { return top == bottom && uint32_t(top) == uint32_t(top >> 32); }
};

inline TexelQuad quadAt(const PixelRows& s, int64_t x, int64_t y) {
  TexelQuad q;
  if (x >= 0 && y >= 0 && x + 1 < s.width && y + 1 < s.height) {
    const unsigned char* p = s.data + y * s.stride + x * 4;
    std::memcpy(&q.top, p, 8);
    std::memcpy(&q.bottom, p + s.stride, 8);
  } else {
    q.top = texelAt(s, x, y) | uint64_t(texelAt(s, x + 1, y)) << 32;
    q.bottom = texelAt(s, x, y + 1) | uint64_t(texelAt(s, x + 1, y + 1)) << 32;
  }
  return q;
}

// The quad weighed at u, v (16.16 fixed texel coordinates, the half texel taken off), premultiplied
// ARGB32. Four equal texels (a picture's flat areas) are the sample whatever the weights.
inline uint32_t weighed(const TexelQuad& q, int64_t u, int64_t v) {
  if (q.flat()) return uint32_t(q.top);
  const int wx = int((u >> (16 - kWeightBits)) & (kWeightOne - 1));
  const int wy = int((v >> (16 - kWeightBits)) & (kWeightOne - 1));
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(q.top)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(q.bottom)), zero);
  // Down first (at most 255 x 128 a lane), then across: left and right of each channel side by side.
  const __m128i down = _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(short(kWeightOne - wy))),
                                     _mm_mullo_epi16(b, _mm_set1_epi16(short(wy))));
  const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
  const __m128i across = _mm_madd_epi16(pairs, _mm_set1_epi32((wx << 16) | (kWeightOne - wx)));
  const __m128i words = _mm_packs_epi32(_mm_srli_epi32(across, 2 * kWeightBits), zero);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

inline uint32_t sample(const PixelRows& s, int64_t u, int64_t v) { return weighed(quadAt(s, u >> 16, v >> 16), u, v); }

// Of the steps from fixed coordinate c by step, how many (the first included) stay in c's texel. An
// estimate through perStep (1 / step) set right by the exact test, without a division.
inline int64_t stepsInTexel(int64_t c, int64_t step, double perStep) {
  if (step == 0) return INT64_MAX;
  const int64_t cell = c >> 16 << 16;
  // Whether the n-th step has left the texel.
  auto out = [&](int64_t n) { return step > 0 ? c + n * step >= cell + 65536 : c + n * step < cell; };
  int64_t n = std::max<int64_t>(1, int64_t(double(step > 0 ? cell + 65536 - c : c - cell + 1) * std::fabs(perStep)));
  while (n > 1 && out(n - 1)) --n;
  while (!out(n)) ++n;
  return n;
}

// The pixel s times the mask m, OVER the pixel at d.
inline void over(uint32_t* d, uint32_t s, int m) {
  const __m128i zero = _mm_setzero_si128();
  if (m < 255) {
    const __m128i w = mulUn8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s)), zero), _mm_set1_epi16(short(m)));
    s = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
  }
  if (s == 0) return;
  if ((s >> 24) == 255) {
    *d = s;
    return;
  }
  __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(*d)), zero);
  dst = mulUn8(dst, _mm_set1_epi16(short(255 - (s >> 24))));
  *d = uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_packus_epi16(dst, dst), _mm_cvtsi32_si128(int(s)))));
}

// Narrows lo..hi (columns, real) to where start + column * step lies strictly between from and to.
void narrow(double start, double step, double from, double to, double& lo, double& hi) {
  if (step == 0) {
    if (!(start > from && start < to)) lo = hi + 1;
    return;
  }
  double a = (from - start) / step, b = (to - start) / step;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

// The part of a pixel a band of texels covers across one direction: the pixel's centre at texel
// coordinate c, the band from..to, perPixel texels to one pixel across the band.
inline double coveredAcross(double c, double from, double to, double pixelsPerTexel) {
  double in = std::min((c - from) * pixelsPerTexel + 0.5, 1.0) + std::min((to - c) * pixelsPerTexel + 0.5, 1.0) - 1;
  return std::clamp(in, 0.0, 1.0);
}

}  // namespace

void sampledFill(const PixelRows& target, const PixelBox& box, const PixelRows& source, const fl::Rectangle& region,
                 const fl::Matrix& toDevice, double alpha) {
  if (!(alpha > 0) || !(region.width > 0) || !(region.height > 0) || !target.data || !source.data) return;
  // The mask of the alpha as cairo makes it: a 16-bit alpha, its high byte.
  const int alpha8 = int(std::min(alpha, 1.0) * 65535 + 0.5) >> 8;
  if (alpha8 == 0) return;
  const double det = toDevice.determinant();
  if (!(std::fabs(det) > 1e-9) || !std::isfinite(det)) return;
  const fl::Matrix toTexels = toDevice.inverted();
  // Pixels across a texel, perpendicular to the rectangle's sides (x = constant, y = constant).
  const double kx = std::fabs(det) / std::hypot(toDevice.c, toDevice.d);
  const double ky = std::fabs(det) / std::hypot(toDevice.a, toDevice.b);
  const double mx = 0.5 / kx, my = 0.5 / ky;
  const double left = region.x, right = region.right(), top = region.y, bottom = region.bottom();
  const int bx0 = std::max(box.x0, 0), bx1 = std::min(box.x1, target.width);
  // Only the rows the rectangle reaches (a pixel more each way).
  const fl::Rectangle reach = toDevice.transformRect(region);
  if (!(reach.y < 1e9 && reach.bottom() > -1e9)) return;
  const int by0 = std::max({box.y0, 0, int(std::floor(reach.y)) - 1});
  const int by1 = std::min({box.y1, target.height, int(std::ceil(reach.bottom())) + 1});
  if (bx0 >= bx1 || by0 >= by1) return;
  const auto du = int64_t(std::llround(toTexels.a * 65536)), dv = int64_t(std::llround(toTexels.b * 65536));
  const double perDu = du ? 1.0 / double(du) : 0, perDv = dv ? 1.0 / double(dv) : 0;
  // Runs of pixels in one texel pay where a texel spans two pixels or more along a row.
  const bool magnified = std::abs(du) <= 32768 && std::abs(dv) <= 32768;
  for (int py = by0; py < by1; ++py) {
    // Texel coordinates of the centre of the row's column 0; column px adds px steps.
    const double cy = py + 0.5;
    const double s0 = toTexels.a * 0.5 + toTexels.c * cy + toTexels.tx;
    const double t0 = toTexels.b * 0.5 + toTexels.d * cy + toTexels.ty;
    // Columns touched: the centre within half a pixel outside the rectangle.
    double lo = bx0 - 1, hi = bx1 + 1;
    narrow(s0, toTexels.a, left - mx, right + mx, lo, hi);
    narrow(t0, toTexels.b, top - my, bottom + my, lo, hi);
    if (lo > hi) continue;
    const int xa = std::max(bx0, int(std::floor(lo))), xb = std::min(bx1, int(std::ceil(hi)) + 1);
    if (xa >= xb) continue;
    // Columns wholly inside (half a pixel within every side), one column in from each end.
    double ilo = bx0 - 1, ihi = bx1 + 1;
    narrow(s0, toTexels.a, left + mx, right - mx, ilo, ihi);
    narrow(t0, toTexels.b, top + my, bottom - my, ilo, ihi);
    int ia = xb, ib = xb;
    if (ilo <= ihi) {
      ia = std::clamp(int(std::ceil(ilo)) + 1, xa, xb);
      ib = std::clamp(int(std::floor(ihi)), ia, xb);
    }
    auto* row = reinterpret_cast<uint32_t*>(target.data + size_t(py) * size_t(target.stride));
    const int64_t u0 = int64_t(std::llround((s0 - 0.5) * 65536)), v0 = int64_t(std::llround((t0 - 0.5) * 65536));
    auto edge = [&](int px) {
      const double s = s0 + px * toTexels.a, t = t0 + px * toTexels.b;
      const double cov = coveredAcross(s, left, right, kx) * coveredAcross(t, top, bottom, ky);
      const int m = int(cov * alpha8 + 0.5);
      if (m > 0) over(row + px, sample(source, u0 + px * du, v0 + px * dv), m);
    };
    for (int px = xa; px < ia; ++px) edge(px);
    // Inside: where a texel quad is flat, the run of pixels that stay in it takes its colour at once.
    int64_t u = u0 + ia * du, v = v0 + ia * dv;
    if (!magnified)
      for (int px = ia; px < ib; ++px, u += du, v += dv) over(row + px, sample(source, u, v), alpha8);
    for (int px = magnified ? ia : ib; px < ib;) {
      // A stretch of kStretch pixels whose texels (every quad it meets lies in the box of the quads at
      // its two ends) are all of one colour takes that colour at once.
      if (px + kStretch <= ib) {
        const int64_t ue = u + (kStretch - 1) * du, ve = v + (kStretch - 1) * dv;
        const int64_t tx0 = std::min(u, ue) >> 16, tx1 = (std::max(u, ue) >> 16) + 1;
        const int64_t ty0 = std::min(v, ve) >> 16, ty1 = (std::max(v, ve) >> 16) + 1;
        if (tx0 >= 0 && ty0 >= 0 && tx1 < source.width && ty1 < source.height &&
            (tx1 - tx0 + 1) * (ty1 - ty0 + 1) <= kStretchTexels) {
          const uint32_t c = texelAt(source, tx0, ty0);
          bool one = true;
          for (int64_t ty = ty0; one && ty <= ty1; ++ty) {
            const auto* texels = reinterpret_cast<const uint32_t*>(source.data + ty * source.stride);
            for (int64_t tx = tx0; tx <= tx1; ++tx) one &= texels[tx] == c;
          }
          if (one) {
            if (alpha8 == 255 && (c >> 24) == 255) std::fill(row + px, row + px + kStretch, c);
            else
              for (int k = 0; k < kStretch; ++k) over(row + px + k, c, alpha8);
            px += kStretch, u += kStretch * du, v += kStretch * dv;
            continue;
          }
        }
      }
      const TexelQuad q = quadAt(source, u >> 16, v >> 16);
      if (!q.flat()) {
        over(row + px, weighed(q, u, v), alpha8);
        ++px, u += du, v += dv;
        continue;
      }
      const auto run =
          int(std::min<int64_t>({stepsInTexel(u, du, perDu), stepsInTexel(v, dv, perDv), int64_t(ib - px)}));
      const auto c = uint32_t(q.top);
      if (alpha8 == 255 && (c >> 24) == 255) std::fill(row + px, row + px + run, c);
      else
        for (int k = 0; k < run; ++k) over(row + px + k, c, alpha8);
      px += run, u += run * du, v += run * dv;
    }
    for (int px = ib; px < xb; ++px) edge(px);
  }
}

bool sampledDraw(cairo_t* cr, cairo_surface_t* pixels, const fl::Rectangle& region, double alpha) {
  if (!pixels || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE) return false;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (!target || target == pixels || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(pixels) != CAIRO_FORMAT_ARGB32)
    return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (ox != 0 || oy != 0) return false;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const fl::Matrix toDevice =
      fl::Matrix{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0} * fl::Matrix::translation(-region.x, -region.y);
  if (toDevice.a == 1 && toDevice.b == 0 && toDevice.c == 0 && toDevice.d == 1 &&
      toDevice.tx == std::floor(toDevice.tx) && toDevice.ty == std::floor(toDevice.ty))
    return false;
  // A picture scaled without a turn, by less than twice, is pixman's own fast scaled path.
  if (toDevice.b == 0 && toDevice.c == 0 && (std::fabs(toDevice.a) < 2 || std::fabs(toDevice.d) < 2)) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  if (clip->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clip);
    return false;
  }
  fl::FrameRecord::fill(cr, alpha);
  cairo_new_path(cr);
  cairo_surface_flush(target);
  cairo_surface_flush(pixels);
  const PixelRows to{cairo_image_surface_get_data(target), cairo_image_surface_get_width(target),
                     cairo_image_surface_get_height(target), cairo_image_surface_get_stride(target)};
  const PixelRows from{cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                       cairo_image_surface_get_height(pixels), cairo_image_surface_get_stride(pixels)};
  for (int i = 0; i < clip->num_rectangles; ++i) {
    const auto& r = clip->rectangles[i];
    const PixelBox box{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.x + r.width)),
                       int(std::ceil(r.y + r.height))};
    sampledFill(to, box, from, region, toDevice, alpha);
    cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
  }
  cairo_rectangle_list_destroy(clip);
  return true;
}

}  // namespace gpu
