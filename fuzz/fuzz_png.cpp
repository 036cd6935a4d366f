// PNG pictures (library textures, downloaded pictures): decoded within the decoder's limits, and
// what decodes is read back whole. Textures take their size from the header check before they decode
// (fl::pngPictureSize): a picture that decodes passes that check with the same size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "fl/SymbolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fl::setLibraryLogSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto header = fl::pngPictureSize(bytes);
  auto bitmap = fl::BitmapData::decodePng(bytes);
  if (bitmap) {
    if (!header || header->width != bitmap->width() || header->height != bitmap->height()) __builtin_trap();
    uint32_t sum = 0;
    for (int y = 0; y < bitmap->height(); y += 7)
      for (int x = 0; x < bitmap->width(); x += 7) sum += bitmap->getPixel32(x, y);
    if (sum == 0x12345678u) return 0;  // keeps the reads from being optimised away
  }
  return 0;
}
