// One screen of ReplyScreens.h under libFuzzer: the row named by the program's own name
// ("fuzz_reply_<name>", as fuzz/CMakeLists.txt links it), entered and answered from the input as
// ReplyFuzz.h describes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ReplyScreens.h"

namespace {
const replyfuzz::Feature* gFeature = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string program = *argc > 0 ? (*argv)[0] : "";
  program = program.substr(program.find_last_of('/') + 1);
  const std::string prefix = "fuzz_reply_";
  gFeature = program.rfind(prefix, 0) == 0 ? replyfuzz::screenFeature(program.substr(prefix.size())) : nullptr;
  if (!gFeature) {
    std::fprintf(stderr, "%s: no row of fuzz/ReplyScreens.h is named after this program\n", program.c_str());
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return replyfuzz::run(*gFeature, data, size); }
