// JSON text from outside (server replies, tables) into Value and back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rt/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Value v;
  if (rt::JSON::tryParse(std::string_view(reinterpret_cast<const char*>(data), size), v)) {
    std::string again = rt::JSON::stringify(v);
    rt::Value w;
    if (!rt::JSON::tryParse(again, w)) __builtin_trap();  // what we write we must read
  }
  return 0;
}
