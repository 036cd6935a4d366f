// Lengths of texts as the display counts them (UTF-16 code units) and a cap for texts from outside
// (other players, the server) before they are shown.
#pragma once

#include <cstddef>
#include <string>

namespace chattext {
// UTF-16 code units of a UTF-8 text (a character beyond the BMP counts 2).
size_t units(const std::string& utf8);
// The text cut to at most max units, never inside a character; logs under who when it cuts.
std::string cap(const std::string& utf8, size_t max, const char* who);
}  // namespace chattext
