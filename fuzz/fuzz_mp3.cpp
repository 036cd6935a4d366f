// MP3 bytes through the sound decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "rt/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto s = rt::Sound::fromMp3(data, size, &error);
  // A null sound passes; a decoded one must hold whole frames, so with two channels 7 samples
  // would trap.
  if (s && s->samples().size() % rt::Sound::kChannels != 0) __builtin_trap();
  return 0;
}
