/*
 * Checks the wire formats of the session layer from the inside out: protobuf bodies, messages that
 * add a type, an id and a route, and packages that frame a body. Fixtures give the expected bytes,
 * and hand-written hex covers what must be refused, such as bad lengths, values out of range, deep
 * nesting and oversized inflated text. Routedic and Protobuf are initialised with shared tables
 * from the fixtures, so the set-up has to run before a message is encoded or decoded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Fixtures.h"
#include "rt/Error.h"
#include "session/Codecs.h"
#include "session/Protobuf.h"
#include "support/ManualLoop.h"

namespace {

using session::Message;
using session::MessageRecord;
using session::Package;
using session::ProtoSet;
using session::Protobuf;

class CodecsTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    protos = sessionFixture("protos.json");
    cases = sessionFixture("cases.json");
    // The body tests look routes up in this set directly, while Message works without it, from
    // what the two init calls were given.
    server = std::make_unique<ProtoSet>(protos["protos"]["server"]);
    session::Routedic::init(protos["dict"]);
    Protobuf::init(protos["protos"]);
  }
  // The route must be one the server set describes, as the result of find is dereferenced at once.
  std::vector<uint8_t> encode(const std::string& route, const rt::Value& v) {
    std::vector<uint8_t> out;
    Protobuf::encodeMessage(*server->find(route), v, out);
    return out;
  }
  rt::Value decode(const std::string& route, const std::string& hex) {
    auto bytes = unhex(hex);
    return Protobuf::decodeMessage(*server->find(route), bytes.data(), bytes.size());
  }
  // A response carries its id but no route, so Message asks this lookup for the route of the
  // pending request. The stub gives the same route for whatever id; an empty pendingRoute means
  // that no request is pending.
  Message codec(std::string pendingRoute = "") {
    return Message([pendingRoute](uint32_t) -> std::optional<std::string> {
      if (pendingRoute.empty()) return std::nullopt;
      return pendingRoute;
    });
  }

  rt::Value protos, cases;
  std::unique_ptr<ProtoSet> server;
};

TEST_F(CodecsTest, EveryBodyFixtureBothWays) {
  for (const rt::Value& c : cases["bodies"].items()) {
    SCOPED_TRACE(c["name"].toString());
    std::string route = c["route"].asString();
    EXPECT_EQ(hexOf(encode(route, c["value"])), c["hex"].asString());
    // Some values don't come back as they went in, and such a fixture has its own decoded form.
    // Comparing JSON texts checks key order as well as values.
    rt::Value expected = c.has("decoded") ? c["decoded"] : c["value"];
    EXPECT_EQ(rt::JSON::stringify(decode(route, c["hex"].asString())), rt::JSON::stringify(expected));
  }
}

TEST_F(CodecsTest, EveryMessageFixtureBothWays) {
  for (const rt::Value& c : cases["messages"].items()) {
    SCOPED_TRACE(c["name"].toString());
    std::string kind = c["kind"].asString();
    uint32_t id = c["id"].toUint();
    std::string route = c["route"].isString() ? c["route"].asString() : "";
    // The client writes requests and notifies and reads responses and pushes (the test server's codec
    // does every kind both ways).
    if (kind == "request" || kind == "notify") {
      EXPECT_EQ(hexOf(codec().encode(id, route, c["body"])), c["hex"].asString());
      continue;
    }
    rt::ByteArray bytes(unhex(c["hex"].asString()));
    MessageRecord m = codec(route).decode(bytes);
    EXPECT_EQ(m.id, id);
    // The record holds the type as a number: 2 for a response, 3 for a push.
    EXPECT_EQ(m.type, kind == "response" ? 2 : 3);
    // With a null route the record must have none either, and the body isn't compared.
    if (c["route"].isNull()) {
      EXPECT_TRUE(m.route.isNull());
      continue;
    }
    EXPECT_EQ(m.route.toString(), route);
    EXPECT_EQ(rt::JSON::stringify(m.body), rt::JSON::stringify(c["body"]));
  }
}

TEST_F(CodecsTest, EveryPackageFixtureBothWays) {
  Package p;
  for (const rt::Value& c : cases["packages"].items()) {
    SCOPED_TRACE(c["name"].toString());
    rt::ByteArray body(unhex(c["body"].asString()));
    EXPECT_EQ(hexOf(p.encode(c["type"].toInt(), body.length() ? &body : nullptr)), c["hex"].asString());
    rt::ByteArray wire(unhex(c["hex"].asString()));
    session::PackageRecord r = p.decode(wire);
    EXPECT_EQ(r.type, c["type"].toInt());
    ASSERT_TRUE(r.body.has_value()) << "a whole body, even an empty one, is never null";
    EXPECT_EQ(hexOf(*r.body), c["body"].asString());
  }
}

TEST_F(CodecsTest, AnIncompleteBodyStaysInTheStreamAndATooLongOneIsRefusedBeforeItsBody) {
  Package p;
  // One byte of type (4), three of length (5), then a single body byte. The header is consumed and
  // its length reported, while the body byte waits for the other four.
  rt::ByteArray partial(unhex("0400000501"));
  auto r = p.decode(partial);
  EXPECT_EQ(r.length, 5u);
  EXPECT_FALSE(r.body.has_value());
  EXPECT_EQ(partial.bytesAvailable(), 1u);

  p.setMaxLength(4);
  // Here the whole body is present, so the refusal comes from the limit alone: 5 against 4.
  rt::ByteArray big(unhex("040000050102030405"));
  try {
    p.decode(big);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.name(), "RangeError");
  }
  EXPECT_EQ(big.bytesAvailable(), 5u) << "nothing of the body was read";
}

// Unsigned values must fit in 31 bits, so 2147483647 passes and 2147483648 doesn't. Signed ones
// are zigzag coded, which doubles them first: 1073741824 becomes 2147483648, over the limit, while
// -1073741824 becomes 2 * 1073741824 - 1 = 2147483647, the largest that fits.
TEST_F(CodecsTest, ValuesOutsideTheEncodableRangesAreRefused) {
  struct Case {
    const char* route;
    rt::Value value;
  } table[] = {
      {"examples.single", rt::Value::object({{"id", -1}})},
      {"examples.single", rt::Value::object({{"id", 2147483648.0}})},
      {"examples.single", rt::Value::object({{"id", std::nan("")}})},
      {"examples.signed", rt::Value::object({{"n", 1073741824}})},
      {"examples.signed", rt::Value::object({{"n", -1073741825}})},
      {"examples.list", rt::Value::object({{"values", rt::Value::array({1, -5})}})},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(rt::JSON::stringify(c.value));
    EXPECT_THROW(encode(c.route, c.value), rt::Error);
  }
  // Both limits end in the same bytes: the key 08, then 31 set bits in groups of seven, which
  // makes four ff bytes and a final 07.
  EXPECT_EQ(hexOf(encode("examples.single", rt::Value::object({{"id", 2147483647}}))), "08ffffffff07");
  EXPECT_EQ(hexOf(encode("examples.signed", rt::Value::object({{"n", -1073741824}}))), "08ffffffff07");
}

TEST_F(CodecsTest, BadBodiesAreRefused) {
  struct Case {
    const char* route;
    const char* hex;
  } table[] = {
      {"examples.single", "10"},                       // a tag the description lacks
      {"examples.texts", "0a05616263"},                // a length past the end
      {"examples.list", "10ff01"},                     // a count past the end
      {"examples.single", "08ffffffffffffffffffff01"},  // a varint over 10 bytes
      {"examples.float", "0d0000"},                    // a float cut short
      {"examples.nested", "0a05"},                     // a nested length past the end
      {"examples.single", "08"},                       // a key without its value
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.hex);
    EXPECT_THROW(decode(c.route, c.hex), rt::Error);
  }
  // Ten bytes is still a varint: the value is taken modulo 2^32, as a signed number.
  EXPECT_EQ(rt::JSON::stringify(decode("examples.single", "08ffffffffffffffffff01")), R"({"id":-1})");
}

// A nested type that can't be resolved fails when it is used, whether the __messages table is
// empty or absent.
TEST_F(CodecsTest, DescriptionErrorsAndSixtyFourBitTypesRaise) {
  rt::Value table = rt::JSON::parse(R"({
    "noMessages": {"a": {"option": "optional", "type": "Missing", "tag": 1}, "__tags": {"1": "a"}},
    "missing": {"a": {"option": "optional", "type": "Missing", "tag": 1}, "__tags": {"1": "a"}, "__messages": {}},
    "wide": {"a": {"option": "optional", "type": "uInt64", "tag": 1},
             "b": {"option": "repeated", "type": "sInt64", "tag": 2}, "__tags": {"1": "a", "2": "b"}}
  })");
  ProtoSet set(table);
  for (const char* route : {"noMessages", "missing"}) {
    std::vector<uint8_t> out;
    EXPECT_THROW(Protobuf::encodeMessage(*set.find(route), rt::JSON::parse(R"({"a": {}})"), out), rt::Error);
    EXPECT_TRUE(out.empty()) << "nothing written before the error";
    // Tag 1 with a nested length of 0: even an empty nested message needs its description.
    uint8_t wire[] = {0x0a, 0x00};
    EXPECT_THROW(Protobuf::decodeMessage(*set.find(route), wire, 2), rt::Error);
  }
  std::vector<uint8_t> out;
  // 64-bit types raise an error, single or repeated, even for a value as small as 1 that would fit
  // in 32 bits.
  EXPECT_THROW(Protobuf::encodeMessage(*set.find("wide"), rt::JSON::parse(R"({"a": 1})"), out), rt::Error);
  EXPECT_THROW(Protobuf::encodeMessage(*set.find("wide"), rt::JSON::parse(R"({"b": [1]})"), out), rt::Error);
  uint8_t wire[] = {0x08, 0x01};
  EXPECT_THROW(Protobuf::decodeMessage(*set.find("wide"), wire, 2), rt::Error);
}

// Writes a key, the body's length as a varint and the body, which keeps the nested input
// independent of the encoder under test.
std::vector<uint8_t> lengthPrefixed(uint8_t key, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out = {key};
  size_t n = body.size();
  // Seven bits per byte, lowest first, with 0x80 set while more follow: 200 becomes c8 01. The
  // loop runs at least once, so an empty body still gets its length byte 0.
  do {
    out.push_back(static_cast<uint8_t>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
    n >>= 7;
  } while (n);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(CodecsTest, NestingIsCappedBothWays) {
  // A chain of 100 nodes through the self-naming type.
  rt::Value root = rt::Value::object();
  // node shares the object that root holds, so children set through node become part of root's
  // tree; each pass then moves node one level down.
  rt::Value node = root;
  for (int i = 0; i < 100; ++i) {
    rt::Value child = rt::Value::object({{"value", i}});
    node.set("children", rt::Value::array({child}));
    node = child;
  }
  std::vector<uint8_t> out;
  EXPECT_THROW(Protobuf::encodeMessage(*server->find("onTree"), rt::Value::object({{"root", root}}), out),
               rt::Error);
  // The same depth on the wire: children (key 0x12) inside children.
  std::vector<uint8_t> body = {0x08, 0x04};
  // Built from the inside out: each pass wraps what is there as the child of a new node.
  for (int i = 0; i < 100; ++i) body = lengthPrefixed(0x12, body);
  std::vector<uint8_t> wire = lengthPrefixed(0x0a, body);
  EXPECT_THROW(Protobuf::decodeMessage(*server->find("onTree"), wire.data(), wire.size()), rt::Error);
  // Ten levels are fine.
  body = {0x08, 0x04};
  for (int i = 0; i < 10; ++i) body = lengthPrefixed(0x12, body);
  wire = lengthPrefixed(0x0a, body);
  EXPECT_NO_THROW(Protobuf::decodeMessage(*server->find("onTree"), wire.data(), wire.size()));
}

std::string deflated(const std::string& text) {
  rt::ByteArray b = rt::ByteArray::fromString(text);
  b.deflate();
  return hexOf(b);
}

// The rows fail at different stages of decoding. The long id comes with a pending route so that
// the lookup can't be what fails, and its five ff bytes each announce another byte, which takes it
// past five. The short code has one byte where two are needed.
TEST_F(CodecsTest, MessageErrors) {
  struct Case {
    const char* name;
    const char* hex;
    std::string pending;
  } table[] = {
      {"a response for no pending id", "0407089601", ""},
      {"an id over five bytes", "04ffffffffff01", "examples.single"},
      {"a route cut short", "060561", ""},
      {"a code cut short", "0700", ""},
      {"a body that is not deflate", "0608" "6f6e4e6f74696365" "ffff", ""},
      {"deflate that is not JSON", "", ""},
      {"an empty message", "", ""},
  };
  // The same head as in the row with bad deflate data, now followed by data that inflates, so that
  // the failure comes from the JSON step. The string must outlive the loop, as the row keeps just
  // its pointer.
  std::string notJson = "06086f6e4e6f74696365" + deflated("not json");
  table[5].hex = notJson.c_str();
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    rt::ByteArray bytes(unhex(c.hex));
    EXPECT_THROW(codec(c.pending).decode(bytes), rt::Error);
  }
}

TEST_F(CodecsTest, InflatedJsonIsCapped) {
  // A push of 100000 spaces around {} deflates small and inflates past a 1000-byte cap.
  rt::ByteArray text = rt::ByteArray::fromString(std::string(100000, ' ') + "{}");
  text.deflate();
  // A push with a one-byte route, put ahead of the deflated text.
  std::vector<uint8_t> msg = {0x06, 0x01, 'x'};
  msg.insert(msg.end(), text.data(), text.data() + text.length());
  rt::ByteArray wire(msg);
  // The cap applies to the inflated size, 100002 bytes here, not to the size received.
  Message small([](uint32_t) { return std::nullopt; }, 1000);
  EXPECT_THROW(small.decode(wire), rt::Error);
  // Decoding moves the read position, so the second try needs a fresh array.
  rt::ByteArray again(msg);
  EXPECT_EQ(rt::JSON::stringify(codec().decode(again).body), "{}");
}

// The length byte holds at most 255. A length of 256 would wrap to 0, and the receiver would take
// the route for the body.
TEST_F(CodecsTest, RoutesTooLongForTheirLengthByteAreRefused) {
  EXPECT_THROW(codec().encode(0, std::string(256, 'r'), rt::Value::object()), rt::Error);
  EXPECT_NO_THROW(codec().encode(0, std::string(255, 'r'), rt::Value::object()));
}

}  // namespace
