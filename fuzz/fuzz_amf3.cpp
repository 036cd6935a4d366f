// AMF3 bytes from outside (local store files) into Value.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::ByteArray bytes(std::vector<uint8_t>(data, data + size));
  try {
    rt::Value v = bytes.readObject();
    rt::ByteArray out;
    out.writeObject(v);
  } catch (const rt::Error&) {
    // malformed input is refused with an error: that is the defined outcome
  }
  return 0;
}
