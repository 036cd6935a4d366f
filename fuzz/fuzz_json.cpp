// JSON text from outside (server replies, tables) into Value and back.
// Regression inputs (texts that once crashed the reader) are in fuzz/regressions/json:
//   build/fuzz/fuzz/fuzz_json fuzz/regressions/json/*
// (the test JsonReader.TextsThatOnceBrokeTheReaderAreReadOrRefused reads them on every test run).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rt/Error.h"
#include "rt/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Value v;
  if (rt::JSON::tryParse(std::string_view(reinterpret_cast<const char*>(data), size), v)) {
    std::string again = rt::JSON::stringify(v);  // what the reader accepts is never too deep to write
    rt::Value w;
    if (!rt::JSON::tryParse(again, w)) __builtin_trap();    // what we write we must read
    if (rt::JSON::stringify(w) != again) __builtin_trap();  // ... as the same values
    (void)v.toString();
    (void)v.clone();
  }
  return 0;
}
