// Pictures (content files, downloads): PNG and JPEG through the decoding entry that Loader.loadBytes and
// the GPU textures use, and ATF containers through the GPU texture's reader, within their limits; what
// decodes is read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "gpu/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (bytes.compare(0, 3, "ATF") == 0) {
    auto texture = gpu::Texture::fromAtfData(bytes, 1, false, false, &why);
    if (!texture && why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  auto bitmap = fl::decodePicture(bytes, &why);
  if (bitmap) {
    uint32_t sum = 0;
    for (int y = 0; y < bitmap->height(); y += 7)
      for (int x = 0; x < bitmap->width(); x += 7) sum += bitmap->getPixel32(x, y);
    if (sum == 0x12345678u) return 0;  // keeps the reads from being optimised away
  } else if (why.empty()) {
    __builtin_trap();
  }
  return 0;
}
