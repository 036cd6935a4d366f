// Base64 (RFC 4648, with padding) for binary data inside texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

std::string base64Encode(std::string_view bytes);
// Answers nothing for text that is not Base64 (white space is skipped).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace rt
