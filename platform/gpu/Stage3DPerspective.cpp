// The perspective image's program pair, run in software:
//   vertex:   m44 op, va0, vc0 / mov v0, va2   (position through vertex constants 0 to 3, texture
//             coordinates passed on)
//   fragment: tex oc, v0, fs0 <2d,linear,nomip> (the texture, linear, coordinates clamped to its edges)
// Triangles are clipped to the near and far planes (0 <= z <= w), divided by w and filled with the
// texture coordinates interpolated in perspective (u / w and v / w linear on the screen, then divided
// by the interpolated 1 / w); the colour goes through the context's blend factors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gpu/Context3D.h"
#include "gpu/Texture.h"

namespace gpu {

namespace {

const char* const kVertex = "m44 op, va0, vc0\nmov v0, va2";
const char* const kFragment = "tex oc, v0, fs0 <2d,linear,nomip>\n";

// A blend factor: zero, one, or a source or destination colour or alpha, maybe one minus it.
struct BlendFactor {
  enum Term { Zero, One, SrcColor, SrcAlpha, DstColor, DstAlpha } term = Zero;
  bool oneMinus = false;

  static BlendFactor of(const std::string& name) {
    static const struct {
      const char* name;
      Term term;
    } terms[] = {{"zero", Zero},
                 {"one", One},
                 {"sourceColor", SrcColor},
                 {"sourceAlpha", SrcAlpha},
                 {"destinationColor", DstColor},
                 {"destinationAlpha", DstAlpha}};
    bool minus = name.starts_with("oneMinus") && name.size() > 8;
    std::string base = minus ? char(std::tolower(name[8])) + name.substr(9) : name;
    for (const auto& t : terms)
      if (base == t.name) return {t.term, minus};
    return {};
  }
  float at(const float* s, const float* d, int c) const {
    float v = term == Zero       ? 0
              : term == One      ? 1
              : term == SrcColor ? s[c]
              : term == SrcAlpha ? s[3]
              : term == DstColor ? d[c]
                                 : d[3];
    return oneMinus ? 1 - v : v;
  }
};

// The base's pixels, sampled linearly with the coordinates and the texels clamped to the edges; the
// colours are those the GPU holds (premultiplied unless the texture says otherwise), 0..1.
struct ClampedTexels {
  const unsigned char* data;
  int width, height, stride;
  bool straight;

  void texel(int x, int y, float* out) const {
    uint32_t p;
    std::memcpy(&p, data + size_t(y) * stride + size_t(x) * 4, 4);
    out[0] = float((p >> 16) & 0xFF), out[1] = float((p >> 8) & 0xFF), out[2] = float(p & 0xFF);
    out[3] = float(p >> 24);
  }
  void sample(double u, double v, float* out) const {
    double x = std::clamp(u, 0.0, 1.0) * width - 0.5, y = std::clamp(v, 0.0, 1.0) * height - 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = float(x - x0), fy = float(y - y0);
    int x1 = std::clamp(x0 + 1, 0, width - 1), y1 = std::clamp(y0 + 1, 0, height - 1);
    x0 = std::clamp(x0, 0, width - 1), y0 = std::clamp(y0, 0, height - 1);
    float a[4], b[4], c[4], d[4];
    texel(x0, y0, a), texel(x1, y0, b), texel(x0, y1, c), texel(x1, y1, d);
    for (int i = 0; i < 4; ++i) {
      float top = a[i] + (b[i] - a[i]) * fx, bottom = c[i] + (d[i] - c[i]) * fx;
      out[i] = (top + (bottom - top) * fy) * (1.0f / 255);
    }
    if (straight && out[3] > 0)
      for (int i = 0; i < 3; ++i) out[i] = std::min(1.0f, out[i] / out[3]);
  }
  // The same sample in integers (premultiplied texels): bilinear weights in 1/256 steps, the colour
  // within one step of sample's.
  uint32_t sampleFixed(double u, double v) const {
    double x = std::clamp(u, 0.0, 1.0) * width - 0.5, y = std::clamp(v, 0.0, 1.0) * height - 0.5;
    return sampleAt(int64_t(std::floor(x * 65536)), int64_t(std::floor(y * 65536)));
  }
  // At texel coordinates with 16 fractional bits (texel centres at .5, as sample's x and y).
  uint32_t sampleAt(int64_t tx, int64_t ty) const {
    int x0 = int(tx >> 16), y0 = int(ty >> 16);
    uint32_t fx = uint32_t((tx >> 8) & 0xFF), fy = uint32_t((ty >> 8) & 0xFF);
    int x1 = std::clamp(x0 + 1, 0, width - 1), y1 = std::clamp(y0 + 1, 0, height - 1);
    x0 = std::clamp(x0, 0, width - 1), y0 = std::clamp(y0, 0, height - 1);
    auto at = [&](int tx, int ty) {
      uint32_t p;
      std::memcpy(&p, data + size_t(ty) * stride + size_t(tx) * 4, 4);
      return p;
    };
    uint32_t a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
    // Two channels at a time (red and blue, alpha and green), each lerp in 8 bits of weight.
    auto lerp = [](uint32_t p, uint32_t q, uint32_t f) {
      uint32_t rb = (((p & 0x00FF00FF) * (256 - f) + (q & 0x00FF00FF) * f + 0x00800080) >> 8) & 0x00FF00FF;
      uint32_t ag = ((((p >> 8) & 0x00FF00FF) * (256 - f) + ((q >> 8) & 0x00FF00FF) * f + 0x00800080) >> 8) &
                    0x00FF00FF;
      return rb | ag << 8;
    };
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
  }
};

// A premultiplied colour s drawn over the premultiplied d, two channels at a time; a channel that would
// pass 255 (s not premultiplied) stops at 255.
inline uint32_t over(uint32_t s, uint32_t d) {
  uint32_t keep = 255 - (s >> 24);
  auto scale = [keep](uint32_t pair) {  // each 8-bit field times keep / 255, rounded
    uint32_t t = pair * keep + 0x00800080;
    return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  };
  uint32_t rb = (s & 0x00FF00FF) + scale(d & 0x00FF00FF), ag = ((s >> 8) & 0x00FF00FF) + scale((d >> 8) & 0x00FF00FF);
  if ((rb | ag) & 0x01000100) {
    rb |= ((rb & 0x01000100) >> 8) * 0xFF, ag |= ((ag & 0x01000100) >> 8) * 0xFF;
    rb &= 0x00FF00FF, ag &= 0x00FF00FF;
  }
  return rb | ag << 8;
}

// The texture's sample at texel coordinates (16 fractional bits) drawn over d: over(sampleAt(tx, ty), d),
// the same number, with the four channels of a pixel side by side in 16-bit lanes where the processor
// has them (each product and sum of the integer path fits in 16 bits).
inline uint32_t sampleOver(const ClampedTexels& tex, int64_t tx, int64_t ty, uint32_t d) {
#ifdef __SSE2__
  int x0 = int(tx >> 16), y0 = int(ty >> 16);
  const int fx = int((tx >> 8) & 0xFF), fy = int((ty >> 8) & 0xFF);
  int x1 = std::clamp(x0 + 1, 0, tex.width - 1), y1 = std::clamp(y0 + 1, 0, tex.height - 1);
  x0 = std::clamp(x0, 0, tex.width - 1), y0 = std::clamp(y0, 0, tex.height - 1);
  // A row's two texels: one load where they lie side by side.
  auto pair = [&](int y) {
    const unsigned char* row = tex.data + size_t(y) * tex.stride;
    if (x1 == x0 + 1) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + size_t(x0) * 4));
    uint32_t p, q;
    std::memcpy(&p, row + size_t(x0) * 4, 4);
    std::memcpy(&q, row + size_t(x1) * 4, 4);
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p)), _mm_cvtsi32_si128(int(q)));
  };
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80);
  const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fx)), _mm_set1_epi16(short(fx)));
  const __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - fy)), _mm_set1_epi16(short(fy)));
  __m128i top = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(y0), zero), wx);
  __m128i bottom = _mm_mullo_epi16(_mm_unpacklo_epi8(pair(y1), zero), wx);
  // Across: the top row's lerp in the low four lanes, the bottom row's in the high four.
  __m128i across = _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom));
  across = _mm_srli_epi16(_mm_add_epi16(across, half), 8);
  // Down: the two rows' lerp, in the low four lanes.
  __m128i down = _mm_mullo_epi16(across, wy);
  __m128i s = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(down, _mm_unpackhi_epi64(down, down)), half), 8);
  // Over: d times (255 - the sample's alpha) / 255, rounded, plus the sample; packing stops at 255.
  __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(s, 0xFF));
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero), keep), half);
  t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(s, t), zero)));
#else
  return over(tex.sampleAt(tx, ty), d);
#endif
}

// A vertex in clip space with its texture coordinates.
struct ClipVertex {
  double x, y, z, w, u, v;
};

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
          a.w + (b.w - a.w) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Keeps the part of the polygon where plane(vertex) >= 0 (at most 5 vertices from a triangle).
template <class Plane>
int clipPolygon(const ClipVertex* in, int n, ClipVertex* out, Plane plane) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex &a = in[i], &b = in[(i + 1) % n];
    double da = plane(a), db = plane(b);
    if (da >= 0) out[k++] = a;
    if ((da >= 0) != (db >= 0)) out[k++] = lerp(a, b, da / (da - db));
  }
  return k;
}

// A vertex on the surface: pixel position, 1 / w and the texture coordinates over w.
struct ScreenVertex {
  double x, y, q, uq, vq;
};

// The edge function of a -> b at p, the same number (negated) whichever way the edge is walked, so that
// two triangles sharing an edge agree on which side each pixel lies.
double edge(const ScreenVertex& a, const ScreenVertex& b, double px, double py) {
  bool forward = a.x < b.x || (a.x == b.x && a.y < b.y);
  const ScreenVertex &p = forward ? a : b, &q = forward ? b : a;
  double e = (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
  return forward ? e : -e;
}

// Whether a pixel centre exactly on the edge a -> b (interior on its left in y-down space) belongs to
// the triangle: the top and left edges take it, so that neighbours never both do.
bool ownsEdge(const ScreenVertex& a, const ScreenVertex& b) { return a.y > b.y || (a.y == b.y && a.x > b.x); }

}  // namespace

bool Context3D::isPerspectiveImage(const Program3D& p) {
  return p.vertexSource() == kVertex && p.fragmentSource() == kFragment;
}

void Context3D::rasterizePerspective(const IndexBuffer3D& ib, int firstIndex, int numTriangles) {
  const Attribute &pos = attributes_[0], &uvs = attributes_[2];
  if (!surface_ || !pos.buffer || !uvs.buffer || !texture_) return;
  cairo_surface_t* pixels = texture_->basePixels();
  if (!pixels) return;
  cairo_surface_flush(pixels);
  const ClampedTexels tex{cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                          cairo_image_surface_get_height(pixels), cairo_image_surface_get_stride(pixels),
                          !texture_->premultipliedAlpha()};
  if (!tex.data || tex.width <= 0 || tex.height <= 0) return;
  cairo_surface_flush(surface_);
  unsigned char* dst = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const double W = cairo_image_surface_get_width(surface_), H = cairo_image_surface_get_height(surface_);
  const int ix0 = int(clipX0_), iy0 = int(clipY0_), ix1 = int(std::ceil(clipX1_)),
            iy1 = int(std::ceil(clipY1_));
  const BlendFactor fs = BlendFactor::of(blendSource_), fd = BlendFactor::of(blendDestination_);
  // The usual case, premultiplied colours drawn over (one, one minus source alpha), runs in integers.
  const bool sourceOver = !tex.straight && fs.term == BlendFactor::One && !fs.oneMinus &&
                          fd.term == BlendFactor::SrcAlpha && fd.oneMinus;

  auto fetch = [](const Attribute& at, uint32_t i, int k, float fallback) {
    const VertexBuffer3D& b = *at.buffer;
    size_t index = size_t(i) * b.data32PerVertex() + at.offset + k;
    return k < at.size && index < b.data().size() ? double(b.data()[index]) : double(fallback);
  };
  auto vertex = [&](uint32_t i, ClipVertex& out) {
    if (i >= uint32_t(pos.buffer->numVertices()) || i >= uint32_t(uvs.buffer->numVertices())) return false;
    double p[4] = {fetch(pos, i, 0, 0), fetch(pos, i, 1, 0), fetch(pos, i, 2, 0), fetch(pos, i, 3, 1)};
    double o[4];
    for (int r = 0; r < 4; ++r)
      o[r] = vertexConstants_[r][0] * p[0] + vertexConstants_[r][1] * p[1] + vertexConstants_[r][2] * p[2] +
             vertexConstants_[r][3] * p[3];
    out = {o[0], o[1], o[2], o[3], fetch(uvs, i, 0, 0), fetch(uvs, i, 1, 0)};
    return std::isfinite(o[0]) && std::isfinite(o[1]) && std::isfinite(o[2]) && std::isfinite(o[3]);
  };

  auto fill = [&](ScreenVertex a, ScreenVertex b, ScreenVertex c) {
    double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (!(std::abs(area) > 1e-12)) return;
    if (area < 0) std::swap(b, c), area = -area;
    ++trianglesDrawn_;
    int x0 = std::max(ix0, int(std::floor(std::min({a.x, b.x, c.x})))),
        x1 = std::min(ix1, int(std::ceil(std::max({a.x, b.x, c.x})))),
        y0 = std::max(iy0, int(std::floor(std::min({a.y, b.y, c.y})))),
        y1 = std::min(iy1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    const bool ownA = ownsEdge(b, c), ownB = ownsEdge(c, a), ownC = ownsEdge(a, b);
    auto covers = [&](int px, double cy) {
      double cx = px + 0.5;
      // Weights of a, b and c: each the edge opposite the vertex.
      double ea = edge(b, c, cx, cy), eb = edge(c, a, cx, cy), ec = edge(a, b, cx, cy);
      return !(ea < 0 || eb < 0 || ec < 0 || (ea == 0 && !ownA) || (eb == 0 && !ownB) || (ec == 0 && !ownC));
    };
    for (int py = y0; py < y1; ++py) {
      double cy = py + 0.5;
      // Along a row each edge function is linear in px: e(px) = e0 + ex * px. The pixels the triangle
      // covers are one run (it is convex): found from the three crossings, then settled at its ends by
      // the exact test, which also decides pixels that lie on an edge.
      double e0[3], ex[3];
      const ScreenVertex* ends[3][2] = {{&b, &c}, {&c, &a}, {&a, &b}};
      double lo = x0, hi = x1;
      for (int k = 0; k < 3; ++k) {
        e0[k] = edge(*ends[k][0], *ends[k][1], 0.5, cy);
        ex[k] = edge(*ends[k][0], *ends[k][1], 1.5, cy) - e0[k];
        if (ex[k] > 0)
          lo = std::max(lo, std::ceil(-e0[k] / ex[k]));
        else if (ex[k] < 0)
          hi = std::min(hi, std::floor(-e0[k] / ex[k]) + 1);
        else if (e0[k] < 0)
          hi = lo;
      }
      if (lo > hi + 1) continue;
      lo = std::clamp(lo, double(x0), double(x1)), hi = std::clamp(hi, double(x0), double(x1));
      int xl = std::clamp(int(lo) - 1, x0, x1), xr = std::clamp(int(hi) + 1, xl, x1);
      while (xl < xr && !covers(xl, cy)) ++xl;
      while (xr > xl && !covers(xr - 1, cy)) --xr;
      if (xl >= xr) continue;
      // 1 / w and the coordinates over w, linear along the row too.
      const double qx = (ex[0] * a.q + ex[1] * b.q + ex[2] * c.q) / area,
                   ux = (ex[0] * a.uq + ex[1] * b.uq + ex[2] * c.uq) / area,
                   vx = (ex[0] * a.vq + ex[1] * b.vq + ex[2] * c.vq) / area;
      const double q0 = (e0[0] * a.q + e0[1] * b.q + e0[2] * c.q) / area,
                   u0 = (e0[0] * a.uq + e0[1] * b.uq + e0[2] * c.uq) / area,
                   v0 = (e0[0] * a.vq + e0[1] * b.vq + e0[2] * c.vq) / area;
      auto* row = reinterpret_cast<uint32_t*>(dst + size_t(py) * stride);
      if (sourceOver) {
        // In steps of kStep pixels: the exact coordinates at both ends of a step, linear between them
        // (a perspective map is all but linear over a few pixels), in texels with 16 fractional bits.
        constexpr int kStep = 8;
        for (int px = xl; px < xr;) {
          int n = std::min(kStep, xr - px);
          double qa = q0 + qx * px, qb = q0 + qx * (px + n);
          if (!(qa > 0) || !(qb > 0)) {
            for (int k = 0; k < n; ++k, ++px) {
              double q = q0 + qx * px;
              if (q > 0) row[px] = over(tex.sampleFixed((u0 + ux * px) / q, (v0 + vx * px) / q), row[px]);
            }
            continue;
          }
          auto texel = [](double coordinate, int size) {
            return std::clamp(coordinate, 0.0, 1.0) * size - 0.5;
          };
          double ta = texel((u0 + ux * px) / qa, tex.width), sa = texel((v0 + vx * px) / qa, tex.height);
          double tb = texel((u0 + ux * (px + n)) / qb, tex.width), sb = texel((v0 + vx * (px + n)) / qb, tex.height);
          auto fixed = [](double t) { return int64_t(std::floor(t * 65536)); };
          int64_t fx = fixed(ta), fy = fixed(sa), dx = (fixed(tb) - fx) / n, dy = (fixed(sb) - fy) / n;
          for (int k = 0; k < n; ++k, ++px, fx += dx, fy += dy) row[px] = sampleOver(tex, fx, fy, row[px]);
        }
        continue;
      }
      for (int px = xl; px < xr; ++px) {
        double q = q0 + qx * px;
        if (!(q > 0)) continue;
        double u = (u0 + ux * px) / q, v = (v0 + vx * px) / q;
        float s[4];
        tex.sample(u, v, s);
        uint32_t dp = row[px];
        float d[4] = {((dp >> 16) & 0xFF) / 255.f, ((dp >> 8) & 0xFF) / 255.f, (dp & 0xFF) / 255.f,
                      (dp >> 24) / 255.f};
        float o[4];
        for (int k = 0; k < 4; ++k)
          o[k] = std::clamp(s[k] * fs.at(s, d, k) + d[k] * fd.at(s, d, k), 0.f, 1.f);
        // The surface holds premultiplied colours: alpha is never below a colour channel.
        o[3] = std::max({o[3], o[0], o[1], o[2]});
        row[px] = (uint32_t(o[3] * 255 + 0.5f) << 24) | (uint32_t(o[0] * 255 + 0.5f) << 16) |
                  (uint32_t(o[1] * 255 + 0.5f) << 8) | uint32_t(o[2] * 255 + 0.5f);
      }
    }
  };

  const auto& idx = ib.data();
  for (int t = 0; t < numTriangles; ++t) {
    ClipVertex tri[3], nearClipped[4], clipped[5];
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) ok = vertex(idx[size_t(firstIndex) + size_t(t) * 3 + k], tri[k]);
    if (!ok) continue;
    int n = clipPolygon(tri, 3, nearClipped, [](const ClipVertex& p) { return p.z; });
    n = clipPolygon(nearClipped, n, clipped, [](const ClipVertex& p) { return p.w - p.z; });
    ScreenVertex s[5];
    int m = 0;
    for (int k = 0; k < n; ++k) {
      const ClipVertex& c = clipped[k];
      if (!(c.w > 0)) break;
      double q = 1 / c.w;
      s[m++] = {(c.x * q + 1) * 0.5 * W, (1 - c.y * q) * 0.5 * H, q, c.u * q, c.v * q};
    }
    if (m != n) continue;
    for (int k = 1; k + 1 < m; ++k) fill(s[0], s[k], s[k + 1]);
  }
  cairo_surface_mark_dirty(surface_);
}

}  // namespace gpu
