/*
 * Rewrites drawn pixels in place: it recolours them, blurs them, or lays a tinted, blurred copy of
 * their alpha around or inside the shape. Glow and drop shadow first read the alpha into a plane
 * of floats, run the shared box blur over it, and then composite pixel by pixel, so the alpha is
 * fully read before a pixel is written. Plain blur sends the four channels through the same helper
 * in turn. apply() stays within the buffer's width and height, so the buffer needs padding()
 * pixels of room around the object or the effect is cut at the edge.
 */
#include "fl/Filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fl {

const rt::ClassInfo& BitmapFilter::cls() {
  // The table is built on the first call and kept for the life of the program; the derived classes
  // name this one as their parent, so it exists before theirs is finished.
  static const rt::ClassInfo c =
      rt::ClassInfo::make<BitmapFilter>("flash.filters.BitmapFilter", &rt::Object::cls());
  return c;
}

// ---------------------------------------------------------------- colour matrix

const rt::ClassInfo& ColorMatrixFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<ColorMatrixFilter>("flash.filters.ColorMatrixFilter", &BitmapFilter::cls())
          .raw("matrix", rt::Property{[](const rt::Object& o) {
                                        // The list is built afresh on each read, so changing an
                                        // entry of it leaves the filter as it was until the whole
                                        // list is assigned back.
                                        rt::Value list = rt::Value::array();
                                        for (double d : static_cast<const ColorMatrixFilter&>(o).matrix())
                                          list.push(d);
                                        return list;
                                      },
                                      [](rt::Object& o, const rt::Value& v) {
                                        std::vector<double> m;
                                        for (const auto& i : v.items()) m.push_back(i.toNumber());
                                        // Going through setMatrix keeps the rule that m_ holds 20
                                        // finite numbers, whatever the length of the assigned
                                        // list.
                                        static_cast<ColorMatrixFilter&>(o).setMatrix(std::move(m));
                                      }});
  return c;
}

// An empty list is completed wholly from the identity, so a default filter leaves colours
// unchanged.
ColorMatrixFilter::ColorMatrixFilter() { setMatrix({}); }

void ColorMatrixFilter::setMatrix(std::vector<double> matrix) {
  static constexpr double identity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  // Entries past the twentieth are ignored, and a NaN or infinite entry is replaced by the
  // identity's value at the same place. With {2} red is doubled and the other 19 entries come from
  // the identity.
  for (size_t i = 0; i < 20; ++i)
    m_[i] = i < matrix.size() && std::isfinite(matrix[i]) ? matrix[i] : identity[i];
}

void ColorMatrixFilter::apply(PixelBuffer& px) const {
  const auto& m = m_;
  for (int y = 0; y < px.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(px.data + y * px.stride);
    for (int x = 0; x < px.width; ++x) {
      uint32_t p = row[x];
      double a = p >> 24;
      // A fully transparent pixel has no colour to weigh, so its new alpha would be the alpha
      // row's offset alone. At 0 or less that clamps to 0 and the pixel can be left as it is;
      // above 0 the matrix makes it visible and it must be computed.
      if (a == 0 && m[19] <= 0) continue;
      double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (a > 0 && a < 255) {
        // The weights apply to plain colours, so the premultiplication is undone first: red 64 at
        // alpha 128 becomes 127.5. Alpha 0 is kept out to avoid dividing by zero, and 255 needs no
        // change.
        r = r * 255 / a, g = g * 255 / a, b = b * 255 / a;
      }
      // One matrix row gives one output channel, clamped to 0-255. The parameter hides the pixel
      // pointer of the same name inside the lambda only.
      auto ch = [&](int row) {
        const double* w = &m[row * 5];
        return std::clamp(w[0] * r + w[1] * g + w[2] * b + w[3] * a + w[4], 0.0, 255.0);
      };
      double nr = ch(0), ng = ch(1), nb = ch(2), na = ch(3);
      // Colours are premultiplied again with the new alpha, not the old one. Since each is at most
      // 255, the product is at most na, and the stored colour stays within its alpha.
      double k = na / 255.0;
      row[x] = (uint32_t(std::lround(na)) << 24) | (uint32_t(std::lround(nr * k)) << 16) |
               (uint32_t(std::lround(ng * k)) << 8) | uint32_t(std::lround(nb * k));
    }
  }
}

// ---------------------------------------------------------------- glow

namespace {

// A public field as a property of its class's table.
template <class C, class T>
rt::Property field(T C::*f) {
  // Both accessors keep the member pointer and cast the object to C without a check, so a property
  // made here belongs only in the table of C or of a class derived from it.
  return {[f](const rt::Object& o) { return rt::Value(static_cast<const C&>(o).*f); },
          [f](rt::Object& o, const rt::Value& v) { static_cast<C&>(o).*f = rt::fromValue<T>(v); }};
}

}  // namespace

const rt::ClassInfo& GlowFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<GlowFilter>("flash.filters.GlowFilter", &BitmapFilter::cls())
          .raw("color", field(&GlowFilter::color))
          .raw("alpha", field(&GlowFilter::alpha))
          .raw("blurX", field(&GlowFilter::blurX))
          .raw("blurY", field(&GlowFilter::blurY))
          .raw("strength", field(&GlowFilter::strength))
          .raw("quality", field(&GlowFilter::quality))
          .raw("inner", field(&GlowFilter::inner))
          .raw("knockout", field(&GlowFilter::knockout));
  return c;
}

int GlowFilter::padding() const {
  // An inner glow is confined to the shape, so it needs no extra room.
  if (inner) return 0;
  // A pass reaches about half the blur size, so a full blur size for each pass leaves slack: with
  // the default blur of 6 the radius is 3 and the padding 6.
  return int(std::ceil(std::max(blurX, blurY))) * std::max(1, quality);
}

namespace {

// One pass of a box blur over a plane of floats, along x (dx 1) or y.
void boxBlur(std::vector<float>& plane, int w, int h, int radius, bool alongX) {
  // A radius of 0 leaves the plane untouched, which lets callers blur along one axis only.
  if (radius <= 0) return;
  // The divisor stays the full window size even at the borders, where places outside the plane
  // count as 0. Values therefore fade towards the edge: with radius 1, a line of 3 3 3 becomes 2 3
  // 2.
  float scale = 1.0f / float(2 * radius + 1);
  if (alongX) {
    std::vector<float> line(static_cast<size_t>(w));
    for (int l = 0; l < h; ++l) {
      float* row = plane.data() + size_t(l) * size_t(w);
      // The results overwrite the row, while the window still has to subtract values it has
      // already passed, so the sums read from this copy.
      std::copy(row, row + w, line.begin());
      float sum = 0;
      // Start with the window centred on place 0; its left half lies outside and adds nothing.
      for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < w) ? line[size_t(i)] : 0.0f;
      for (int i = 0; i < w; ++i) {
        row[i] = sum * scale;
        // Moving the window one place drops its first value and takes in the next, so the cost
        // doesn't grow with the radius. With radius 2 at i = 5, the window 3 to 7 loses 3 and
        // gains 8.
        int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum -= line[size_t(out)];
        if (in < w) sum += line[size_t(in)];
      }
    }
    return;
  }
  // Down the columns, all of them at once row by row (each column's sum takes the same steps in the
  // same order as along a row).
  const std::vector<float> original = plane;
  std::vector<float> sums(static_cast<size_t>(w), 0.0f);
  auto row = [&](const std::vector<float>& p, int y) { return p.data() + size_t(y) * size_t(w); };
  // Rows above the plane count as 0, so the first window is just rows 0 to radius, cut short if
  // the plane has fewer.
  for (int i = 0; i <= radius && i < h; ++i) {
    const float* in = row(original, i);
    for (int x = 0; x < w; ++x) sums[size_t(x)] += in[x];
  }
  for (int i = 0; i < h; ++i) {
    float* to = plane.data() + size_t(i) * size_t(w);
    for (int x = 0; x < w; ++x) to[x] = sums[size_t(x)] * scale;
    int out = i - radius, in = i + radius + 1;
    if (out >= 0) {
      const float* from = row(original, out);
      for (int x = 0; x < w; ++x) sums[size_t(x)] -= from[x];
    }
    if (in < h) {
      const float* from = row(original, in);
      for (int x = 0; x < w; ++x) sums[size_t(x)] += from[x];
    }
  }
}

}  // namespace

void GlowFilter::apply(PixelBuffer& px) const {
  int w = px.width, h = px.height;
  std::vector<float> plane(size_t(w) * size_t(h));
  auto pixel = [&](int x, int y) -> uint32_t& {
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
    return reinterpret_cast<uint32_t*>(px.data + y * px.stride)[x];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float a = float(pixel(x, y) >> 24) / 255.0f;
      // For an inner glow the inverse is blurred, so that what spreads is the space around the
      // shape, reaching inwards over its edges.
      plane[size_t(y * w + x)] = inner ? 1.0f - a : a;
    }
  // The blur setting is a width and boxBlur takes a radius, hence the half: 6 gives radius 3, a
  // window of 7 pixels.
  int rx = int(std::lround(blurX / 2)), ry = int(std::lround(blurY / 2));
  for (int q = 0; q < std::max(1, quality); ++q) {
    boxBlur(plane, w, h, rx, true);
    boxBlur(plane, w, h, ry, false);
  }
  double cr = ((color >> 16) & 0xFF) / 255.0, cg = ((color >> 8) & 0xFF) / 255.0, cb = (color & 0xFF) / 255.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      double srcA = (p >> 24) / 255.0;
      // Strength acts before the clamp and alpha after it, so strength hardens the edge while
      // alpha caps the result. A blurred 0.7 at strength 2 and alpha 0.5 gives 1.4, then 1, then
      // 0.5.
      double g = std::clamp(double(plane[size_t(y * w + x)]) * strength, 0.0, 1.0) * alpha;
      if (inner) g *= srcA;  // an inner glow stays inside the shape
      double sr = ((p >> 16) & 0xFF) / 255.0, sg = ((p >> 8) & 0xFF) / 255.0, sb = (p & 0xFF) / 255.0;
      double r, gg, b, a;
      if (knockout) {
        // Only the glow, cut out where the object is.
        double k = inner ? 1.0 : 1.0 - srcA;
        a = g * k, r = cr * a, gg = cg * a, b = cb * a;
      } else if (inner) {
        // Glow over the object.
        a = srcA, r = cr * g + sr * (1 - g), gg = cg * g + sg * (1 - g), b = cb * g + sb * (1 - g);
      } else {
        // Object over the glow (premultiplied "over").
        a = srcA + g * (1 - srcA);
        // The object's colours already carry their alpha and are added as they are; only the glow
        // is scaled, by its own strength and by what the object leaves uncovered. Where srcA is 1
        // the object is unchanged.
        r = sr + cr * g * (1 - srcA), gg = sg + cg * g * (1 - srcA), b = sb + cb * g * (1 - srcA);
      }
      auto c8 = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      pixel(x, y) = (c8(a) << 24) | (c8(r) << 16) | (c8(gg) << 8) | c8(b);
    }
}

void blurPixels(PixelBuffer& px, int rx, int ry, int quality) {
  int w = px.width, h = px.height;
  // One radius may be 0, since boxBlur skips that axis; there is nothing to do only when both are.
  if (w <= 0 || h <= 0 || (rx <= 0 && ry <= 0)) return;
  std::vector<float> plane(size_t(w) * size_t(h));
  // Each round reads and replaces a single byte of the pixels, so the channels don't disturb each
  // other and one plane serves all four.
  for (int ch = 0; ch < 4; ++ch) {
    int shift = ch * 8;
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(px.data + y * px.stride);
      for (int x = 0; x < w; ++x) plane[size_t(y * w + x)] = float((row[x] >> shift) & 0xFF);
    }
    for (int q = 0; q < std::max(1, quality); ++q) {
      boxBlur(plane, w, h, rx, true);
      boxBlur(plane, w, h, ry, false);
    }
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(px.data + y * px.stride);
      for (int x = 0; x < w; ++x) {
        // Running float sums can drift slightly below 0 or above 255. roundHalfUp needs a value of
        // 0 or more, and a value above 255 would spill into the neighbouring channel when shifted.
        uint32_t v = roundHalfUp(std::clamp(plane[size_t(y * w + x)], 0.0f, 255.0f));
        row[x] = (row[x] & ~(0xFFu << shift)) | (v << shift);
      }
    }
  }
  // Premultiplied colours stay within their alpha.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(px.data + y * px.stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x], a = p >> 24;
      // The channels were summed and rounded separately, so a colour can land just above its
      // alpha; red 101 at alpha 100 is brought back to 100.
      uint32_t r = std::min((p >> 16) & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), b = std::min(p & 0xFF, a);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

// ---------------------------------------------------------------- drop shadow

const rt::ClassInfo& DropShadowFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<DropShadowFilter>("flash.filters.DropShadowFilter", &BitmapFilter::cls())
          .raw("distance", field(&DropShadowFilter::distance))
          .raw("angle", field(&DropShadowFilter::angle))
          .raw("color", field(&DropShadowFilter::color))
          .raw("alpha", field(&DropShadowFilter::alpha))
          .raw("blurX", field(&DropShadowFilter::blurX))
          .raw("blurY", field(&DropShadowFilter::blurY))
          .raw("strength", field(&DropShadowFilter::strength))
          .raw("quality", field(&DropShadowFilter::quality))
          .raw("inner", field(&DropShadowFilter::inner))
          .raw("knockout", field(&DropShadowFilter::knockout))
          .raw("hideObject", field(&DropShadowFilter::hideObject));
  return c;
}

int DropShadowFilter::padding() const {
  if (inner) return 0;
  // The shift along either axis is at most the distance, whatever the angle, and a negative
  // distance shifts just as far, hence fabs. The defaults need 4 for the blur and 4 for the
  // distance, 8 in all.
  return int(std::ceil(std::max(blurX, blurY))) * std::max(1, quality) + int(std::ceil(std::fabs(distance)));
}

void DropShadowFilter::apply(PixelBuffer& px) const {
  int w = px.width, h = px.height;
  if (w <= 0 || h <= 0) return;
  auto pixel = [&](int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(px.data + y * px.stride)[x];
  };
  double rad = angle * 3.141592653589793 / 180;
  // The offset is rounded to whole pixels, so the shadow is moved without resampling: distance 4
  // at 45 degrees gives 2.83 on both axes, which becomes 3.
  int dx = int(std::lround(std::cos(rad) * distance)), dy = int(std::lround(std::sin(rad) * distance));
  std::vector<float> plane(size_t(w) * size_t(h), 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each place looks back by the offset to find the alpha that casts onto it. A source outside
      // the buffer counts as transparent, which the inner variant turns into 1.
      int sx = x - dx, sy = y - dy;
      float a = (sx >= 0 && sy >= 0 && sx < w && sy < h) ? float(pixel(sx, sy) >> 24) / 255.0f : 0.0f;
      plane[size_t(y * w + x)] = inner ? 1.0f - a : a;
    }
  int rx = int(std::lround(blurX / 2)), ry = int(std::lround(blurY / 2));
  for (int q = 0; q < std::max(1, quality); ++q) {
    boxBlur(plane, w, h, rx, true);
    boxBlur(plane, w, h, ry, false);
  }
  double cr = ((color >> 16) & 0xFF) / 255.0, cg = ((color >> 8) & 0xFF) / 255.0, cb = (color & 0xFF) / 255.0;
  auto c8 = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixel(x, y);
      double srcA = (p >> 24) / 255.0;
      double sr = ((p >> 16) & 0xFF) / 255.0, sg = ((p >> 8) & 0xFF) / 255.0, sb = (p & 0xFF) / 255.0;
      double s = std::clamp(double(plane[size_t(y * w + x)]) * strength, 0.0, 1.0) * alpha;
      if (inner) s *= srcA;
      double r, g, b, a;
      if (knockout || hideObject) {
        // Knockout cuts an outer shadow away where the object is, whereas hideObject alone keeps
        // the shadow whole, including the part the object would cover. An inner shadow was already
        // limited to the shape by srcA above.
        double k = (knockout && !inner) ? 1.0 - srcA : 1.0;
        a = s * k, r = cr * a, g = cg * a, b = cb * a;
      } else if (inner) {
        a = srcA, r = cr * s + sr * (1 - s), g = cg * s + sg * (1 - s), b = cb * s + sb * (1 - s);
      } else {
        a = srcA + s * (1 - srcA);
        r = sr + cr * s * (1 - srcA), g = sg + cg * s * (1 - srcA), b = sb + cb * s * (1 - srcA);
      }
      pixel(x, y) = (c8(a) << 24) | (c8(r) << 16) | (c8(g) << 8) | c8(b);
    }
}

// ---------------------------------------------------------------- blur

const rt::ClassInfo& BlurFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<BlurFilter>("flash.filters.BlurFilter", &BitmapFilter::cls())
          .raw("blurX", field(&BlurFilter::blurX))
          .raw("blurY", field(&BlurFilter::blurY))
          .raw("quality", field(&BlurFilter::quality));
  return c;
}

int BlurFilter::padding() const { return int(std::ceil(std::max(blurX, blurY))) * std::max(1, quality); }

void BlurFilter::apply(PixelBuffer& px) const {
  // Limiting the settings bounds the work: the largest blur, 255, gives radius 128, and at most 15
  // passes are run.
  blurPixels(px, int(std::lround(std::clamp(blurX, 0.0, 255.0) / 2)),
             int(std::lround(std::clamp(blurY, 0.0, 255.0) / 2)), std::clamp(quality, 1, 15));
}

// ---------------------------------------------------------------- by class name

std::shared_ptr<BitmapFilter> filterByClassName(const std::string& qualifiedName) {
  using Make = std::shared_ptr<BitmapFilter> (*)();
  static const std::pair<const char*, Make> table[] = {
      {"GlowFilter", [] { return std::shared_ptr<BitmapFilter>(std::make_shared<GlowFilter>()); }},
      {"DropShadowFilter",
       [] { return std::shared_ptr<BitmapFilter>(std::make_shared<DropShadowFilter>()); }},
      {"BlurFilter", [] { return std::shared_ptr<BitmapFilter>(std::make_shared<BlurFilter>()); }},
      {"ColorMatrixFilter",
       [] { return std::shared_ptr<BitmapFilter>(std::make_shared<ColorMatrixFilter>()); }},
  };
  // Both spellings of the package are accepted, and the rest must match a table entry exactly,
  // case included. The abstract BitmapFilter has no entry, so its name gives null like an unknown
  // one.
  for (const char* package : {"flash.filters::", "flash.filters."}) {
    std::string p = package;
    if (qualifiedName.compare(0, p.size(), p) != 0) continue;
    std::string name = qualifiedName.substr(p.size());
    for (const auto& [n, make] : table)
      if (name == n) return make();
  }
  return nullptr;
}

std::vector<std::shared_ptr<BitmapFilter>> cloneFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters) {
  std::vector<std::shared_ptr<BitmapFilter>> out;
  out.reserve(filters.size());
  // Null entries are carried over so that the positions in both lists agree.
  for (const auto& f : filters) out.push_back(f ? f->clone() : nullptr);
  return out;
}

}  // namespace fl
