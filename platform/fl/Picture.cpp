/*
 * Turns PNG or JPEG bytes into bitmap data, and bitmap data back into JPEG bytes. The leading
 * bytes choose the decoder; JPEG rows are decoded straight into cairo's pixel memory, while
 * encoding repacks each row into three bytes a pixel. Every libjpeg run has its own JpegFailure
 * record: a failure puts its text there and jumps back to the setjmp of the running function,
 * which cleans up and reports failure. The public functions turn that into null with a reason, or
 * into an empty string.
 */
#include "fl/Picture.h"

#include <cairo.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fl/Bitmap.h"

namespace fl {

namespace {

// The decoder's working memory (coefficient buffers of progressive files) beyond which it stops; a
// picture within the pixel limits needs far less.
constexpr long kMaxJpegWorkBytes = 256L << 20;

// libjpeg reports through these; its own handler would end the process. Plain data only: the decoder
// leaves by longjmp.
struct JpegFailure {
  jpeg_error_mgr mgr;  // first, so that the decoder's error pointer is this record
  // Filled by setjmp in the function that owns the cinfo and usable only until that function
  // returns, so no libjpeg call may be made with this record afterwards.
  jmp_buf jump;
  // format_message is not told the buffer's size and counts on JMSG_LENGTH_MAX bytes, so the array
  // must not be smaller; the texts written here go through snprintf, which cuts them to fit.
  char message[JMSG_LENGTH_MAX + 64];
};

// The jump skips the frames in between without running destructors, so nothing that needs one may
// live between setjmp and a libjpeg call. The value 1 makes setjmp return non-zero, which selects
// the cleanup branch.
[[noreturn]] void jpegLeave(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  std::longjmp(failure->jump, 1);
}

// The text is formatted before the jump, while cinfo still holds the error's parameters; the
// cleanup branch destroys cinfo.
[[noreturn]] void jpegExit(j_common_ptr cinfo) {
  (*cinfo->err->format_message)(cinfo, reinterpret_cast<JpegFailure*>(cinfo->err)->message);
  jpegLeave(cinfo);
}

// A warning is damaged data that the decoder would paper over (a cut-off file comes out grey): it ends
// the decode as an error does. Trace messages are dropped.
void jpegMessage(j_common_ptr cinfo, int level) {
  // libjpeg gives warnings a negative level and trace messages zero or more.
  if (level < 0) jpegExit(cinfo);
}

// The standard handler would print to stderr.
void jpegOutput(j_common_ptr) {}

// Called between the decoder's steps: a progressive file may hold any number of scans, each a pass
// over the whole picture.
void jpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  // The count grows with each scan header read, so with a limit of 100 the 100th scan is still
  // decoded and the 101st ends the run.
  if (d->input_scan_number > kMaxJpegScans) {
    auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d scans", kMaxJpegScans);
    jpegLeave(cinfo);
  }
}

[[noreturn]] void jpegRefuse(j_decompress_ptr cinfo, const char* text) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  std::snprintf(failure->message, sizeof failure->message, "%s", text);
  jpegLeave(reinterpret_cast<j_common_ptr>(cinfo));
}

// Decodes into a new RGB24 image surface, or answers null with the reason in failure.message.
cairo_surface_t* decodeJpegSurface(const unsigned char* data, size_t size, JpegFailure& failure) {
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress;
  // jpeg_std_error fills in the whole handler table, so the three replacements below have to come
  // after it.
  cinfo.err = jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = jpegExit;
  failure.mgr.emit_message = jpegMessage;
  failure.mgr.output_message = jpegOutput;
  failure.message[0] = '\0';
  // Set after setjmp and read after the jump: without volatile its value would be indeterminate
  // there, and the surface could leak or a wild pointer be destroyed.
  cairo_surface_t* volatile surface = nullptr;
  if (setjmp(failure.jump)) {
    if (surface) cairo_surface_destroy(surface);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  // Creating the decoder clears the structure and makes its memory manager, so the memory limit
  // and the progress hook can only be set after it.
  cinfo.mem->max_memory_to_use = kMaxJpegWorkBytes;
  progress.progress_monitor = jpegProgress;
  cinfo.progress = &progress;
  // The bytes are read in place, not copied, so data must stay valid until the decoder is
  // destroyed.
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);

  // Widened to 64 bits so that the product cannot wrap. For example 8191 x 2048 gives 16,775,168
  // pixels and passes, while 8191 x 2049 gives 16,783,359 and is refused although both sides are
  // within the limit.
  uint64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels) {
    std::snprintf(failure.message, sizeof failure.message, "the image is %llu x %llu pixels, over the limit",
                  static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
    jpegLeave(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK || cinfo.num_components == 4)
    jpegRefuse(&cinfo, "a CMYK image, which is not supported");
  // One native-endian 0x??RRGGBB word a pixel, as cairo keeps RGB24.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  cinfo.out_color_space = JCS_EXT_BGRX;
#else
  cinfo.out_color_space = JCS_EXT_XRGB;
#endif
  // The output size and row counter are valid only from here on, and the output colour space must
  // be chosen before it.
  jpeg_start_decompress(&cinfo);

  // cairo answers an error surface rather than null when it fails, so the status is tested; the
  // jump then destroys that surface too.
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(cinfo.output_width), int(cinfo.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) jpegRefuse(&cinfo, "out of memory");
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  size_t stride = size_t(cairo_image_surface_get_stride(surface));
  while (cinfo.output_scanline < cinfo.output_height) {
    // Rows are placed by cairo's stride, which may be larger than width x 4. The decoder advances
    // output_scanline itself.
    JSAMPROW row = pixels + size_t(cinfo.output_scanline) * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) jpegRefuse(&cinfo, "the data ends early");
  }
  // This reads on to the end of the file's data, so a warning raised here still refuses the
  // picture and frees the surface.
  jpeg_finish_decompress(&cinfo);
  // The pixels were written behind cairo's back; it must be told before it uses the surface.
  cairo_surface_mark_dirty(surface);
  // The one reference passes to the caller, who has to destroy it.
  cairo_surface_t* done = surface;
  jpeg_destroy_decompress(&cinfo);
  return done;
}

}  // namespace

PictureFormat pictureFormat(const std::string& bytes) {
  static const char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  // The length is tested first, so shorter or empty input is never read past its end and falls
  // through to Unknown.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return PictureFormat::Png;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0) return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

const char* pictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Unknown:
      break;
  }
  return "unknown";
}

std::shared_ptr<BitmapData> decodePicture(const std::string& bytes, std::string* why) {
  switch (pictureFormat(bytes)) {
    case PictureFormat::Png: {
      auto b = decodePngPicture(bytes, why);
      // Only the PNG reason gets its prefix here; decodeJpegPicture puts its own in front.
      if (!b && why) *why = "PNG: " + *why;
      return b;
    }
    case PictureFormat::Jpeg:
      return decodeJpegPicture(bytes, why);
    case PictureFormat::Unknown:
      break;
  }
  if (why) *why = "neither a PNG nor a JPEG file";
  return nullptr;
}

namespace {

// Plain data only between setjmp and the encoder's end: the encoder leaves by longjmp.
bool encodeJpegSurface(cairo_surface_t* s, int quality, unsigned char** out, unsigned long* outSize,
                       JpegFailure& failure) {
  jpeg_compress_struct cinfo;
  failure.message[0] = 0;
  cinfo.err = jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = jpegExit;
  failure.mgr.emit_message = jpegMessage;
  failure.mgr.output_message = jpegOutput;
  unsigned char* row = nullptr;
  if (setjmp(failure.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  const int width = cairo_image_surface_get_width(s);
  const int height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so the input description comes before this call and the
  // quality after it.
  jpeg_set_defaults(&cinfo);
  // TRUE keeps the quantisation tables within the baseline range even at low quality.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  row = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * 3));
  if (!row) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    jpegLeave(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  const unsigned char* data = cairo_image_surface_get_data(s);
  while (cinfo.next_scanline < cinfo.image_height) {
    size_t offset = static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(stride);
    const auto* words = reinterpret_cast<const uint32_t*>(data + offset);
    for (int x = 0; x < width; ++x) {
      // Reading whole words makes the shifts independent of byte order: 0x80402010 gives red 0x40,
      // green 0x20 and blue 0x10, and the top byte is dropped.
      uint32_t p = words[x];
      row[x * 3] = static_cast<unsigned char>(p >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(p);
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // The output pointer and length are final only after this call.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(row);
  return true;
}

}  // namespace

std::string encodeJpegPicture(const BitmapData& bitmap, int quality) {
  cairo_surface_t* s = bitmap.surface();
  if (!s || bitmap.width() <= 0 || bitmap.height() <= 0) return {};
  // Drawing that cairo still holds back must reach the pixels before they are read directly. The
  // quality is then clamped, so 0 becomes 1 and 250 becomes 100.
  cairo_surface_flush(s);
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  JpegFailure failure;
  bool ok = encodeJpegSurface(s, quality, &out, &size, failure);
  std::string bytes;
  if (ok && out) bytes.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

std::shared_ptr<BitmapData> decodeJpegPicture(const std::string& bytes, std::string* why) {
  JpegFailure failure;
  cairo_surface_t* s =
      decodeJpegSurface(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), failure);
  if (!s) {
    // A failure that left no text still gives a usable reason.
    if (why) *why = std::string("JPEG: ") + (failure.message[0] ? failure.message : "not decoded");
    return nullptr;
  }
  auto b = BitmapData::fromSurface(s);
  // The surface is owned here, so it is released whatever fromSurface answered.
  cairo_surface_destroy(s);
  return b;
}

}  // namespace fl
