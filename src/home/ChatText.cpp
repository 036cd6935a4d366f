/*
 * Walks UTF-8 text by lead byte, counting two units for a four-byte character and one for any
 * other.
 */
#include "home/ChatText.h"

#include "kernel/CToolLog.h"

namespace {
// Bytes of the UTF-8 sequence led by c (a stray continuation byte counts alone).
size_t sequenceBytes(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

namespace chattext {
size_t units(const std::string& utf8) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t b = sequenceBytes(static_cast<unsigned char>(utf8[i]));
    n += b == 4 ? 2 : 1;
    i += b;
  }
  return n;
}

std::string cap(const std::string& utf8, size_t max, const char* who) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t b = sequenceBytes(static_cast<unsigned char>(utf8[i]));
    size_t u = b == 4 ? 2 : 1;
    // Tested before the character is added, so the cut falls in front of it: with max 3, "ab" plus
    // a four-byte character would make 4 and yields "ab".
    if (n + u > max) {
      CToolLog::o()->warn(std::string(who) + ": a text longer than " + std::to_string(max) + " units: cut");
      return utf8.substr(0, i);
    }
    n += u;
    i += b;
  }
  return utf8;
}
}  // namespace chattext
