// Texture-atlas XML through the atlas reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gpu/TextureAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string imagePath, error;
  auto regions = gpu::TextureAtlas::parse(std::string(reinterpret_cast<const char*>(data), size), &imagePath, &error);
  // A parsed result may hold up to kMaxRegions entries; one more traps, so that libFuzzer records
  // the input as a crash.
  if (regions && regions->size() > gpu::TextureAtlas::kMaxRegions) __builtin_trap();
  return 0;
}
