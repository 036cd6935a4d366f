/*
 * Checks AES one block at a time, then in CBC mode over a byte array, along with the hex parser
 * that feeds both. Keys, plain blocks and cipher blocks are kept as hex text, so a block test
 * parses its input, transforms the 16 bytes in place and compares the formatted result. A fault in
 * the hex routine would therefore surface in the cipher tests as well as in its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/Aes.h"
#include "rt/Error.h"

namespace {

std::vector<uint8_t> bytes(const std::string& hex) { return rt::Hex::toArray(hex); }

std::string encryptBlock(const std::string& key, const std::string& plain) {
  rt::AesKey k(bytes(key));
  auto block = bytes(plain);
  k.encryptBlock(block.data());
  return rt::Hex::fromArray(block);
}

std::string decryptBlock(const std::string& key, const std::string& cipher) {
  rt::AesKey k(bytes(key));
  auto block = bytes(cipher);
  k.decryptBlock(block.data());
  return rt::Hex::fromArray(block);
}

struct BlockCase {
  const char* key;
  const char* plain;
  const char* cipher;
  // The key length in 4-byte words plus 6: 2 words give 8 rounds, 4 give 10, 6 give 12 and 8 give
  // 14.
  int rounds;
};

// The first four are the published AES vectors; the 8-byte-key ones are pinned known answers (checked
// against a second, independent implementation).
const BlockCase kBlocks[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32", 10},
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089", 14},
    {"0001020304050607", "00000000000000000000000000000000", "61ec6a2c890f9bab03817862f17655ba", 8},
    {"0001020304050607", "00112233445566778899aabbccddeeff", "950132e0cc2242922e0a479d45b5b732", 8},
};

TEST(AesTest, BlockVectorsBothWays) {
  for (const auto& c : kBlocks) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(rt::AesKey(bytes(c.key)).rounds(), c.rounds);
    EXPECT_EQ(encryptBlock(c.key, c.plain), c.cipher);
    EXPECT_EQ(decryptBlock(c.key, c.cipher), c.plain);
  }
}

TEST(AesTest, RefusesKeysOutsideTwoToEightWords) {
  // 4 bytes are one word, 7 and 9 are not whole words, and 36 bytes are nine words.
  for (size_t n : {0u, 4u, 7u, 9u, 36u}) {
    EXPECT_THROW(rt::AesKey(std::vector<uint8_t>(n, 1)), rt::Error) << n;
  }
}

TEST(AesTest, HexRoutine) {
  // A pair is read as far as its hex digits go, so a bad character cuts the pair short and raises
  // no error. Spaces and colons are dropped before the digits are paired.
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {"", ""},
      {"0g", "00"},  // leading digit counts
      {"g0", "00"},  // no leading digit: 0
      {"1g", "01"},
      {"abc", "0abc"},  // odd length gets a leading 0
      {"de ad\tbe\nef", "deadbeef"},
      {"de:ad:be:ef", "deadbeef"},
      {"FF", "ff"},
      {"5f3a9c0e7b21d48", "05f3a9c0e7b21d48"},  // 15 characters give 8 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(rt::Hex::fromArray(rt::Hex::toArray(c.text)), c.hex) << c.text;
}

TEST(AesTest, CbcWithEightByteKeyAndVectorFillsTheLastBlock) {
  rt::AesCbc cbc(bytes("5f3a9c0e7b21d48"), bytes("a19e3c7d05b6f24"));
  struct Case {
    std::string plain;
    const char* cipher;
  } cases[] = {
      {std::string(1, '\x01'), "8012e412f4cd8c110259e7aad34fa4b1"},
      {"Kestrove store test, 24b", "97f75b6ecc42c252eb99807cac44727a250a54cb3fbf590b04854d4150090748"},
  };
  for (const auto& c : cases) {
    rt::ByteArray data = rt::ByteArray::fromString(c.plain);
    // The same object serves both directions, so decrypting must start from the initial vector and
    // not from the chain the encryption left behind.
    cbc.encrypt(data);
    EXPECT_EQ(rt::Hex::fromArray(data.bytes()), c.cipher);
    cbc.decrypt(data);
    // 1 byte gains 15 zeros and 24 bytes gain 8; the outer remainder keeps a full block from
    // gaining 16 more.
    std::string expected = c.plain + std::string((16 - c.plain.size() % 16) % 16, '\0');
    EXPECT_EQ(std::string(data.bytes().begin(), data.bytes().end()), expected);  // nothing removed
  }
}

TEST(AesTest, CbcRefusesPartialBlocks) {
  rt::AesCbc cbc(bytes("0001020304050607"), {});
  rt::ByteArray data = rt::ByteArray::fromString(std::string(17, 'x'));
  EXPECT_THROW(cbc.decrypt(data), rt::Error);
  rt::ByteArray empty;
  // Empty data has no last block to fill, so it stays empty.
  cbc.encrypt(empty);
  EXPECT_EQ(empty.length(), 0u);
}

}  // namespace
