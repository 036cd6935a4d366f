// The ATF container of GPU textures: a 12-byte header and one PNG picture (docs/atf.md).
//
// The reader takes bytes from outside (content files): it refuses, with a reason and nothing decoded,
// a header that is not ours, a side over 8191 pixels, more than 16,777,215 pixels, a length that is not
// exactly the rest of the file, and a picture whose own size differs from the header's. The writer
// wraps a PNG file, taking the size from the picture's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fl/Bitmap.h"

namespace gpu::atf {

constexpr size_t kHeaderBytes = 12;
constexpr uint8_t kVersion = 1;
constexpr uint32_t kMaxSide = 8191;
constexpr uint64_t kMaxPixels = 16777215;
// The largest picture a container may hold.
constexpr uint32_t kMaxPictureBytes = 64u << 20;

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pictureBytes = 0;
};

// The header and the PNG bytes inside, checked against each other without decoding; nullopt (and
// why in *error) when the container is refused.
std::optional<Header> readHeader(std::string_view bytes, std::string_view* picture, std::string* error);
// The decoded picture; null (and why in *error) when the container or its picture is refused.
std::shared_ptr<fl::BitmapData> decode(std::string_view bytes, std::string* error);
// The container of a PNG file; nullopt (and why) when the PNG's header is unreadable or over the
// limits.
std::optional<std::string> write(std::string_view png, std::string* error);

}  // namespace gpu::atf
