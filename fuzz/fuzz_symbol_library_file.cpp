// Symbol-library files as the loader reads them (zlib stream, then JSON): every linkage class of a
// library that parses is built. Run it with low memory and time limits so that a small file that
// builds without end shows up (see CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fl/SymbolLibrary.h"
#include "rt/ByteArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fl::setLibraryLogSink([](const std::string&) {}), true);
  (void)quiet;
  rt::ByteArray bytes(std::vector<uint8_t>(data, data + size));
  if (auto lib = fl::SymbolLibrary::parse("fuzz.swf", bytes))
    for (const auto& cls : lib->classes()) cls->create({});
  return 0;
}
