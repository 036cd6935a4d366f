// Local data store files: decrypt, read the object, write it back, read that again; the second file
// must give the same bytes as the first. The input is taken both as a file as it is and as the
// plaintext of one (encrypted first, so the object reader sees the input's own bytes).
// Leak detection stays on: the object reader refuses values that hold themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/CToolDataStore.h"
#include "rt/Aes.h"
#include "rt/ByteArray.h"
#include "rt/Error.h"

namespace {

void roundTrip(const rt::ByteArray& file) {
  rt::Value first;
  try {
    first = CToolDataStore::decodeFile(file);
  } catch (const rt::Error&) {
    return;  // a damaged file is refused with an error: that is the defined outcome
  }
  rt::ByteArray written;
  try {
    written = CToolDataStore::encodeFile(first);
  } catch (const rt::Error&) {
    return;  // an object over the size limit is not written
  }
  // What the store wrote, it reads back, and writes again byte for byte.
  rt::ByteArray again = CToolDataStore::encodeFile(CToolDataStore::decodeFile(written));
  if (again.bytes() != written.bytes()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CToolDataStore::MAX_FILE_BYTES) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  roundTrip(
      rt::ByteArray(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size / 16 * 16))));
  // The same bytes as the plaintext of a file, encrypted as the store does (built-in key and vector).
  rt::ByteArray plain{std::vector<uint8_t>(bytes)};
  rt::AesCbc(rt::Hex::toArray("5f3a9c0e7b21d48"), rt::Hex::toArray("a19e3c7d05b6f24")).encrypt(plain);
  roundTrip(plain);
  return 0;
}
