// Symbol-library descriptions from the bundle: every linkage class of a description is built.
// The input is the description's JSON; fuzz_symbol_library_file takes whole files, zlib included.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fl/SymbolLibrary.h"
#include "rt/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fl::setLibraryLogSink([](const std::string&) {}), true);
  (void)quiet;
  rt::Value table;
  if (!rt::JSON::tryParse(std::string_view(reinterpret_cast<const char*>(data), size), table)) return 0;
  if (auto lib = fl::SymbolLibrary::fromTable("fuzz.swf", table))
    for (const auto& cls : lib->classes()) cls->create({});
  return 0;
}
