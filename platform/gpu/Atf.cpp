/*
 * Reads and writes a small container holding one PNG picture behind a 12-byte big-endian header.
 * readHeader checks the cheap facts first (magic, version, limits, length) and then compares the
 * header's size with the one in the PNG's own first chunk. decode builds on it and hands over to
 * the bitmap decoder only what readHeader accepted; write applies the same limits, so its output
 * passes readHeader. No state is kept between calls, and a refusal travels back as a reason in
 * *error, which may be null.
 */
#include "gpu/Atf.h"

#include <cstring>

namespace gpu::atf {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Writes the highest byte first: v = 640 with bytes = 2 appends 0x02, 0x80. Bits above the given
// byte count are dropped, so callers must check the range first.
void putBe(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string sizeText(uint64_t w, uint64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

bool withinLimits(uint64_t w, uint64_t h, std::string* error) {
  if (w == 0 || h == 0) return fail(error, "an empty picture (" + sizeText(w, h) + ")");
  if (w > kMaxSide || h > kMaxSide)
    return fail(error, "a side over " + std::to_string(kMaxSide) + " pixels (" + sizeText(w, h) + ")");
  // Both sides may pass alone and fail here: 4096 x 4096 is 16,777,216, one pixel too many, while
  // 4096 x 4095 passes. The 64-bit product cannot wrap.
  if (w * h > kMaxPixels)
    return fail(error, "more than " + std::to_string(kMaxPixels) + " pixels (" + sizeText(w, h) + ")");
  return true;
}

// The size in the PNG's first chunk, which must be its header.
bool pngSize(std::string_view png, uint32_t* w, uint32_t* h, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  // The 33 bytes are the signature (8), the chunk's length and type (8), its 13 data bytes and its
  // checksum (4). Testing the length first keeps the reads below in bounds; the checksum's value
  // is not compared.
  if (png.size() < 8 + 8 + 13 + 4 || std::memcmp(p, kPngSignature, 8) != 0)
    return fail(error, "the picture is not a PNG file");
  if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
    return fail(error, "the picture's first chunk is not its header");
  *w = be32(p + 16);
  *h = be32(p + 20);
  return true;
}

}  // namespace

std::optional<Header> readHeader(std::string_view bytes, std::string_view* picture, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kHeaderBytes || std::memcmp(p, "ATF", 3) != 0) {
    fail(error, "not an ATF container");
    return std::nullopt;
  }
  if (p[3] != kVersion) {
    fail(error, "ATF version " + std::to_string(p[3]) + " is not " + std::to_string(kVersion));
    return std::nullopt;
  }
  Header h;
  h.width = (uint32_t(p[4]) << 8) | p[5];
  h.height = (uint32_t(p[6]) << 8) | p[7];
  h.pictureBytes = be32(p + 8);
  if (!withinLimits(h.width, h.height, error)) return std::nullopt;
  if (h.pictureBytes > kMaxPictureBytes) {
    fail(error, "a picture of " + std::to_string(h.pictureBytes) + " bytes, over " +
                    std::to_string(kMaxPictureBytes));
    return std::nullopt;
  }
  // The subtraction cannot wrap, since shorter input was refused at the top. Trailing bytes are
  // refused as well as missing ones.
  if (h.pictureBytes != bytes.size() - kHeaderBytes) {
    fail(error, "the header gives " + std::to_string(h.pictureBytes) + " picture bytes, the file holds " +
                    std::to_string(bytes.size() - kHeaderBytes));
    return std::nullopt;
  }
  std::string_view png = bytes.substr(kHeaderBytes);
  uint32_t w = 0, ht = 0;
  if (!pngSize(png, &w, &ht, error)) return std::nullopt;
  if (w != h.width || ht != h.height) {
    fail(error, "the header gives " + sizeText(h.width, h.height) + ", the picture is " + sizeText(w, ht));
    return std::nullopt;
  }
  // The view points into the caller's bytes, so it is valid only as long as they are.
  if (picture) *picture = png;
  return h;
}

std::shared_ptr<fl::BitmapData> decode(std::string_view bytes, std::string* error) {
  std::string_view png;
  auto header = readHeader(bytes, &png, error);
  if (!header) return nullptr;
  auto data = fl::BitmapData::decodePng(std::string(png));
  if (!data) {
    fail(error, "the picture does not decode");
    return nullptr;
  }
  // The size is compared once more on the decoded bitmap, so callers can rely on the header's
  // numbers for the pixels they get.
  if (uint32_t(data->width()) != header->width || uint32_t(data->height()) != header->height) {
    fail(error, "the picture decodes to " + sizeText(uint32_t(data->width()), uint32_t(data->height())));
    return nullptr;
  }
  return data;
}

std::optional<std::string> write(std::string_view png, std::string* error) {
  uint32_t w = 0, h = 0;
  if (!pngSize(png, &w, &h, error) || !withinLimits(w, h, error)) return std::nullopt;
  if (png.size() > kMaxPictureBytes) {
    fail(error, "a picture of " + std::to_string(png.size()) + " bytes, over " + std::to_string(kMaxPictureBytes));
    return std::nullopt;
  }
  std::string out = "ATF";
  out.push_back(char(kVersion));
  putBe(out, w, 2);
  putBe(out, h, 2);
  putBe(out, uint32_t(png.size()), 4);
  out.append(png);
  return out;
}

}  // namespace gpu::atf
