// Writing picture files in the shapes the decoder must read: PNG of every colour type, bit depth and
// interlacing, JPEG baseline or progressive, colour, grey or CMYK. Header only: the pack tool, the tests
// and the benchmarks include it. A pixel function gives straight 0xAARRGGBB colours.
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace pictures {

using PixelFn = std::function<uint32_t(int x, int y)>;

// colorType and bitDepth go to libpng as they stand, and libpng refuses pairs that PNG does not
// allow. encodePng takes a depth other than 16 as one byte per sample.
struct PngShape {
  int colorType = PNG_COLOR_TYPE_RGB_ALPHA;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;                          // 8 or 16 (palette: 8)
  bool interlaced = false;
  // Palette images: the colours (straight ARGB) that pixels are matched to; alpha below 255 goes
  // into a tRNS chunk.
  std::vector<uint32_t> palette;
};

namespace detail {
// The io pointer is the string that encodePng registers; libpng hands over the file in pieces,
// appended in order.
inline void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Nothing is buffered, so there is nothing to flush. Passing null instead would make libpng use
// its own flush, which treats the io pointer as a FILE.
inline void noFlush(png_structp) {}
}  // namespace detail

// Empty on a libpng error.
inline std::string encodePng(int w, int h, const PixelFn& pixel, const PngShape& shape = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Without an error handler given above, libpng reports an error by jumping back here. Bytes
  // already appended to out are then dropped.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, detail::appendBytes, detail::noFlush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), shape.bitDepth, shape.colorType,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // PLTE has no alpha, so a colour is split over two parallel lists: 0x80FF0000 gives {255, 0, 0}
  // and alpha 128. Both must be set after IHDR and before png_write_info, which writes them.
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
  if (shape.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (uint32_t c : shape.palette) {
      colours.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
      alphas.push_back(png_byte(c >> 24));
    }
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
    png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  if (shape.bitDepth == 16) png_set_swap(png);  // rows below are little-endian 16-bit samples
  int channels = shape.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                 : shape.colorType == PNG_COLOR_TYPE_RGB     ? 3
                 : shape.colorType == PNG_COLOR_TYPE_GA      ? 2
                                                             : 1;
  int bytes = shape.bitDepth == 16 ? 2 : 1;
  // The whole picture is kept, because Adam7 goes over the rows several times. Rows are tightly
  // packed: 3 pixels of 16-bit grey with alpha take 3 * 2 * 2 = 12 bytes.
  std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w * channels * bytes)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = pixel(x, y);
      unsigned a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      // Integer luma whose weights add up to 1000, so white stays 255; pure red gives 76245 / 1000
      // = 76.
      unsigned grey = (r * 299 + g * 587 + b * 114) / 1000;
      std::vector<unsigned> samples;
      switch (shape.colorType) {
        case PNG_COLOR_TYPE_RGB_ALPHA: samples = {r, g, b, a}; break;
        case PNG_COLOR_TYPE_RGB: samples = {r, g, b}; break;
        case PNG_COLOR_TYPE_GA: samples = {grey, a}; break;
        case PNG_COLOR_TYPE_GRAY: samples = {grey}; break;
        // A match needs all 32 bits, alpha included. Without one the pixel takes entry 0; among
        // equal entries the last wins.
        default: {
          unsigned index = 0;
          for (size_t i = 0; i < shape.palette.size(); ++i)
            if (shape.palette[i] == c) index = unsigned(i);
          samples = {index};
        }
      }
      png_byte* p = rows[size_t(y)].data() + size_t(x * channels * bytes);
      for (unsigned s : samples) {
        if (bytes == 2) {
          // Multiplying by 257 stretches 0..255 over the full 0..65535: 255 becomes 65535 and 128
          // becomes 0x8080.
          unsigned wide = s * 257;
          *p++ = png_byte(wide & 255);
          *p++ = png_byte(wide >> 8);
        } else {
          *p++ = png_byte(s);
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // Runs the Adam7 passes itself when the header asks for interlacing.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct JpegShape {
  int quality = 85;
  bool progressive = false;
  // Wins over cmyk when both are set.
  bool grey = false;
  bool cmyk = false;
  // Grey only: a progressive file of 127 scans (the DC, then every AC coefficient alone, in two passes
  // of successive approximation).
  bool manyScans = false;
};

namespace detail {
// mgr must stay the first member: jpegWriteExit casts libjpeg's pointer to it back to the whole
// struct.
struct JpegWriteError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg requires that error_exit does not return; its default handler would end the process.
[[noreturn]] inline void jpegWriteExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegWriteError*>(cinfo->err)->jump, 1);
}
}  // namespace detail

// Empty on a libjpeg error.
inline std::string encodeJpeg(int w, int h, const PixelFn& pixel, const JpegShape& shape = {}) {
  jpeg_compress_struct cinfo;
  detail::JpegWriteError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = detail::jpegWriteExit;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = shape.grey ? 1 : shape.cmyk ? 4 : 3;
  cinfo.in_color_space = shape.grey ? JCS_GRAYSCALE : shape.cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on the input colour space, so that comes first. They also reset quality
  // and scan script, so both are set afterwards.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, shape.quality, TRUE);
  if (shape.progressive) jpeg_simple_progression(&cinfo);
  std::vector<jpeg_scan_info> script;
  if (shape.manyScans && shape.grey) {
    script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    // Pass 0 sends a coefficient without its lowest bit, pass 1 adds that bit: k = 5 gives {5, 5,
    // 0, 1}, later {5, 5, 1, 0}. With the DC scan this makes 1 + 2 * 63 = 127. libjpeg keeps only
    // a pointer, so script must outlive the compression.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 1; k < 64; ++k) script.push_back({1, {0, 0, 0, 0}, k, k, pass, 1 - pass});
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(w * cinfo.input_components));
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = int(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      uint32_t c = pixel(x, y);
      unsigned r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      JSAMPLE* p = row.data() + size_t(x * cinfo.input_components);
      if (shape.grey) {
        p[0] = JSAMPLE((r * 299 + g * 587 + b * 114) / 1000);
      } else if (shape.cmyk) {
        // Plain complements with no black: red becomes 0, 255, 255, 0.
        p[0] = JSAMPLE(255 - r), p[1] = JSAMPLE(255 - g), p[2] = JSAMPLE(255 - b), p[3] = 0;
      } else {
        p[0] = JSAMPLE(r), p[1] = JSAMPLE(g), p[2] = JSAMPLE(b);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // buffer and size are final only after jpeg_finish_compress. The memory comes from malloc and is
  // ours to free once copied.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

}  // namespace pictures
