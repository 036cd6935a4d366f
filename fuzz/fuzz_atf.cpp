// ATF containers (content files): the header is checked against the picture inside, and what passes
// is decoded within the PNG reader's limits; a decoded picture has the header's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fl/Bitmap.h"
#include "fl/SymbolLibrary.h"
#include "gpu/Atf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fl::setLibraryLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::string_view picture;
  auto header = gpu::atf::readHeader(bytes, &picture, &error);
  auto bitmap = gpu::atf::decode(bytes, &error);
  if (bitmap) {
    if (!header || uint32_t(bitmap->width()) != header->width || uint32_t(bitmap->height()) != header->height)
      std::abort();
    if (uint64_t(bitmap->width()) * uint64_t(bitmap->height()) > gpu::atf::kMaxPixels) std::abort();
  }
  return 0;
}
