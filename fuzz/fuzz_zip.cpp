// ZIP archives through the in-memory reader, with small bounds so that the bound checks are reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rt/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<rt::ZipFile> files;
  std::string why;
  rt::ZipLimits limits{16, 1 << 20, 4 << 20};
  bool ok = rt::Zip::read(data, size, files, &why, limits);
  if (!ok && !files.empty()) __builtin_trap();
  size_t total = 0;
  for (const auto& f : files) {
    if (f.content->length() > limits.memberBytes) __builtin_trap();
    total += f.content->length();
  }
  if (files.size() > limits.members || total > limits.totalBytes) __builtin_trap();
  return 0;
}
