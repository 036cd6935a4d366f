// Pictures (content files, downloads): PNG and JPEG through the decoding entry that Loader.loadBytes and
// the GPU textures use, within its limits; what decodes is read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fl/Bitmap.h"
#include "fl/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto bitmap = fl::decodePicture(std::string(reinterpret_cast<const char*>(data), size), &why);
  if (bitmap) {
    uint32_t sum = 0;
    for (int y = 0; y < bitmap->height(); y += 7)
      for (int x = 0; x < bitmap->width(); x += 7) sum += bitmap->getPixel32(x, y);
    if (sum == 0x12345678u) return 0;  // keeps the reads from being optimised away
  } else if (why.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
