#include "rt/Aes.h"

#include <cstring>

#include "rt/Error.h"
#include "rt/Value.h"

namespace rt {

namespace {

uint8_t xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0)); }

uint8_t mul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return r;
}

struct Tables {
  uint8_t sbox[256];
  uint8_t inv[256];
  Tables() {
    for (int i = 0; i < 256; ++i) {
      // Multiplicative inverse in GF(2^8) (0 maps to 0), then the affine transform.
      uint8_t x = 0;
      if (i) {
        for (int j = 1; j < 256; ++j) {
          if (mul(static_cast<uint8_t>(i), static_cast<uint8_t>(j)) == 1) {
            x = static_cast<uint8_t>(j);
            break;
          }
        }
      }
      uint8_t s = x;
      for (int k = 1; k <= 4; ++k) s ^= static_cast<uint8_t>((x << k) | (x >> (8 - k)));
      s ^= 0x63;
      sbox[i] = s;
      inv[s] = static_cast<uint8_t>(i);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

std::vector<uint8_t> Hex::toArray(std::string_view hex) {
  std::string s;
  for (char c : hex) {
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (!space && c != ':') s += c;
  }
  if (s.size() & 1) s.insert(s.begin(), '0');
  std::vector<uint8_t> out;
  out.reserve(s.size() / 2);
  for (size_t i = 0; i < s.size(); i += 2) {
    // parseInt(pair, 16): a sign is allowed, then the leading hex digits; NaN stores as 0.
    double n = parseInt(std::string_view(s).substr(i, 2), 16);
    out.push_back(static_cast<uint8_t>(toInt32(n) & 0xFF));
  }
  return out;
}

std::string Hex::fromArray(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

AesKey::AesKey(const std::vector<uint8_t>& key) {
  size_t nk = key.size() / 4;
  if (key.size() % 4 != 0 || nk < 2 || nk > 8)
    throw Error("Invalid AES key length: " + std::to_string(key.size()) + " bytes", 0, "ArgumentError");
  rounds_ = static_cast<int>(nk) + 6;
  const auto& t = tables();
  size_t words = 4 * static_cast<size_t>(rounds_ + 1);
  std::vector<std::array<uint8_t, 4>> w(words);
  for (size_t i = 0; i < nk; ++i) std::memcpy(w[i].data(), key.data() + 4 * i, 4);
  uint8_t rcon = 1;
  for (size_t i = nk; i < words; ++i) {
    std::array<uint8_t, 4> temp = w[i - 1];
    if (i % nk == 0) {
      temp = {static_cast<uint8_t>(t.sbox[temp[1]] ^ rcon), t.sbox[temp[2]], t.sbox[temp[3]],
              t.sbox[temp[0]]};
      rcon = xtime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      for (auto& b : temp) b = t.sbox[b];
    }
    for (int k = 0; k < 4; ++k) w[i][k] = static_cast<uint8_t>(w[i - nk][k] ^ temp[k]);
  }
  roundKeys_.resize(static_cast<size_t>(rounds_ + 1));
  for (size_t r = 0; r < roundKeys_.size(); ++r)
    for (size_t c = 0; c < 4; ++c) std::memcpy(roundKeys_[r].data() + 4 * c, w[4 * r + c].data(), 4);
}

void AesKey::encryptBlock(uint8_t* s) const {
  const auto& t = tables();
  auto addKey = [&](int r) {
    for (int i = 0; i < 16; ++i) s[i] ^= roundKeys_[static_cast<size_t>(r)][static_cast<size_t>(i)];
  };
  addKey(0);
  for (int r = 1; r <= rounds_; ++r) {
    uint8_t u[16];
    // SubBytes and ShiftRows: row k of column c comes from column c + k.
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) u[4 * c + k] = t.sbox[s[4 * ((c + k) % 4) + k]];
    if (r != rounds_) {
      for (int c = 0; c < 4; ++c) {
        uint8_t* a = u + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        s[4 * c + 0] = static_cast<uint8_t>(xtime(a0) ^ (xtime(a1) ^ a1) ^ a2 ^ a3);
        s[4 * c + 1] = static_cast<uint8_t>(a0 ^ xtime(a1) ^ (xtime(a2) ^ a2) ^ a3);
        s[4 * c + 2] = static_cast<uint8_t>(a0 ^ a1 ^ xtime(a2) ^ (xtime(a3) ^ a3));
        s[4 * c + 3] = static_cast<uint8_t>((xtime(a0) ^ a0) ^ a1 ^ a2 ^ xtime(a3));
      }
    } else {
      std::memcpy(s, u, 16);
    }
    addKey(r);
  }
}

void AesKey::decryptBlock(uint8_t* s) const {
  const auto& t = tables();
  auto addKey = [&](int r) {
    for (int i = 0; i < 16; ++i) s[i] ^= roundKeys_[static_cast<size_t>(r)][static_cast<size_t>(i)];
  };
  addKey(rounds_);
  for (int r = rounds_ - 1; r >= 0; --r) {
    uint8_t u[16];
    // Inverse ShiftRows and SubBytes: row k of column c goes back to column c + k.
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) u[4 * ((c + k) % 4) + k] = t.inv[s[4 * c + k]];
    std::memcpy(s, u, 16);
    addKey(r);
    if (r != 0) {
      for (int c = 0; c < 4; ++c) {
        uint8_t* a = s + 4 * c;
        uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = static_cast<uint8_t>(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
        a[1] = static_cast<uint8_t>(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
        a[2] = static_cast<uint8_t>(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
        a[3] = static_cast<uint8_t>(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
      }
    }
  }
}

AesCbc::AesCbc(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv) : key_(key) {
  if (!iv.empty()) std::memcpy(iv_.data(), iv.data(), std::min(iv.size(), iv_.size()));
}

void AesCbc::encrypt(ByteArray& data) const {
  size_t n = data.length();
  size_t padded = (n + 15) / 16 * 16;
  data.setLength(padded);
  std::array<uint8_t, 16> prev = iv_;
  for (size_t i = 0; i < padded; i += 16) {
    uint8_t* b = data.data() + i;
    for (size_t k = 0; k < 16; ++k) b[k] ^= prev[k];
    key_.encryptBlock(b);
    std::memcpy(prev.data(), b, 16);
  }
  data.setPosition(padded);
}

void AesCbc::decrypt(ByteArray& data) const {
  size_t n = data.length();
  if (n % 16 != 0)
    throw Error(
        "Error #2030: the data is not a whole number of cipher blocks (" + std::to_string(n) + " bytes)",
        2030, "EOFError");
  std::array<uint8_t, 16> prev = iv_;
  for (size_t i = 0; i < n; i += 16) {
    uint8_t* b = data.data() + i;
    std::array<uint8_t, 16> cipher;
    std::memcpy(cipher.data(), b, 16);
    key_.decryptBlock(b);
    for (size_t k = 0; k < 16; ++k) b[k] ^= prev[k];
    prev = cipher;
  }
  data.setPosition(0);
}

}  // namespace rt
