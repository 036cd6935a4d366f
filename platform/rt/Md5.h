// MD5 digests (OpenSSL EVP): signatures of reports and checks of downloaded files.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The MD5 digest of the bytes, as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace rt
