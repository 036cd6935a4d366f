/*
 * Exercises a byte buffer that reads and writes at a cursor, compresses itself in place and stores
 * values in AMF3 form. Writing leaves the cursor at the end, so the helpers and tests move it back
 * to 0 before they read. The encoding is pinned byte by byte, then checked by round trips and by
 * hand-made data the writer would not produce. The rest covers refusals: damaged data, values that
 * contain themselves and nesting beyond the bound must end in an rt::Error, since recursion or
 * reference counting would otherwise go wrong later.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {

// Dumps the whole buffer, wherever the cursor stands.
std::string hex(const rt::ByteArray& b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (uint8_t c : b.bytes()) out += {d[c >> 4], d[c & 15]};
  return out;
}

rt::ByteArray amf(const rt::Value& v) {
  rt::ByteArray b;
  b.writeObject(v);
  return b;
}

rt::Value roundTrip(const rt::Value& v) {
  rt::ByteArray b = amf(v);
  b.setPosition(0);
  return b.readObject();
}

TEST(ByteArrayTest, NumbersTextsAndEndian) {
  rt::ByteArray b;
  b.writeShort(0x1234);
  b.writeInt(-2);
  b.writeDouble(1.5);
  b.writeUTF("中");
  // In order: the short, -2 in two's complement, the double 1.5, then the text behind a two-byte
  // length. That length counts UTF-8 bytes, not characters, so one Chinese character gives 0003.
  EXPECT_EQ(hex(b),
            "1234fffffffe3ff8000000000000"
            "0003e4b8ad");
  b.setPosition(0);
  EXPECT_EQ(b.readShort(), 0x1234);
  EXPECT_EQ(b.readInt(), -2);
  EXPECT_EQ(b.readDouble(), 1.5);
  EXPECT_EQ(b.readUTF(), "中");
  EXPECT_EQ(b.bytesAvailable(), 0u);
  // Reading past the end is an error, not a zero.
  EXPECT_THROW(b.readByte(), rt::Error);

  rt::ByteArray le;
  le.setEndian(rt::Endian::LITTLE);
  le.writeUnsignedInt(0x01020304);
  EXPECT_EQ(hex(le), "04030201");
  // Cutting the buffer pulls the cursor back from 4 to 2. Growing it again appends a zero; the
  // byte 02 that was cut off does not return.
  le.setLength(2);
  EXPECT_EQ(le.position(), 2u);
  le.setLength(3);
  EXPECT_EQ(hex(le), "040300");
}

TEST(ByteArrayTest, ZlibAndRawDeflateRoundTrip) {
  // The long run must shrink to under 100 bytes, while the multi-byte ending shows that the tail
  // survives too.
  std::string text(3000, 'a');
  text += "结束";
  for (const char* algo : {rt::CompressionAlgorithm::ZLIB, rt::CompressionAlgorithm::DEFLATE}) {
    rt::ByteArray b = rt::ByteArray::fromString(text);
    b.compress(algo);
    EXPECT_LT(b.length(), 100u);
    if (std::string(algo) == rt::CompressionAlgorithm::ZLIB) {
      // A zlib stream opens with a header whose first byte is 0x78 here; raw deflate has no header
      // to look for.
      EXPECT_EQ(b[0], 0x78);
    }
    b.uncompress(algo);
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(b.toString(), text);
  }
  rt::ByteArray junk = rt::ByteArray::fromString("not compressed at all");
  EXPECT_THROW(junk.uncompress(), rt::Error);
  rt::ByteArray cut = rt::ByteArray::fromString(text);
  cut.compress();
  // The header is still valid, so the fault shows only when the stream ends too early.
  cut.setLength(cut.length() / 2);
  EXPECT_THROW(cut.uncompress(), rt::Error);
}

TEST(ByteArrayTest, AmfEncodingsOfSimpleValues) {
  // Integers take 7 bits per byte, with the high bit set while more follow: 128 is 1 * 128 + 0,
  // hence 81 00. A fourth byte gives all its 8 bits, 29 in total, so -1 is ff ff ff ff and
  // 268435456 no longer fits and becomes a double.
  struct Case {
    rt::Value value;
    // A length or count is doubled and gets a low bit of 1 when the data follows inline: two
    // characters, or two items, give 2 * 2 + 1 = 05. The 01 after an array's count is the empty
    // name that ends its named entries.
    const char* hex;
  } cases[] = {
      {rt::Value(), "00"},
      {rt::Value(nullptr), "01"},
      {rt::Value(false), "02"},
      {rt::Value(true), "03"},
      {rt::Value(0), "0400"},
      {rt::Value(127), "047f"},
      {rt::Value(128), "048100"},
      {rt::Value(16383), "04ff7f"},
      {rt::Value(16384), "04818000"},
      {rt::Value(268435455), "04bfffffff"},  // largest integer
      {rt::Value(-1), "04ffffffff"},
      {rt::Value(268435456), "0541b0000000000000"},  // too large: a double
      {rt::Value(0.5), "053fe0000000000000"},
      {rt::Value(""), "0601"},
      {rt::Value("ab"), "06056162"},
      {rt::Value::array({1, 2}), "0905010401 0402"},
      {rt::Value::object({{"a", 1}}), "0a0b01036104 0101"},
  };
  for (const auto& c : cases) {
    std::string expected;
    // Spaces in the expected text only set its parts apart.
    for (const char* p = c.hex; *p; ++p)
      if (*p != ' ') expected += *p;
    EXPECT_EQ(hex(amf(c.value)), expected) << c.value.toString();
  }
}

TEST(ByteArrayTest, AmfRoundTripKeepsSharedReferencesTypesAndOrder) {
  rt::Value shared = rt::Value::object({{"名字", "卡牌"}, {"n", 3}});
  // The repeated text and the repeated object make the writer use both kinds of reference, to
  // texts and to objects. Undefined and null stand side by side because they must not merge.
  rt::Value list = rt::Value::array({1, 2.25, -7, rt::Value(), nullptr, "中文", "中文", shared, shared});
  rt::Value root = rt::Value::object({{"z", list},
                                      {"a", rt::Value::array({rt::Value::array({1})})},
                                      {"big", 1e12},
                                      {"neg", -268435456},
                                      {"t", true}});
  rt::Value back = roundTrip(root);
  EXPECT_EQ(back.keys(), (std::vector<std::string>{"z", "a", "big", "neg", "t"}));
  rt::Value l = back["z"];
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], rt::Value(1));
  EXPECT_EQ(l[1], rt::Value(2.25));
  EXPECT_EQ(l[2], rt::Value(-7));
  EXPECT_TRUE(l[3].isUndefined());
  EXPECT_TRUE(l[4].isNull());
  EXPECT_EQ(l[6].asString(), "中文");
  EXPECT_TRUE(l[7].sameReference(l[8]));
  // Sharing is kept within the data, but reading builds new objects.
  EXPECT_FALSE(l[7].sameReference(shared));
  EXPECT_EQ(l[7]["名字"].asString(), "卡牌");
  EXPECT_EQ(back["a"][0][0], rt::Value(1));
  EXPECT_EQ(back["big"], rt::Value(1e12));
  EXPECT_EQ(back["neg"], rt::Value(-268435456));
  EXPECT_EQ(back["t"], rt::Value(true));
}

TEST(ByteArrayTest, ReadObjectStopsAfterOneObjectAndIgnoresTrailingZeros) {
  rt::ByteArray b = amf(rt::Value::object({{"k", "v"}}));
  size_t n = b.length();
  // The encoded object takes 9 bytes and closes with an empty name. The zeros added up to 32 lie
  // behind that end, so the cursor must stop at n.
  b.setLength(32);
  b.setPosition(0);
  EXPECT_EQ(b.readObject()["k"].asString(), "v");
  EXPECT_EQ(b.position(), n);
}

TEST(ByteArrayTest, ReadsTypedObjectsAndArraysWithNamedEntries) {
  // A sealed class "P" with members x and y, then dynamic member d; then an array with a named entry.
  rt::ByteArray b;
  // 0x2B is binary 101011: from the low end, object inline, traits inline, not externalizable,
  // dynamic, and 43 >> 4 = 2 sealed members. The class name and the two member names come first,
  // then the two values, then named members until the empty name 01.
  for (int v : std::initializer_list<int>{0x0A, 0x2B, 0x03, 'P', 0x03, 'x', 0x03, 'y', 0x04, 0x01, 0x04, 0x02,
                                          0x03, 'd', 0x03, 0x01})
    b.writeByte(v);
  b.setPosition(0);
  rt::Value p = b.readObject();
  EXPECT_EQ(p.keys(), (std::vector<std::string>{"x", "y", "d"}));
  EXPECT_EQ(p["y"], rt::Value(2));

  rt::ByteArray a;
  // One item is counted, but the entry k comes before it. With named entries present the result is
  // keyed by name, so the counted item is found under "0".
  for (int v : std::initializer_list<int>{0x09, 0x03, 0x03, 'k', 0x04, 0x05, 0x01, 0x06, 0x03, 'z'})
    a.writeByte(v);
  a.setPosition(0);
  rt::Value o = a.readObject();
  EXPECT_EQ(o["k"], rt::Value(5));
  EXPECT_EQ(o["0"].asString(), "z");
}

TEST(ByteArrayTest, MalformedAmfThrowsInsteadOfCrashing) {
  // A low bit of 0 marks a reference, and nothing has been read yet that it could point to. The
  // huge count claims 134217727 items with no data behind them.
  const std::vector<std::vector<int>> bad = {
      {},                                    // nothing
      {0x06, 0x02},                          // text reference to nothing
      {0x09, 0x02},                          // object reference to nothing
      {0x0A, 0x01},                          // traits reference to nothing
      {0x09, 0xbf, 0xff, 0xff, 0xff, 0x01},  // huge array count
      {0x06, 0x09, 'a'},                     // text longer than the data
      {0x0C, 0x01},                          // byte arrays are not supported
      {0x0A, 0x07, 0x01},                    // externalizable
  };
  for (const auto& bytes : bad) {
    rt::ByteArray b;
    for (int v : bytes) b.writeByte(v);
    b.setPosition(0);
    EXPECT_THROW(b.readObject(), rt::Error) << bytes.size();
  }
  // Random bytes either read as a value or throw; nothing else.
  uint32_t seed = 12345;
  // The fixed seed makes a failing round repeatable. Lengths run from 1 to 24, and an exception of
  // another type escapes the catch and fails the test.
  for (int round = 0; round < 3000; ++round) {
    rt::ByteArray b;
    size_t n = 1 + round % 24;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      b.writeByte(static_cast<int>(seed >> 16));
    }
    b.setPosition(0);
    try {
      b.readObject();
    } catch (const rt::Error&) {
    }
  }
  rt::ByteArray deep;
  // 2000 arrays, each the single item of the one before. The data also lacks an innermost item, so
  // the read has to end in an error and not in an exhausted stack.
  for (int i = 0; i < 2000; ++i) deep.writeByte(0x09), deep.writeByte(0x03), deep.writeByte(0x01);
  deep.setPosition(0);
  EXPECT_THROW(deep.readObject(), rt::Error);
}

}  // namespace

namespace {

rt::ByteArray bytesOf(const std::vector<int>& values) {
  rt::ByteArray b;
  for (int v : values) b.writeByte(v);
  b.setPosition(0);
  return b;
}

TEST(ByteArrayTest, DataInWhichAValueHoldsItselfIsRefusedAtRead) {
  // Reference-counted values that hold themselves are never freed: such data is malformed (RangeError,
  // error 2006), whatever path leads back. A value met again once it is complete stays shared.
  struct Case {
    const char* what;
    std::vector<int> bytes;
  };
  // Objects and arrays share one numbering, counted in the order they begin, so the outermost
  // value is number 0 and a length byte of 00 refers to it. Each reference here is met while value
  // 0 is still being filled.
  const Case refused[] = {
      {"an array whose item is itself", {0x09, 0x03, 0x01, 0x09, 0x00}},
      {"an array with a named entry that is itself", {0x09, 0x01, 0x03, 'a', 0x09, 0x00, 0x01}},
      {"a dynamic object whose member is itself", {0x0A, 0x0B, 0x01, 0x03, 'a', 0x0A, 0x00, 0x01}},
      {"a sealed member that is the object", {0x0A, 0x13, 0x01, 0x03, 'a', 0x0A, 0x00}},
      {"an array inside an object that refers to the object",
       {0x0A, 0x0B, 0x01, 0x03, 'a', 0x09, 0x03, 0x01, 0x0A, 0x00, 0x01}},
      {"the inner array of three that refers to the outer one",
       {0x09, 0x03, 0x01, 0x09, 0x03, 0x01, 0x09, 0x03, 0x01, 0x09, 0x00}},
  };
  for (const auto& c : refused) {
    rt::ByteArray b = bytesOf(c.bytes);
    try {
      b.readObject();
      // Does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": read";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.errorID(), 2006) << c.what;
      EXPECT_NE(std::string(e.what()).find("holds itself"), std::string::npos) << c.what << ": " << e.what();
    }
  }

  // [[1], ref to [1]]: the same inner array twice, side by side.
  rt::ByteArray twice = bytesOf({0x09, 0x05, 0x01, 0x09, 0x03, 0x01, 0x04, 0x01, 0x09, 0x02});
  rt::Value v = twice.readObject();
  ASSERT_TRUE(v.isArray());
  EXPECT_TRUE(v[0].sameReference(v[1]));
  EXPECT_EQ(rt::JSON::stringify(v), "[[1],[1]]");

  // A cycle made in code is written (as references) but does not come back.
  rt::Value loop = rt::Value::array({1});
  loop.push(loop);
  rt::ByteArray out;
  out.writeObject(loop);
  out.setPosition(0);
  EXPECT_THROW(out.readObject(), rt::Error);
  loop.clear();  // break the cycle so that nothing leaks
}

// An array of two items: `levels` nested arrays around null, then `levels` nested arrays around a
// reference to the first item. Each is read at a small depth, but the second reaches through the first.
rt::ByteArray chainedThroughAReference(int levels) {
  std::vector<int> bytes = {0x09, 0x05, 0x01};
  for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), {0x09, 0x03, 0x01});
  bytes.push_back(0x01);
  for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), {0x09, 0x03, 0x01});
  bytes.insert(bytes.end(), {0x09, 0x02});  // object 1: the first item
  return bytesOf(bytes);
}

TEST(ByteArrayTest, ReferencesCannotChainIntoAValueNestedDeeperThanTheBound) {
  rt::ByteArray fits = chainedThroughAReference(255);  // 1 + 255 + 255 arrays on the longest path
  rt::Value v = fits.readObject();
  // Both items come down to null, which prints as empty text, so only the comma between them
  // remains.
  EXPECT_EQ(v.toString(), ",");
  // Whatever the reader accepts, the recursive writers must be able to walk.
  EXPECT_NO_THROW(rt::JSON::stringify(v));
  // Either branch alone is 301 arrays deep, but the path through the reference is 1 + 300 + 300 =
  // 601. Counting only the reader's own recursion would let this through.
  rt::ByteArray tooDeep = chainedThroughAReference(300);
  EXPECT_THROW(tooDeep.readObject(), rt::Error);
  // Directly nested, too.
  std::vector<int> direct;
  // Exactly kMaxDepth arrays are accepted; the one put in front afterwards is the first too many.
  for (int i = 0; i < rt::Value::kMaxDepth; ++i) direct.insert(direct.end(), {0x09, 0x03, 0x01});
  direct.push_back(0x01);
  EXPECT_NO_THROW(bytesOf(direct).readObject());
  direct.insert(direct.begin(), {0x09, 0x03, 0x01});
  EXPECT_THROW(bytesOf(direct).readObject(), rt::Error);
}

}  // namespace
