// JSON text from outside (server replies, tables) into Value and back.
// Regression inputs (texts that once crashed the reader) are in fuzz/regressions/json:
//   build/fuzz/fuzz/fuzz_json fuzz/regressions/json/*
// (the test JsonReader.TextsThatOnceBrokeTheReaderAreReadOrRefused reads them on every test run).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rt/Error.h"
#include "rt/Json.h"

namespace {
// The values a parsed text built, counted as the readers count them.
size_t built(const rt::Value& v) {
  size_t n = 1;
  if (v.isArray()) {
    for (size_t i = 0; i < v.size(); ++i) n += built(v[i]);
  } else if (v.isObject()) {
    for (const auto& key : v.keys()) n += built(v.get(key));
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Value v;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (rt::JSON::tryParse(text, v)) {
    // The count made without building (the table archive's bound) is what the reader built; a
    // duplicate member name builds its value but keeps only the last, so the count may be more.
    size_t counted = rt::JSON::countValues(text);
    if (counted < built(v)) __builtin_trap();
    if (rt::JSON::countValues(text, counted - 1) != counted) __builtin_trap();
    std::string again = rt::JSON::stringify(v);  // what the reader accepts is never too deep to write
    rt::Value w;
    if (!rt::JSON::tryParse(again, w)) __builtin_trap();    // what we write we must read
    if (rt::JSON::stringify(w) != again) __builtin_trap();  // ... as the same values
    (void)v.toString();
    (void)v.clone();
  }
  return 0;
}
