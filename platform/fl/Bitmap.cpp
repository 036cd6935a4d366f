#include "fl/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fl/Picture.h"
#include "fl/Render.h"
#include "fl/SymbolLibrary.h"

namespace fl {

namespace {

uint32_t premultiply(uint32_t argb, bool transparent) {
  uint32_t a = transparent ? argb >> 24 : 0xFF;
  if (a == 0xFF) return argb | 0xFF000000u;
  auto ch = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

uint32_t unpremultiply(uint32_t p, bool transparent) {
  if (!transparent) return p | 0xFF000000u;
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 0xFF) return p;
  auto ch = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Bounds of the PNG decoder, from the runtime's own limits on bitmap data: no side over 8191 pixels
// and no more than 16,777,215 pixels in all. Chunks other than the image data are read whole, so
// each is bounded too (also once decompressed), and so is their number; a file is read whole.
constexpr uint32_t kMaxPngSide = kMaxPictureSide;
constexpr uint64_t kMaxPngPixels = kMaxPicturePixels;
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxPngChunks = 256;
constexpr uintmax_t kMaxPngFileBytes = 64u << 20;

std::string pngLimits() {
  return "limits: " + std::to_string(kMaxPngSide) + " pixels a side, " + std::to_string(kMaxPngPixels) +
         " pixels, " + std::to_string(kMaxPngChunkBytes) + " bytes a chunk, " +
         std::to_string(kMaxPngChunks) + " chunks";
}

uint32_t bigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the chunk list before libpng sees it: libpng allocates a chunk's declared length before it
// reads the chunk, whatever its own limit on chunk allocations says, and the image's size decides
// the size of the pixels. Both are checked here first. Answers what is wrong, or the empty text.
std::string pngProblem(const unsigned char* data, size_t size) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return "not a PNG file";
  png_uint_32 chunks = 0;
  for (size_t pos = 8; pos < size;) {
    if (size - pos < 12) return "the data ends inside a chunk";
    uint32_t length = bigEndian32(data + pos);
    const unsigned char* type = data + pos + 4;
    bool imageData = std::memcmp(type, "IDAT", 4) == 0;
    if (!imageData && length > kMaxPngChunkBytes)
      return "a chunk of " + std::to_string(length) + " bytes, over the limit";
    if (!imageData && ++chunks > kMaxPngChunks) return "more chunks than the limit";
    if (length > size - pos - 12) return "a chunk is longer than the data that holds it";
    if (pos == 8 && std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
      uint64_t w = bigEndian32(type + 4), h = bigEndian32(type + 8);
      if (w > kMaxPngSide || h > kMaxPngSide || w * h > kMaxPngPixels)
        return "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, over the limit";
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + size_t(length);
  }
  return {};
}

// What the decoder reads from and where its errors go. Plain data only: libpng leaves by longjmp.
struct PngSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
  char error[160];
};

void pngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "the data ends inside a chunk");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

void pngFail(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->error, sizeof src->error, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// Decodes into a new image surface (ARGB32 premultiplied when the image has transparency, RGB24
// when not), or answers null with the reason in src.error.
cairo_surface_t* decodePngSurface(PngSource& src) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, pngFail, pngWarn);
  if (!png) {
    std::snprintf(src.error, sizeof src.error, "out of memory");
    return nullptr;
  }
  png_infop info = png_create_info_struct(png);
  cairo_surface_t* volatile surface = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    if (surface) cairo_surface_destroy(surface);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return nullptr;
  }
  if (!info) png_error(png, "out of memory");
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(png, kMaxPngChunks);
  png_set_read_fn(png, &src, pngRead);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
  // The image data's own checksum is not computed: each chunk's CRC, still checked, covers the
  // compressed bytes it holds (a fifth of the decoding time saved).
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);

  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (uint64_t(w) * h > kMaxPngPixels) png_error(png, "the image has too many pixels");
  int colorType = png_get_color_type(png, info);
  bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);
  png_set_strip_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(w), int(h));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) png_error(png, "out of memory");
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!rows) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + size_t(y) * size_t(stride);
  png_read_image(png, rows);
  png_read_end(png, nullptr);

  // The rows hold B, G, R, A bytes; cairo wants one native-endian 0xAARRGGBB word a pixel,
  // premultiplied when there is an alpha channel. On a little-endian machine the bytes are that word
  // already: only the pixels neither opaque nor clear change.
  if constexpr (std::endian::native == std::endian::little) {
    if (alpha)
      for (png_uint_32 y = 0; y < h; ++y) {
        auto* px = reinterpret_cast<uint32_t*>(rows[y]);
        for (png_uint_32 x = 0; x < w; ++x)
          if (uint32_t a = px[x] >> 24; a != 0xFF) px[x] = a ? premultiply(px[x], true) : 0;
      }
  } else {
    for (png_uint_32 y = 0; y < h; ++y) {
      auto* px = reinterpret_cast<uint32_t*>(rows[y]);
      for (png_uint_32 x = 0; x < w; ++x) {
        const auto* b = reinterpret_cast<const unsigned char*>(px + x);
        uint32_t argb = (uint32_t(b[3]) << 24) | (uint32_t(b[2]) << 16) | (uint32_t(b[1]) << 8) | b[0];
        px[x] = premultiply(argb, alpha);
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  std::free(rows);
  cairo_surface_t* done = surface;
  png_destroy_read_struct(&png, &info, nullptr);
  return done;
}

}  // namespace

const rt::ClassInfo& BitmapData::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<BitmapData>("flash.display.BitmapData", &rt::Object::cls())
          .prop("width", &BitmapData::width, nullptr)
          .prop("height", &BitmapData::height, nullptr)
          .prop("transparent", &BitmapData::transparent, nullptr);
  return c;
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(std::clamp(width, 0, 8191)), height_(std::clamp(height, 0, 8191)), transparent_(transparent) {
  surface_ =
      cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_);
  fillRect(rect(), fillColor);
}

BitmapData::~BitmapData() { dispose(); }

std::shared_ptr<BitmapData> BitmapData::fromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return nullptr;
  auto fmt = cairo_image_surface_get_format(surface);
  if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) return nullptr;
  std::shared_ptr<BitmapData> b(new BitmapData());
  b->surface_ = cairo_surface_reference(surface);
  b->width_ = cairo_image_surface_get_width(surface);
  b->height_ = cairo_image_surface_get_height(surface);
  b->transparent_ = fmt == CAIRO_FORMAT_ARGB32;
  return b;
}

std::shared_ptr<BitmapData> BitmapData::loadPng(const std::string& path) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    libraryLog("PNG " + path + ": cannot read it (" + ec.message() + ")");
    return nullptr;
  }
  if (size > kMaxPngFileBytes) {
    libraryLog("PNG " + path + ": " + std::to_string(size) + " bytes, over the limit of " +
               std::to_string(kMaxPngFileBytes) + "; not read");
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size_t(size), '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) {
    libraryLog("PNG " + path + ": cannot read it");
    return nullptr;
  }
  return decodePng(bytes);
}

std::shared_ptr<BitmapData> BitmapData::decodePng(const std::string& bytes) {
  std::string why;
  auto b = decodePngPicture(bytes, &why);
  if (!b) libraryLog("PNG not decoded: " + why);
  return b;
}

std::optional<PictureSize> pngPictureSize(const std::string& bytes, std::string* why) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string problem = pngProblem(data, bytes.size());
  // The signature (8 bytes), then the IHDR chunk's length, type, width and height.
  if (problem.empty() &&
      (bytes.size() < 24 || bigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0))
    problem = "no IHDR chunk first";
  uint32_t w = problem.empty() ? bigEndian32(data + 16) : 0, h = problem.empty() ? bigEndian32(data + 20) : 0;
  if (problem.empty() && (w == 0 || h == 0)) problem = "the image is empty";
  if (!problem.empty()) {
    if (why) *why = problem + " (" + pngLimits() + ")";
    return std::nullopt;
  }
  return PictureSize{int(w), int(h)};
}

std::shared_ptr<BitmapData> decodePngPicture(const std::string& bytes, std::string* why) {
  PngSource src{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}};
  if (std::string problem = pngProblem(src.data, src.size); !problem.empty()) {
    if (why) *why = problem + " (" + pngLimits() + ")";
    return nullptr;
  }
  cairo_surface_t* s = decodePngSurface(src);
  if (!s) {
    if (why) *why = std::string(src.error) + " (" + pngLimits() + ")";
    return nullptr;
  }
  auto b = BitmapData::fromSurface(s);
  cairo_surface_destroy(s);
  return b;
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  return unpremultiply(reinterpret_cast<const uint32_t*>(row)[x], transparent_);
}

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  own();
  cairo_surface_flush(surface_);
  auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
  reinterpret_cast<uint32_t*>(row)[x] = premultiply(argb, transparent_);
  cairo_surface_mark_dirty(surface_);
}

void BitmapData::fillRect(const Rectangle& r, uint32_t argb) {
  if (!surface_) return;
  own();
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  double a = transparent_ ? (argb >> 24) / 255.0 : 1.0;
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, a);
  cairo_rectangle(cr, std::round(r.x), std::round(r.y), std::round(r.width), std::round(r.height));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void BitmapData::draw(const DisplayObject& source, const std::optional<Matrix>& matrix,
                      const std::optional<Rectangle>& clip, bool /*smoothing*/) {
  if (!surface_) return;
  own();
  cairo_t* cr = cairo_create(surface_);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  Matrix m = matrix.value_or(Matrix());
  RenderState rs{m * source.frameMatrix().inverted()};
  if (source.visible()) Renderer::renderAt(rs, cr, source, m, 1.0, false);
  cairo_destroy(cr);
}

void BitmapData::draw(const BitmapData& source, const std::optional<Matrix>& matrix) {
  if (!surface_ || !source.surface_) return;
  own();
  cairo_t* cr = cairo_create(surface_);
  Renderer::setMatrix(cr, matrix.value_or(Matrix()));
  cairo_set_source_surface(cr, source.surface_, 0, 0);
  cairo_rectangle(cr, 0, 0, source.width_, source.height_);
  cairo_fill(cr);
  cairo_destroy(cr);
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& dest) {
  if (!surface_ || !source.surface_) return;
  own();
  cairo_t* cr = cairo_create(surface_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source.surface_, dest.x - sourceRect.x, dest.y - sourceRect.y);
  cairo_rectangle(cr, dest.x, dest.y, sourceRect.width, sourceRect.height);
  cairo_fill(cr);
  cairo_destroy(cr);
}

namespace {
// A copy of an image surface's pixel rows, as they are (null when out of memory).
cairo_surface_t* copySurface(cairo_surface_t* from) {
  cairo_surface_flush(from);
  int w = cairo_image_surface_get_width(from), h = cairo_image_surface_get_height(from);
  cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(from), w, h);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return nullptr;
  }
  const unsigned char* src = cairo_image_surface_get_data(from);
  unsigned char* dst = cairo_image_surface_get_data(copy);
  int fromStride = cairo_image_surface_get_stride(from), toStride = cairo_image_surface_get_stride(copy);
  size_t rowBytes = size_t(w) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(dst + size_t(y) * size_t(toStride), src + size_t(y) * size_t(fromStride), rowBytes);
  cairo_surface_mark_dirty(copy);
  return copy;
}
}  // namespace

std::shared_ptr<BitmapData> BitmapData::clone() const {
  cairo_surface_t* copy = surface_ ? copySurface(surface_) : nullptr;
  if (!copy) return std::make_shared<BitmapData>(0, 0, transparent_, 0);
  auto b = fromSurface(copy);
  cairo_surface_destroy(copy);
  return b;
}

std::shared_ptr<BitmapData> BitmapData::share() const {
  if (!surface_) return nullptr;
  return fromSurface(surface_);
}

namespace {
uint64_t& pixelCount() {
  static uint64_t count = 0;
  return count;
}
}  // namespace

uint64_t pixelsGeneration() { return pixelCount(); }
void pixelsChanged() { ++pixelCount(); }

void BitmapData::own() {
  pixelsChanged();
  if (!surface_ || cairo_surface_get_reference_count(surface_) <= 1) return;
  cairo_surface_t* copy = copySurface(surface_);
  if (!copy) return;  // out of memory: written in place
  cairo_surface_destroy(surface_);
  surface_ = copy;
}

void BitmapData::dispose() {
  if (surface_) pixelsChanged();
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  width_ = height_ = 0;
}

bool BitmapData::writePng(const std::string& path) const {
  if (!surface_) return false;
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {

// The rows of an image surface into png, unfiltered, at zlib's fastest level, as cairo_surface_write_to_png
// writes them: an opaque surface (RGB24, whose words' top byte is unused) as RGB, its rows as they are
// with the unused byte left out (png_set_filler); any other as RGBA. Cairo's pixels are premultiplied
// 0xAARRGGBB words, B, G, R, A in memory: libpng takes an opaque row as it is (png_set_bgr); a row with
// any other alpha is made straight first. False on a libpng error.
bool encodeFastPng(png_structp png, png_infop info, FILE* file, cairo_surface_t* surface, std::vector<png_byte>& row) {
  static_assert(std::endian::native == std::endian::little, "cairo's words are read as B, G, R, A bytes");
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
  row.assign(size_t(w) * 4, 0);
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_set_bgr(png);
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < h; ++y) {
    png_byte* line = data + size_t(y) * size_t(stride);
    if (opaque) {
      png_write_row(png, line);
      continue;
    }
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

// Cairo's writer tries every row filter at zlib's default level: two thirds of a battle replay's time
// when it wrote a screen every quarter second, a fifth of a client run's that writes a screenshot and
// its screen record at each step.
bool writePngFast(cairo_surface_t* surface, const std::string& path) {
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_flush(surface);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row;
  const bool encoded = png && info && encodeFastPng(png, info, file, surface, row);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  return encoded && closed;
}

bool BitmapData::writePngFast(const std::string& path) const { return surface_ && fl::writePngFast(surface_, path); }

// ---------------------------------------------------------------- Bitmap

const rt::ClassInfo& Bitmap::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<Bitmap>("flash.display.Bitmap", &DisplayObject::cls())
          .prop("smoothing", &Bitmap::smoothing, &Bitmap::setSmoothing)
          .prop("pixelSnapping", &Bitmap::pixelSnapping, &Bitmap::setPixelSnapping)
          .raw("bitmapData", rt::Property{[](const rt::Object& o) {
                                            return rt::Value(static_cast<const Bitmap&>(o).bitmapData());
                                          },
                                          [](rt::Object& o, const rt::Value& v) {
                                            static_cast<Bitmap&>(o).setBitmapData(v.as<BitmapData>());
                                          }});
  return c;
}

Rectangle Bitmap::ownBounds() const {
  if (!data_) return {};
  return data_->rect();
}

void Bitmap::drawContent(RenderState&, cairo_t* cr, const Matrix& m, double alpha) const {
  if (!data_ || !data_->surface()) return;
  Renderer::setMatrix(cr, m);
  cairo_set_source_surface(cr, data_->surface(), 0, 0);
  // Unscaled, unrotated bitmaps at whole pixels need no filtering.
  bool plain = m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0;
  cairo_pattern_set_filter(cairo_get_source(cr),
                           smoothing_ && !plain ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  Renderer::fillWithAlpha(cr, alpha);
  cairo_identity_matrix(cr);
}

void Bitmap::addOwnPath(cairo_t* cr, const Matrix& m) const {
  if (!data_) return;
  Renderer::setMatrix(cr, m);
  cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
  cairo_identity_matrix(cr);
}

}  // namespace fl
