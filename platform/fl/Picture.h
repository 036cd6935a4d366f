// Decoding picture files (PNG, JPEG) into bitmap data: the one entry that the runtime's Loader.loadBytes,
// the GPU textures of asset groups and the tools use.
//
// The format is told by the first bytes. Limits, checked from the header before any pixel memory is
// taken: at most 8191 pixels a side and 16,777,215 pixels in all. PNG: 16-bit, palette, grey and
// interlaced images are expanded to 8 bits a channel; an image with an alpha channel or a transparent
// colour gives transparent data, any other opaque data. JPEG: baseline and progressive, colour or grey,
// always opaque; CMYK (and YCCK) images are refused, so are files with more than kMaxJpegScans scans,
// and a file the decoder finds damaged (cut short, bad markers) is refused rather than half-filled.
// A refused file answers null and says why; nothing is logged here, and no error leaves the decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace fl {

class BitmapData;

inline constexpr uint32_t kMaxPictureSide = 8191;
inline constexpr uint64_t kMaxPicturePixels = 16777215;
inline constexpr int kMaxJpegScans = 100;

enum class PictureFormat { Unknown, Png, Jpeg };

// The format the first bytes announce.
PictureFormat pictureFormat(const std::string& bytes);
const char* pictureFormatName(PictureFormat format);

// A PNG or JPEG file into new bitmap data, or null with the reason in *why.
std::shared_ptr<BitmapData> decodePicture(const std::string& bytes, std::string* why = nullptr);
std::shared_ptr<BitmapData> decodePngPicture(const std::string& bytes, std::string* why = nullptr);
std::shared_ptr<BitmapData> decodeJpegPicture(const std::string& bytes, std::string* why = nullptr);

// The size a PNG file announces, after the checks decodePngPicture makes before it decodes (the
// signature, the chunk list, the limits, an IHDR chunk first); none, with the reason in *why, when they
// refuse the file. Nothing is decompressed: image data that does not inflate passes here.
struct PictureSize {
  int width = 0, height = 0;
};
std::optional<PictureSize> pngPictureSize(const std::string& bytes, std::string* why = nullptr);

// Bitmap data as a baseline JPEG file of this quality (1..100), or empty when the data is disposed or
// empty. Transparent data is taken as premultiplied, that is over black; the alpha itself is dropped.
std::string encodeJpegPicture(const BitmapData& data, int quality = 80);

}  // namespace fl
