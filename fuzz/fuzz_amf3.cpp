// AMF3 bytes from outside (local store files) into Value, and what the game then does with such a value:
// print it, copy it, write it as JSON and as AMF3.
// Regression inputs (data that once crashed the client) are in fuzz/regressions/amf3:
//   build/fuzz/fuzz/fuzz_amf3 fuzz/regressions/amf3/*
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::ByteArray bytes(std::vector<uint8_t>(data, data + size));
  rt::Value v;
  try {
    v = bytes.readObject();
  } catch (const rt::Error&) {
    return 0;  // malformed input is refused with an error: that is the defined outcome
  }
  (void)v.toString();
  (void)v.clone();
  rt::ByteArray out;
  out.writeObject(v);  // what the reader accepts is never too deep to write
  try {
    (void)rt::JSON::stringify(v);
  } catch (const rt::Error&) {
    // a value that contains itself: the runtime's TypeError
  }
  return 0;
}
