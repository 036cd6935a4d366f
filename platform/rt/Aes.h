// The block cipher of the local store: AES over a key of 2 to 8 words (Nk = key bytes / 4, Nk + 6
// rounds, the standard key expansion for any Nk), CBC chaining with null padding, and the hex routine
// that turns key texts into bytes.
//
// Besides the standard 16-, 24- and 32-byte keys, the store uses an 8-byte key (Nk = 2, 8 rounds),
// which general-purpose libraries (OpenSSL's EVP and AES_set_encrypt_key included) refuse: that is why
// the core is our own. It is table-driven (four 256-word tables each way, built at compile time), and
// decryption runs the equivalent inverse cipher over round keys prepared once per key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rt/ByteArray.h"

namespace rt {

namespace Hex {
// White space and colons are removed, an odd-length text gets a leading "0", and each pair of
// characters is read as a base-16 number (its leading hex digits count; a pair without any gives 0).
std::vector<uint8_t> toArray(std::string_view hex);
// Lower-case hex digits, two per byte.
std::string fromArray(const std::vector<uint8_t>& bytes);
}  // namespace Hex

class AesKey {
 public:
  static constexpr size_t kBlockSize = 16;
  // Throws an rt::Error when the key is not 8 to 32 bytes in whole words.
  explicit AesKey(const std::vector<uint8_t>& key);
  int rounds() const { return rounds_; }
  void encryptBlock(uint8_t* block) const;
  void decryptBlock(uint8_t* block) const;

 private:
  static constexpr size_t kMaxWords = 4 * (14 + 1);
  int rounds_ = 0;
  std::array<uint32_t, kMaxWords> enc_{};  // round keys, big-endian words
  std::array<uint32_t, kMaxWords> dec_{};  // the same, last round first, for the inverse cipher
};

// CBC over AES with null padding: encryption fills the last partial block with zero bytes (so the
// result is the length rounded up to whole blocks); decryption removes nothing. The vector is cut or
// zero-extended to one block.
class AesCbc {
 public:
  AesCbc(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv);
  // In place, from position 0; the position is left at the end.
  void encrypt(ByteArray& data) const;
  // In place; throws an rt::Error when the length is not whole blocks.
  void decrypt(ByteArray& data) const;

 private:
  AesKey key_;
  std::array<uint8_t, 16> iv_{};
};

}  // namespace rt
