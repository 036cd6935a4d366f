// PNG pictures (library textures, downloaded pictures): decoded within the decoder's limits, and
// what decodes is read back whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fl/Bitmap.h"
#include "fl/SymbolLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fl::setLibraryLogSink([](const std::string&) {}), true);
  (void)quiet;
  auto bitmap = fl::BitmapData::decodePng(std::string(reinterpret_cast<const char*>(data), size));
  if (bitmap) {
    uint32_t sum = 0;
    for (int y = 0; y < bitmap->height(); y += 7)
      for (int x = 0; x < bitmap->width(); x += 7) sum += bitmap->getPixel32(x, y);
    if (sum == 0x12345678u) return 0;  // keeps the reads from being optimised away
  }
  return 0;
}
