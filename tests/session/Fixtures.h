// The session fixtures shared with the test server's codec (tests/fixtures/session/).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Json.h"
#include "rt/Value.h"

// Reads under the source directory macro, so the working directory does not matter. A file that
// cannot be opened gives the parser an empty text.
inline rt::Value sessionFixture(const std::string& name) {
  std::ifstream in(std::string(KESTROVE_TEST_SOURCE_DIR) + "/tests/fixtures/session/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return rt::JSON::parse(text.str());
}

// Takes two digits per byte: "0a1f" gives 10 and 31. An odd last digit is dropped, and a pair that
// starts with no hex digit makes stoi throw.
inline std::vector<uint8_t> unhex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes the high four bits first, in lower case: 0x1f becomes "1f".
inline std::string hexOf(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}
inline std::string hexOf(const std::vector<uint8_t>& v) { return hexOf(v.data(), v.size()); }
inline std::string hexOf(const rt::ByteArray& b) { return hexOf(b.data(), b.length()); }
