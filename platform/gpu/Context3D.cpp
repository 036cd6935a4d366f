/*
 * Runs a small part of a GPU context in software. Setters store the program, vertex attributes,
 * texture, constants and blend factors, and drawTriangles combines them into pixels written
 * straight to the Cairo surface that bindSurface chose beforehand; without one, rasterize draws
 * nothing. For each triangle the path is vertex transform, attribute planes, row spans, texture
 * sample, blend, pixel. Calls are also logged as text. Programs and buffers point back weakly to
 * their context, and their uploads throw once it is gone or disposed.
 */
#include "gpu/Context3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gpu/Log.h"
#include "gpu/Texture.h"
#include "rt/Error.h"

namespace gpu {

void throwMissingContext() { throw rt::Error("Starling context is missing", 0, "MissingContextError"); }

namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The one program pair that runs: the particle emitters' "texture x colour".
bool isTextureTimesColour(const Program3D& p) {
  // A program is recognised by fragments of its source text, which works because assemble passes
  // the text through unchanged. The first instruction of each half is tied to the start; the
  // others may stand anywhere.
  return p.vertexSource().starts_with("m44 op, va0, vc0") &&
         p.vertexSource().find("mul v0, va1, vc4") != std::string::npos &&
         p.vertexSource().find("mov v1, va2") != std::string::npos &&
         p.fragmentSource().starts_with("tex ft1, v1, fs0") &&
         p.fragmentSource().find("mul oc, ft1, v0") != std::string::npos;
}

bool knownFactor(const std::string& f) {
  static const char* names[] = {"zero",
                                "one",
                                "sourceColor",
                                "oneMinusSourceColor",
                                "sourceAlpha",
                                "oneMinusSourceAlpha",
                                "destinationAlpha",
                                "oneMinusDestinationAlpha",
                                "destinationColor",
                                "oneMinusDestinationColor"};
  return std::find(std::begin(names), std::end(names), f) != std::end(names);
}

enum class Factor {
  Zero,
  One,
  SrcColor,
  OneMinusSrcColor,
  SrcAlpha,
  OneMinusSrcAlpha,
  DstAlpha,
  OneMinusDstAlpha,
  DstColor,
  OneMinusDstColor
};

Factor factorOf(const std::string& f) {
  if (f == "one") return Factor::One;
  if (f == "sourceColor") return Factor::SrcColor;
  if (f == "oneMinusSourceColor") return Factor::OneMinusSrcColor;
  if (f == "sourceAlpha") return Factor::SrcAlpha;
  if (f == "oneMinusSourceAlpha") return Factor::OneMinusSrcAlpha;
  if (f == "destinationAlpha") return Factor::DstAlpha;
  if (f == "oneMinusDestinationAlpha") return Factor::OneMinusDstAlpha;
  if (f == "destinationColor") return Factor::DstColor;
  if (f == "oneMinusDestinationColor") return Factor::OneMinusDstColor;
  // setBlendFactors refuses unknown names, so of the names it stores only "zero" gets this far.
  return Factor::Zero;
}

// Four channels in the surface's byte order: blue, green, red, alpha.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Byte4 = uint8_t __attribute__((vector_size(4)));

inline Float4 splat(float v) { return Float4{v, v, v, v}; }

// The channels of the ARGB32 pixel at p, 0..255.
inline Float4 channels(const unsigned char* p) {
#ifdef __SSE2__
  int32_t v;
  std::memcpy(&v, p, 4);
  __m128i zero = _mm_setzero_si128();
  // The two unpacks widen bytes to 16 and then 32 bits before the conversion to float. Pixel
  // 0x80FF4000 becomes blue 0, green 64, red 255, alpha 128.
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero));
#else
  Byte4 b;
  std::memcpy(&b, p, 4);
  return __builtin_convertvector(b, Float4);
#endif
}

// Each channel of o within 0..1 (not a number: 0).
inline Float4 clamped(Float4 o) {
#ifdef __SSE2__
  // The operand order matters: _mm_max_ps returns its second operand when one is not a number, so
  // o must come first to turn such a channel into 0.
  return _mm_min_ps(_mm_max_ps(o, splat(0)), splat(1));
#else
  o = o > 0 ? o : 0;
  return o < 1 ? o : 1;
#endif
}

// Channels o (0..1) with alpha raised to the largest colour: the surface holds premultiplied colours,
// where alpha is never below a colour channel.
inline Float4 premultiplied(Float4 o) {
#ifdef __SSE2__
  // Two swap-and-max steps leave the largest of the four channels in every lane of m: first
  // neighbours are compared, then the two halves. The last shuffle takes the three colours from o
  // and alpha from m, so (0.2, 0.6, 0.4, 0.5) gets alpha 0.6.
  Float4 m = _mm_max_ps(o, _mm_shuffle_ps(o, o, _MM_SHUFFLE(2, 3, 0, 1)));
  m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_shuffle_ps(o, _mm_unpackhi_ps(o, m), _MM_SHUFFLE(3, 0, 1, 0));
#else
  o[3] = std::max(std::max(o[3], o[2]), std::max(o[1], o[0]));
  return o;
#endif
}

// The ARGB32 pixel of channels o, 0..1, rounded.
inline uint32_t pixelOf(Float4 o) {
#ifdef __SSE2__
  // Adding a half before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The channels
  // must already be within 0..1.
  __m128i i = _mm_cvttps_epi32(o * 255 + 0.5f);
  i = _mm_packs_epi32(i, i);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(i, i)));
#else
  Byte4 b = __builtin_convertvector(__builtin_convertvector(o * 255 + 0.5f, Int4), Byte4);
  uint32_t p;
  std::memcpy(&p, &b, 4);
  return p;
#endif
}

// The factor per channel of a source and destination colour.
inline Float4 factor(Factor f, Float4 s, Float4 d) {
  switch (f) {
    case Factor::Zero:
      return splat(0);
    case Factor::One:
      return splat(1);
    case Factor::SrcColor:
      return s;
    case Factor::OneMinusSrcColor:
      return 1 - s;
    case Factor::SrcAlpha:
      return splat(s[3]);
    case Factor::OneMinusSrcAlpha:
      return splat(1 - s[3]);
    case Factor::DstAlpha:
      return splat(d[3]);
    case Factor::OneMinusDstAlpha:
      return splat(1 - d[3]);
    case Factor::DstColor:
      return d;
    case Factor::OneMinusDstColor:
      return 1 - d;
  }
  return splat(0);
}

// The base's pixels for sampling: premultiplied or straight colours, 0..1. Linear filtering with the
// edges clamped; outside 0..1 transparent.
struct Sampler {
  const unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
  bool straight = false;

  // The two texel rows at v and the weight of the second; none outside the texture.
  struct Rows {
    // A null r0 marks a v outside the texture; sample then returns transparent black without
    // touching the pixels.
    const unsigned char *r0 = nullptr, *r1 = nullptr;
    float fy = 0;
  };
  [[gnu::always_inline]] Rows rowsAt(float v) const {
    // The negated test also catches a v that is not a number, whose conversion to int below would
    // be undefined.
    if (!data || !(v >= 0 && v <= 1)) return {};
    // Texel centres lie at half steps, hence the 0.5. With height 4, v = 0.5 gives y = 1.5: rows 1
    // and 2 at equal weight.
    float y = v * height - 0.5f;
    // y is at least -0.5: the floor is the truncation, less one below zero.
    int y0 = int(y);
    y0 -= y < float(y0);
    float fy = y - y0;
    // y1 must be taken before y0 is clamped. At v = 0, y0 is -1 and y1 is 0, so both rows end up
    // as row 0; clamping first would mix in row 1.
    int y1 = std::min(y0 + 1, height - 1);
    y0 = std::max(y0, 0);
    return {data + size_t(y0) * stride, data + size_t(y1) * stride, fy};
  }
  [[gnu::always_inline]] Float4 sample(const Rows& rows, float u) const {
    if (!rows.r0 || !(u >= 0 && u <= 1)) return splat(0);
    float x = u * width - 0.5f;
    int x0 = int(x);
    x0 -= x < float(x0);
    float fx = x - x0;
    int x1 = std::min(x0 + 1, width - 1);
    x0 = std::max(x0, 0);
    Float4 a = channels(rows.r0 + size_t(x0) * 4), b = channels(rows.r0 + size_t(x1) * 4);
    Float4 c = channels(rows.r1 + size_t(x0) * 4), d = channels(rows.r1 + size_t(x1) * 4);
    Float4 top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    Float4 out = (top + (bottom - top) * rows.fy) * (1.0f / 255);
    // The surface holds premultiplied colours, so a straight texture is divided by alpha here:
    // 0.25 at alpha 0.5 becomes 0.5. Doing so after the filtering keeps transparent neighbours
    // from lending colour. Alpha 0 is left alone to avoid dividing by zero, and the cap holds a
    // colour above its alpha at 1.
    if (straight && out[3] > 0) {
      Float4 q = out / out[3];
      q = q < 1 ? q : 1;
      out = Float4{q[0], q[1], q[2], out[3]};
    }
    return out;
  }
};

// One blend pair, fixed when known at compile time (Fs, Fd), else read at run time.
template <Factor Fs, Factor Fd>
struct FixedBlend {
  // With constant factors the switch in factor can be resolved at compile time rather than for
  // each pixel. SrcAlpha with One gives s * alpha + d.
  Float4 operator()(Float4 s, Float4 d) const { return s * factor(Fs, s, d) + d * factor(Fd, s, d); }
};
struct AnyBlend {
  Factor fs, fd;
  Float4 operator()(Float4 s, Float4 d) const { return s * factor(fs, s, d) + d * factor(fd, s, d); }
};

// Fills pixels px0..px1 of row: the texture at (u, v) times colour (both stepping per pixel), blended
// over the row's pixels. RowOnly: v does not step along the row.
template <bool RowOnly, class Blend>
void fillSpan(uint32_t* row, int px0, int px1, const Sampler& tex, Float4 colour, Float4 colourStep, float u,
              float v, float uStep, float vStep, Blend blend) {
  // This lookup serves the whole span when RowOnly is set; otherwise it is repeated per pixel as v
  // moves.
  Sampler::Rows rows = tex.rowsAt(v);
  for (int px = px0; px < px1; ++px) {
    if constexpr (!RowOnly) rows = tex.rowsAt(v);
    Float4 s = tex.sample(rows, u) * colour;
    Float4 d = channels(reinterpret_cast<const unsigned char*>(row + px)) / 255.f;
    // The order is fixed: the blended sum can exceed 1, so it is clamped before alpha is raised to
    // the largest colour, and pixelOf needs both done.
    row[px] = pixelOf(premultiplied(clamped(blend(s, d))));
    colour += colourStep, u += uStep;
    if constexpr (!RowOnly) v += vStep;
  }
}

// The first pixel whose centre lies at or after edge, within lo..hi.
inline int pixelAt(double edge, int lo, int hi) {
  // Pixel p has its centre at p + 0.5, so edge 2.5 gives 2 and edge 2.6 gives 3. The comparisons
  // come before the int conversion because an unbounded edge of 1e300 would not fit, and they are
  // negated so that a value that is not a number gives lo.
  double p = std::ceil(edge - 0.5);
  if (!(p > lo)) return lo;
  if (!(p < hi)) return hi;
  return int(p);
}

}  // namespace

// ---------------------------------------------------------------- assembler, program, buffers

rt::ByteArray AGALMiniAssembler::assemble(const std::string&, const std::string& source, int) {
  // Nothing is translated: the source text itself serves as the program's bytes, and
  // Program3D::upload turns it back into a string to recognise it.
  agalcode_ = rt::ByteArray::fromString(source);
  return agalcode_;
}

// The returned pointer owns a share, so the context stays alive while the caller uses it. A
// context that is gone and one that is disposed raise the same error.
std::shared_ptr<Context3D> Context3D::live(const std::weak_ptr<Context3D>& owner) {
  auto c = owner.lock();
  if (!c) throwMissingContext();
  c->check();
  return c;
}

void Context3D::recordDispose(const std::weak_ptr<Context3D>& owner, const char* what) {
  // Unlike live, this does not throw: buffers and programs may be disposed after their context, in
  // which case there is nothing to record.
  if (auto c = owner.lock(); c && !c->disposed_) c->record(std::string(what) + ".dispose");
}

void Program3D::upload(const rt::ByteArray& vertexProgram, const rt::ByteArray& fragmentProgram) {
  auto owner = Context3D::live(owner_);
  if (disposed_) throwMissingContext();
  vertex_ = vertexProgram.toString();
  fragment_ = fragmentProgram.toString();
  owner->record("Program3D.upload");
  // An unrecognised pair is still stored and raises no error; drawTriangles later returns without
  // drawing for it.
  if (!isTextureTimesColour(*this) && !Context3D::isPerspectiveImage(*this))
    log("Program3D.upload: no software program for this pair, it draws nothing: \"" + vertex_ + "\" / \"" +
        fragment_ + "\"");
}

void Program3D::dispose() {
  if (disposed_) return;
  // Only the flag changes; it makes a second dispose do nothing and later uploads throw. The
  // buffers below follow the same pattern.
  disposed_ = true;
  Context3D::recordDispose(owner_, "Program3D");
}

void VertexBuffer3D::uploadFromVector(const std::vector<float>& data, int startVertex, int numVertices) {
  auto owner = Context3D::live(owner_);
  if (disposed_) throwMissingContext();
  if (startVertex < 0 || numVertices < 0 || startVertex + numVertices > numVertices_ ||
      data.size() < size_t(numVertices) * data32PerVertex_)
    rt::throwIndexOutOfBounds();
  // Positions count in floats: with 8 floats per vertex, startVertex 2 and numVertices 4 copy 32
  // floats to index 16 onwards. Extra input is ignored.
  std::copy_n(data.begin(), size_t(numVertices) * data32PerVertex_,
              data_.begin() + size_t(startVertex) * data32PerVertex_);
  owner->record("VertexBuffer3D.uploadFromVector(" + std::to_string(startVertex) + ", " +
                std::to_string(numVertices) + ")");
}

void VertexBuffer3D::dispose() {
  if (disposed_) return;
  disposed_ = true;
  Context3D::recordDispose(owner_, "VertexBuffer3D");
}

void IndexBuffer3D::uploadFromVector(const std::vector<uint32_t>& data, int startOffset, int count) {
  auto owner = Context3D::live(owner_);
  if (disposed_) throwMissingContext();
  // The negative tests must come first, because a negative number turned into size_t would be
  // huge. The sum is then made in size_t, where two ints cannot overflow.
  if (startOffset < 0 || count < 0 || size_t(startOffset) + count > data_.size() ||
      data.size() < size_t(count))
    rt::throwIndexOutOfBounds();
  std::copy_n(data.begin(), count, data_.begin() + startOffset);
  owner->record("IndexBuffer3D.uploadFromVector(" + std::to_string(startOffset) + ", " +
                std::to_string(count) + ")");
}

void IndexBuffer3D::dispose() {
  if (disposed_) return;
  disposed_ = true;
  Context3D::recordDispose(owner_, "IndexBuffer3D");
}

// ---------------------------------------------------------------- the context

void Context3D::record(std::string call) {
  // Dropping the older half at once bounds the log without shifting it on each call. Positions in
  // calls_ therefore change when the limit is reached.
  if (calls_.size() >= kMaxRecordedCalls)
    calls_.erase(calls_.begin(), calls_.begin() + std::ptrdiff_t(kMaxRecordedCalls / 2));
  calls_.push_back(std::move(call));
}

void Context3D::check() const {
  if (disposed_) throwMissingContext();
}

std::shared_ptr<Program3D> Context3D::createProgram() {
  check();
  record("createProgram");
  // weak_from_this needs a context owned by a shared_ptr; otherwise the link is empty and the
  // program's first upload throws.
  return std::make_shared<Program3D>(weak_from_this());
}

std::shared_ptr<VertexBuffer3D> Context3D::createVertexBuffer(int numVertices, int data32PerVertex) {
  check();
  // A buffer of no vertices is allowed, but a vertex must have 1 to 64 floats.
  if (numVertices < 0 || data32PerVertex <= 0 || data32PerVertex > 64) rt::throwIndexOutOfBounds();
  record("createVertexBuffer(" + std::to_string(numVertices) + ", " + std::to_string(data32PerVertex) + ")");
  return std::make_shared<VertexBuffer3D>(weak_from_this(), numVertices, data32PerVertex);
}

std::shared_ptr<IndexBuffer3D> Context3D::createIndexBuffer(int numIndices) {
  check();
  if (numIndices < 0) rt::throwIndexOutOfBounds();
  record("createIndexBuffer(" + std::to_string(numIndices) + ")");
  return std::make_shared<IndexBuffer3D>(weak_from_this(), numIndices);
}

void Context3D::setBlendFactors(const std::string& source, const std::string& destination) {
  check();
  // Both names are checked before either is stored, so a refused call leaves the previous pair in
  // force.
  if (!knownFactor(source) || !knownFactor(destination))
    throw rt::Error("Parameter blendFactor must be one of the values of Context3DBlendFactor.", 2008,
                    "ArgumentError");
  blendSource_ = source, blendDestination_ = destination;
  record("setBlendFactors(" + source + ", " + destination + ")");
}

void Context3D::setTextureAt(int sampler, const std::shared_ptr<Texture>& texture) {
  check();
  // Drawing here reads sampler 0; other samplers are recorded and otherwise ignored. The texture
  // is held until it is replaced or the context is disposed.
  if (sampler == 0) texture_ = texture;
  record(
      "setTextureAt(" + std::to_string(sampler) + ", " +
      (texture ? num(texture->base().width()) + "x" + num(texture->base().height()) : std::string("null")) +
      ")");
}

void Context3D::setProgram(const std::shared_ptr<Program3D>& program) {
  check();
  program_ = program;
  record(program ? "setProgram" : "setProgram(null)");
}

void Context3D::setProgramConstantsFromMatrix(const std::string& programType, int firstRegister,
                                              const Matrix3D& matrix, bool transposedMatrix) {
  check();
  if (programType == "vertex" && firstRegister >= 0 && firstRegister + 4 <= int(vertexConstants_.size())) {
    // Unless transposed, register r takes elements r, r + 4, r + 8 and r + 12, so element 12
    // becomes the fourth number of the first register. rasterize then multiplies each register
    // with the position to get one output coordinate.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        vertexConstants_[firstRegister + r][c] = transposedMatrix ? matrix[r * 4 + c] : matrix[c * 4 + r];
  }
  record("setProgramConstantsFromMatrix(" + programType + ", " + std::to_string(firstRegister) + ")");
}

void Context3D::setProgramConstantsFromVector(const std::string& programType, int firstRegister,
                                              const std::vector<double>& data, int numRegisters) {
  check();
  // A negative count means as many whole registers as the data fills: 10 numbers give 2.
  int n = numRegisters < 0 ? int(data.size() / 4) : numRegisters;
  if (programType == "vertex") {
    // Registers outside the table are skipped, and a negative firstRegister writes nothing. Short
    // data leaves the rest of a register as it was: 6 numbers for 2 registers keep the second
    // one's last two.
    for (int r = 0; r < n && firstRegister + r < int(vertexConstants_.size()) && firstRegister + r >= 0; ++r)
      for (int c = 0; c < 4 && size_t(r * 4 + c) < data.size(); ++c)
        vertexConstants_[firstRegister + r][c] = data[r * 4 + c];
  }
  std::string values;
  for (double d : data) values += (values.empty() ? "" : " ") + num(d);
  record("setProgramConstantsFromVector(" + programType + ", " + std::to_string(firstRegister) + ", " +
         values + ")");
}

void Context3D::setVertexBufferAt(int index, const std::shared_ptr<VertexBuffer3D>& buffer, int bufferOffset,
                                  const std::string& format) {
  check();
  if (index >= 0 && index < int(attributes_.size())) {
    // "float3" gives 3 from its last character. A format of another kind, such as "bytes4", counts
    // as 4, and the clamp keeps odd digits within 1..4.
    int size = format.size() == 6 && format.starts_with("float") ? format[5] - '0' : 4;
    attributes_[index] = buffer ? Attribute{buffer, bufferOffset, std::clamp(size, 1, 4)} : Attribute{};
  }
  record("setVertexBufferAt(" + std::to_string(index) +
         (buffer ? ", " + std::to_string(bufferOffset) + ", " + format : std::string(", null")) + ")");
}

void Context3D::drawTriangles(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex,
                              int numTriangles) {
  check();
  // Recorded before the tests below, so the log also holds draws that paint nothing.
  record("drawTriangles(" + std::to_string(firstIndex) + ", " + std::to_string(numTriangles) + ")");
  if (!indexBuffer || indexBuffer->disposed()) return;
  // Incomplete triangles at the end do not count: 13 indices from index 3 give 3. A negative
  // numTriangles passes the range test and then stands for all that are available.
  int available = (indexBuffer->numIndices() - firstIndex) / 3;
  if (firstIndex < 0 || numTriangles > available) rt::throwIndexOutOfBounds();
  if (numTriangles < 0) numTriangles = available;
  if (!program_ || program_->disposed()) return;
  if (isPerspectiveImage(*program_)) return rasterizePerspective(*indexBuffer, firstIndex, numTriangles);
  if (!isTextureTimesColour(*program_)) return;
  rasterize(*indexBuffer, firstIndex, numTriangles);
}

void Context3D::bindSurface(cairo_t* cr) {
  // Cleared first, so that a refused target leaves no surface from an earlier bind to draw on.
  surface_ = nullptr;
  if (!cr) return;
  // Inside a pushed group this is the group's own surface, whose device offset says where it lies
  // on the page.
  cairo_surface_t* s = cairo_get_group_target(cr);
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32)
    return;
  // No reference is taken here, so the surface must outlive the draws that follow.
  surface_ = s;
  cairo_surface_get_device_offset(s, &offsetX_, &offsetY_);
  // The clip, in device coordinates, then in pixels.
  cairo_save(cr);
  // With the identity matrix the extents come back in device units; the restore gives the caller
  // its matrix back.
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &clipX0_, &clipY0_, &clipX1_, &clipY1_);
  cairo_restore(cr);
  // Adding the offset turns device units into pixels of this surface: at offset -100 a clip of
  // 100..150 becomes 0..50, and a surface 40 wide cuts it to 0..40.
  clipX0_ = std::max(0.0, clipX0_ + offsetX_), clipY0_ = std::max(0.0, clipY0_ + offsetY_);
  clipX1_ = std::min(double(cairo_image_surface_get_width(s)), clipX1_ + offsetX_);
  clipY1_ = std::min(double(cairo_image_surface_get_height(s)), clipY1_ + offsetY_);
}

void Context3D::rasterize(const IndexBuffer3D& ib, int firstIndex, int numTriangles) {
  const Attribute &pos = attributes_[0], &col = attributes_[1], &uvs = attributes_[2];
  // The slots are fixed by the recognised program: 0 position, 1 colour, 2 texture coordinates.
  // All three are needed.
  if (!surface_ || !pos.buffer || !col.buffer || !uvs.buffer) return;
  Sampler tex;
  if (texture_) {
    if (cairo_surface_t* px = texture_->basePixels()) {
      cairo_surface_flush(px);
      tex.data = cairo_image_surface_get_data(px);
      tex.width = cairo_image_surface_get_width(px), tex.height = cairo_image_surface_get_height(px);
      tex.stride = cairo_image_surface_get_stride(px);
      tex.straight = !texture_->premultipliedAlpha();
      // Without pixels each sample is transparent black, yet the triangles are still blended,
      // which can change the surface under some factors.
      if (tex.width <= 0 || tex.height <= 0) tex.data = nullptr;
    }
  }
  // Cairo must finish pending drawing before its pixels are accessed directly, and must be told of
  // the change afterwards by the mark_dirty at the end.
  cairo_surface_flush(surface_);
  unsigned char* dst = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  double W = cairo_image_surface_get_width(surface_), H = cairo_image_surface_get_height(surface_);
  const auto& vc = vertexConstants_;
  const Factor fs = factorOf(blendSource_), fd = factorOf(blendDestination_);
  // The clip is widened to whole pixels, so one that is partly covered by it is drawn in full.
  const int iy0 = int(clipY0_), iy1 = int(std::ceil(clipY1_)), ix0 = int(clipX0_),
            ix1 = int(std::ceil(clipX1_));

  struct V {
    double x, y;
    double a[6];  // colour r g b a, u v
  };
  auto fetch = [&](const Attribute& at, uint32_t i, float* out) {
    const VertexBuffer3D& b = *at.buffer;
    // The offset counts floats: vertex 2 of 8 floats at offset 4 starts at index 20. Components
    // beyond the attribute's size or the data become 0, 0, 0, 1, so a two-float position reads as
    // (x, y, 0, 1).
    size_t base = size_t(i) * b.data32PerVertex() + at.offset;
    for (int k = 0; k < 4; ++k)
      out[k] = k < at.size && base + k < b.data().size() ? b.data()[base + k] : (k == 3 ? 1.f : 0.f);
  };
  auto vertex = [&](uint32_t i, V& v) {
    float p[4], c[4], t[4];
    // An index beyond one of the buffers skips its triangle without raising an error.
    if (i >= uint32_t(pos.buffer->numVertices()) || i >= uint32_t(col.buffer->numVertices()) ||
        i >= uint32_t(uvs.buffer->numVertices()))
      return false;
    fetch(pos, i, p), fetch(col, i, c), fetch(uvs, i, t);
    double o[4];
    for (int r = 0; r < 4; ++r) o[r] = vc[r][0] * p[0] + vc[r][1] * p[1] + vc[r][2] * p[2] + vc[r][3] * p[3];
    if (o[3] == 0) return false;
    // Maps -1..1 to the full surface: x = 0.5 on a width of 200 gives 1.5 * 0.5 * 200 = 150. The y
    // axis is turned over, as row 0 is at the top.
    v.x = (o[0] / o[3] + 1) * 0.5 * W;
    v.y = (1 - o[1] / o[3]) * 0.5 * H;
    for (int k = 0; k < 4; ++k) v.a[k] = c[k] * vc[4][k];
    v.a[4] = t[0], v.a[5] = t[1];
    return true;
  };

  const auto& idx = ib.data();
  for (int t = 0; t < numTriangles; ++t) {
    V v[3];
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) ok = vertex(idx[size_t(firstIndex) + t * 3 + k], v[k]);
    if (!ok) continue;
    double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    // Skips triangles without area, which would be divided by below; the negated test also catches
    // values that are not numbers.
    if (!(std::abs(area) > 1e-12) || !std::isfinite(area)) continue;
    // Swapping two corners gives every triangle the same turning direction, which the edge tests
    // rely on, so both windings are drawn.
    if (area < 0) std::swap(v[1], v[2]), area = -area;
    ++trianglesDrawn_;
    // Attribute planes: a(x, y) = ax * x + ay * y + a0.
    double ax[6], ay[6], a0[6];
    // For corners (0,0), (10,0), (0,10) with u = 0, 1, 0 the doubled area is 100, so ax = 1 * 10 /
    // 100 = 0.1 and ay = 0: u grows by 0.1 per pixel to the right. The change is linear on screen;
    // the vertex's w plays no part.
    for (int k = 0; k < 6; ++k) {
      double d1 = v[1].a[k] - v[0].a[k], d2 = v[2].a[k] - v[0].a[k];
      ax[k] = (d1 * (v[2].y - v[0].y) - d2 * (v[1].y - v[0].y)) / area;
      ay[k] = (d2 * (v[1].x - v[0].x) - d1 * (v[2].x - v[0].x)) / area;
      a0[k] = v[0].a[k] - ax[k] * v[0].x - ay[k] * v[0].y;
    }
    double top = std::min({v[0].y, v[1].y, v[2].y}), bottom = std::max({v[0].y, v[1].y, v[2].y});
    int y0 = pixelAt(top, iy0, iy1), y1 = pixelAt(bottom, iy0, iy1);
    for (int py = y0; py < y1; ++py) {
      double cy = py + 0.5;
      // Each edge narrows this row's interval. With corners (0,0), (10,0), (0,10) and cy = 2.5,
      // the slanted edge has a = -10, c = 75 and sets right = 7.5, while the upright one sets left
      // = 0. Pixels 0 to 6 are filled; the centre at 7.5 is left out.
      double left = -1e300, right = 1e300;
      bool empty = false;
      // Inside: every edge function (counter-clockwise in y-down space) >= 0; left edges inclusive,
      // right edges exclusive, so that neighbouring triangles share no pixel.
      for (int e = 0; e < 3 && !empty; ++e) {
        const V &p = v[e], &q = v[(e + 1) % 3];
        // f(x) = (q.x - p.x) * (cy - p.y) - (q.y - p.y) * (x - p.x)
        double a = -(q.y - p.y), c = (q.x - p.x) * (cy - p.y) + (q.y - p.y) * p.x;
        if (a > 0) {
          left = std::max(left, -c / a);
        } else if (a < 0) {
          right = std::min(right, -c / a);
        } else if (c < 0 || (c == 0 && (q.x - p.x) < 0)) {
          // A level edge bounds no x, so it takes the whole row or none. A centre exactly on one
          // that runs leftwards, the lower side, is out.
          empty = true;
        }
      }
      if (empty) continue;
      if (!(left <= right)) continue;
      int px0 = pixelAt(left, ix0, ix1), px1 = pixelAt(right, ix0, ix1);
      if (px0 >= px1) continue;
      float at[6], step[6];
      for (int k = 0; k < 6; ++k) {
        // Evaluated at the centre of the first pixel left after clipping, so a clip on the left
        // does not shift the picture. Starting afresh on each row keeps float errors from building
        // up downwards.
        at[k] = float(ax[k] * (px0 + 0.5) + ay[k] * cy + a0[k]);
        step[k] = float(ax[k]);
      }
      uint32_t* row = reinterpret_cast<uint32_t*>(dst + size_t(py) * stride);
      // Attributes are stored red, green, blue, alpha and are reordered here to the surface's
      // blue, green, red, alpha.
      Float4 colour{at[2], at[1], at[0], at[3]}, colourStep{step[2], step[1], step[0], step[3]};
      auto fill = [&](auto blend) {
        // When v does not change along x, as in unrotated pictures, the texel rows are looked up
        // once per span.
        if (step[5] == 0)
          fillSpan<true>(row, px0, px1, tex, colour, colourStep, at[4], at[5], step[4], step[5], blend);
        else
          fillSpan<false>(row, px0, px1, tex, colour, colourStep, at[4], at[5], step[4], step[5], blend);
      };
      using F = Factor;
      // These four pairs get their own compiled loop; the formula is the same as AnyBlend's, which
      // takes the rest.
      if (fs == F::SrcAlpha && fd == F::One)
        fill(FixedBlend<F::SrcAlpha, F::One>());
      else if (fs == F::One && fd == F::OneMinusSrcAlpha)
        fill(FixedBlend<F::One, F::OneMinusSrcAlpha>());
      else if (fs == F::SrcAlpha && fd == F::OneMinusSrcAlpha)
        fill(FixedBlend<F::SrcAlpha, F::OneMinusSrcAlpha>());
      else if (fs == F::One && fd == F::One)
        fill(FixedBlend<F::One, F::One>());
      else
        fill(AnyBlend{fs, fd});
    }
  }
  cairo_surface_mark_dirty(surface_);
}

void Context3D::drawToBitmapData(const std::shared_ptr<fl::BitmapData>& destination) {
  check();
  record("drawToBitmapData");
  // The call is already recorded here, but without a composer_ the destination stays unchanged.
  if (!destination || !destination->surface() || !composer_) return;
  fl::pixelsChanged();
  cairo_t* cr = cairo_create(destination->surface());
  composer_(cr, destination->width(), destination->height());
  // The drawing context is closed before the surface is marked as changed.
  cairo_destroy(cr);
  cairo_surface_mark_dirty(destination->surface());
}

void Context3D::dispose() {
  if (disposed_) return;
  // Recorded while the context still counts as live. Dropping the texture, program and buffers
  // ends this context's share in them; ones held elsewhere remain, but uploading to them throws.
  record("dispose");
  disposed_ = true;
  texture_.reset();
  program_.reset();
  for (auto& a : attributes_) a = Attribute{};
  surface_ = nullptr;
}

}  // namespace gpu
