/*
 * AES on single 16-byte blocks, CBC chaining over a whole ByteArray, and conversion between hex
 * text and bytes. The lookup tables are built at compile time from the field arithmetic at the
 * top; the key constructor uses them to expand a key into one schedule for encrypting and one for
 * decrypting. The CBC methods then run the block methods in place, carrying the previous cipher
 * block from one step to the next. State words hold one column each, row 0 in the top byte, and
 * the tables, load, store and byte all depend on that order.
 */
#include "rt/Aes.h"

#include <cstring>

#include "rt/Error.h"
#include "rt/Value.h"

namespace rt {

namespace {

// Doubles b in the AES field: a bit shifted out of the top is folded back in as 0x1B, so 0x80
// becomes 0x1B.
constexpr uint8_t xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication where adding is XOR: mul(s, 3) comes out as s ^ xtime(s).
constexpr uint8_t mul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return r;
}

constexpr uint8_t rotl8(uint8_t x, int k) { return static_cast<uint8_t>((x << k) | (x >> (8 - k))); }
constexpr uint32_t ror32(uint32_t x, int k) { return (x >> k) | (x << (32 - k)); }
constexpr uint32_t word(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{c} << 8) | uint32_t{d};
}

// The S-box and its inverse, and the round tables: te[k][x] is SubBytes then MixColumns of byte x in
// row k of a column, td[k][x] is InvSubBytes then InvMixColumns likewise.
struct Tables {
  uint8_t sbox[256]{};
  uint8_t inv[256]{};
  uint32_t te[4][256]{};
  uint32_t td[4][256]{};
};

constexpr Tables makeTables() {
  Tables t;
  // p walks the multiplicative group by powers of 3 while q walks it by powers of 1/3, so q is the
  // inverse of p; the affine transform of the inverse is the S-box entry.
  uint8_t p = 1, q = 1;
  do {
    // p is multiplied by 3 as p ^ 2p. The steps on q multiply it by 0xF6, the inverse of 3: from 1
    // it goes through 3, 0x0F and 0xFF to 0xF6, so after the first pass p is 3 and q its inverse.
    p = static_cast<uint8_t>(p ^ xtime(p));
    q = static_cast<uint8_t>(q ^ (q << 1));
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    t.sbox[p] = static_cast<uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
  } while (p != 1);
  // Zero has no inverse and the loop never reaches it, so its entry is set by hand.
  t.sbox[0] = 0x63;
  for (int i = 0; i < 256; ++i) t.inv[t.sbox[i]] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) {
    uint8_t s = t.sbox[i], v = t.inv[i];
    // The column that a row 0 byte adds to the MixColumns result. A byte in row k adds the same
    // column turned down k rows, hence the rotation by 8 * k bits below; k = 0 is kept apart
    // because ror32 would then shift by 32, which is undefined.
    uint32_t e = word(mul(s, 2), s, s, mul(s, 3));
    uint32_t d = word(mul(v, 14), mul(v, 9), mul(v, 13), mul(v, 11));
    for (int k = 0; k < 4; ++k) {
      t.te[k][i] = k ? ror32(e, 8 * k) : e;
      t.td[k][i] = k ? ror32(d, 8 * k) : d;
    }
  }
  return t;
}

constexpr Tables kTables = makeTables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xED && kTables.inv[0x63] == 0x00);

uint32_t load(const uint8_t* b) { return word(b[0], b[1], b[2], b[3]); }
void store(uint8_t* b, uint32_t w) {
  b[0] = static_cast<uint8_t>(w >> 24);
  b[1] = static_cast<uint8_t>(w >> 16);
  b[2] = static_cast<uint8_t>(w >> 8);
  b[3] = static_cast<uint8_t>(w);
}
uint8_t byte(uint32_t w, int k) { return static_cast<uint8_t>(w >> (24 - 8 * k)); }

}  // namespace

std::vector<uint8_t> Hex::toArray(std::string_view hex) {
  std::string s;
  for (char c : hex) {
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (!space && c != ':') s += c;
  }
  // An odd count is taken as a missing leading zero: "1:2 3" is stripped to "123", padded to
  // "0123" and read as 01 23.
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

// Accepts keys of 8 to 32 bytes in steps of four and throws on others. The round count follows the
// length: 16 bytes are 4 words, giving 10 rounds and 44 schedule words; 32 bytes give 14 rounds
// and 60 words.
AesKey::AesKey(const std::vector<uint8_t>& key) {
  size_t nk = key.size() / 4;
  if (key.size() % 4 != 0 || nk < 2 || nk > 8)
    throw Error("Invalid AES key length: " + std::to_string(key.size()) + " bytes", 0, "ArgumentError");
  rounds_ = static_cast<int>(nk) + 6;
  const auto& t = kTables;
  size_t words = 4 * static_cast<size_t>(rounds_ + 1);
  for (size_t i = 0; i < nk; ++i) enc_[i] = load(key.data() + 4 * i);
  uint8_t rcon = 1;
  for (size_t i = nk; i < words; ++i) {
    uint32_t temp = enc_[i - 1];
    if (i % nk == 0) {
      // RotWord, SubWord, then the round constant.
      temp = word(static_cast<uint8_t>(t.sbox[byte(temp, 1)] ^ rcon), t.sbox[byte(temp, 2)],
                  t.sbox[byte(temp, 3)], t.sbox[byte(temp, 0)]);
      // Doubling in the field keeps the constant within a byte: after 0x80 comes 0x1B.
      rcon = xtime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Keys of 28 and 32 bytes get an extra SubWord halfway, without rotation or round constant.
      temp = word(t.sbox[byte(temp, 0)], t.sbox[byte(temp, 1)], t.sbox[byte(temp, 2)], t.sbox[byte(temp, 3)]);
    }
    enc_[i] = enc_[i - nk] ^ temp;
  }
  // The equivalent inverse cipher: round keys in reverse order, InvMixColumns applied to the inner ones.
  for (int r = 0; r <= rounds_; ++r) {
    for (int c = 0; c < 4; ++c) {
      uint32_t w = enc_[static_cast<size_t>(4 * (rounds_ - r) + c)];
      if (r != 0 && r != rounds_) {
        // The td tables undo SubBytes before they apply InvMixColumns, so going through sbox first
        // cancels that part and leaves InvMixColumns alone.
        w = t.td[0][t.sbox[byte(w, 0)]] ^ t.td[1][t.sbox[byte(w, 1)]] ^ t.td[2][t.sbox[byte(w, 2)]] ^
            t.td[3][t.sbox[byte(w, 3)]];
      }
      dec_[static_cast<size_t>(4 * r + c)] = w;
    }
  }
}

void AesKey::encryptBlock(uint8_t* block) const {
  const auto& t = kTables;
  const uint32_t* rk = enc_.data();
  uint32_t s0 = load(block) ^ rk[0], s1 = load(block + 4) ^ rk[1], s2 = load(block + 8) ^ rk[2],
           s3 = load(block + 12) ^ rk[3];
  // Each round: SubBytes, ShiftRows (column c takes row k from column c + k) and MixColumns by table.
  for (int r = 1; r < rounds_; ++r) {
    rk += 4;
    // The four new columns are built in temporaries because each one reads all four old ones.
    uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^
                  t.te[3][s3 & 0xFF] ^ rk[0];
    uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^
                  t.te[3][s0 & 0xFF] ^ rk[1];
    uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^
                  t.te[3][s1 & 0xFF] ^ rk[2];
    uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^
                  t.te[3][s2 & 0xFF] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  // The last round has no MixColumns.
  rk += 4;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return word(t.sbox[a >> 24], t.sbox[(b >> 16) & 0xFF], t.sbox[(c >> 8) & 0xFF], t.sbox[d & 0xFF]);
  };
  store(block, last(s0, s1, s2, s3) ^ rk[0]);
  store(block + 4, last(s1, s2, s3, s0) ^ rk[1]);
  store(block + 8, last(s2, s3, s0, s1) ^ rk[2]);
  store(block + 12, last(s3, s0, s1, s2) ^ rk[3]);
}

// Has the same shape as encryptBlock, which works only because dec_ holds the round keys reversed
// and with the inner ones transformed. The columns are taken in the opposite direction: s0, s3,
// s2, s1 here against s0, s1, s2, s3 there.
void AesKey::decryptBlock(uint8_t* block) const {
  const auto& t = kTables;
  const uint32_t* rk = dec_.data();
  uint32_t s0 = load(block) ^ rk[0], s1 = load(block + 4) ^ rk[1], s2 = load(block + 8) ^ rk[2],
           s3 = load(block + 12) ^ rk[3];
  // Inverse ShiftRows sends row k of column c to column c + k, so column c takes it from c - k.
  for (int r = 1; r < rounds_; ++r) {
    rk += 4;
    uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^
                  t.td[3][s1 & 0xFF] ^ rk[0];
    uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^
                  t.td[3][s2 & 0xFF] ^ rk[1];
    uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^
                  t.td[3][s3 & 0xFF] ^ rk[2];
    uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^
                  t.td[3][s0 & 0xFF] ^ rk[3];
    s0 = t0, s1 = t1, s2 = t2, s3 = t3;
  }
  rk += 4;
  auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return word(t.inv[a >> 24], t.inv[(b >> 16) & 0xFF], t.inv[(c >> 8) & 0xFF], t.inv[d & 0xFF]);
  };
  store(block, last(s0, s3, s2, s1) ^ rk[0]);
  store(block + 4, last(s1, s0, s3, s2) ^ rk[1]);
  store(block + 8, last(s2, s1, s0, s3) ^ rk[2]);
  store(block + 12, last(s3, s2, s1, s0) ^ rk[3]);
}

AesCbc::AesCbc(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv) : key_(key) {
  // Bytes of iv past the first 16 are ignored, and a shorter one sets only the front of iv_.
  if (!iv.empty()) std::memcpy(iv_.data(), iv.data(), std::min(iv.size(), iv_.size()));
}

// Encrypts in place after growing the data to a whole number of blocks: 17 bytes become 32, while
// 16 stay 16 and 0 stay 0. The old length is not recorded, so decrypt gives back the padded
// length. The position is left at the end.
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
  // Checked before any block is touched, so the data is unchanged when this throws.
  if (n % 16 != 0)
    throw Error(
        "Error #2030: the data is not a whole number of cipher blocks (" + std::to_string(n) + " bytes)",
        2030, "EOFError");
  std::array<uint8_t, 16> prev = iv_;
  for (size_t i = 0; i < n; i += 16) {
    uint8_t* b = data.data() + i;
    std::array<uint8_t, 16> cipher;
    // The cipher block is saved before it is overwritten in place, because the next block's plain
    // text needs it for the XOR.
    std::memcpy(cipher.data(), b, 16);
    key_.decryptBlock(b);
    for (size_t k = 0; k < 16; ++k) b[k] ^= prev[k];
    prev = cipher;
  }
  data.setPosition(0);
}

}  // namespace rt
