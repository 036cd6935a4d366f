/*
 * Turns messages into bytes and back in two steps: Message builds or reads the body of a data
 * package, and Package puts the type and length around it or takes them off. Message relies on
 * Routedic for route codes, on Protobuf for described routes and on pendingRoute_ for the route of
 * a response, with JSON as the fallback both ways. Routedic works on SessionTables::current(), so
 * a lookup depends on which tables are current at that moment. Decoding also carries a budget of
 * JSON values from call to call.
 */
#include "session/Codecs.h"

#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/Protobuf.h"
#include "session/SessionTables.h"

namespace session {

namespace {
[[noreturn]] void bad(const std::string& text) { throw rt::Error(text, 0, "Error"); }
[[noreturn]] void truncated() { throw rt::Error("the message ends early", 0, "EOFError"); }
}  // namespace

// ---- Protocol ----

rt::ByteArray Protocol::strencode(std::string_view text) { return rt::ByteArray::fromString(text); }

std::string Protocol::strdecode(rt::ByteArray& bytes) { return bytes.readUTFBytes(bytes.bytesAvailable()); }

// ---- Routedic ----

void Routedic::init(const rt::Value& dict) {
  auto& t = SessionTables::current();
  t._names.clear();
  t._ids.clear();
  for (const auto& [name, value] : dict.entries()) {
    double code = value.toNumber();
    // Written as a negation so that NaN fails too, and placed first because the cast to int is
    // only defined for a value in range. A code of 2.5 is skipped, as it differs from 2. If two
    // names share a code, both encode to it, but getName gives the one visited last.
    if (!(code >= 1 && code <= Message::MSG_ROUTE_CODE_MAX) || code != static_cast<int>(code)) continue;
    t._names[name] = static_cast<uint16_t>(code);
    t._ids[static_cast<uint16_t>(code)] = name;
  }
}

uint16_t Routedic::getID(std::string_view name) {
  auto& t = SessionTables::current();
  auto it = t._names.find(std::string(name));
  return it == t._names.end() ? 0 : it->second;
}

std::optional<std::string> Routedic::getName(uint16_t code) {
  auto& t = SessionTables::current();
  auto it = t._ids.find(code);
  if (it == t._ids.end()) return std::nullopt;
  return it->second;
}

// ---- Package ----

rt::ByteArray Package::encode(int type, const rt::ByteArray* body) {
  size_t n = body ? body->length() : 0;
  if (n > kMaxLength) bad("a package body of " + std::to_string(n) + " bytes does not fit its length field");
  std::vector<uint8_t> out;
  out.reserve(4 + n);
  // A 300-byte body of type 4 gets the header 04 00 01 2c.
  out.push_back(static_cast<uint8_t>(type));
  out.push_back(static_cast<uint8_t>(n >> 16));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.push_back(static_cast<uint8_t>(n));
  if (n) out.insert(out.end(), body->data(), body->data() + n);
  return rt::ByteArray(std::move(out));
}

PackageRecord Package::decode(rt::IDataInput& input) {
  PackageRecord r;
  r.type = input.readUnsignedByte();
  uint32_t hi = input.readUnsignedByte();
  // The low half is read as one short, so the input must read in big-endian order to match encode.
  r.length = (hi << 16) | input.readUnsignedShort();
  if (r.length > maxLength_) {
    throw rt::Error("a package of " + std::to_string(r.length) + " bytes is longer than the " +
                        std::to_string(maxLength_) + " accepted",
                    0, "RangeError");
  }
  // A zero length still gives a body, an empty one, so a missing body means that bytes are
  // outstanding. The header is consumed by then: the caller must keep type and length and read the
  // body itself later.
  if (input.bytesAvailable() >= r.length) {
    r.body.emplace();
    if (r.length) input.readBytes(*r.body, 0, r.length);
  } else {
    CToolLog::o()->debug("[Package] no enough length for current type: " + std::to_string(r.type));
  }
  return r;
}

// ---- Message ----

rt::ByteArray Message::encode(uint32_t id, const std::string& route, const rt::Value& msg) {
  std::vector<uint8_t> body;
  if (!Protobuf::encode(route, msg, body)) {
    std::string text = rt::JSON::stringify(msg);
    body.assign(text.begin(), text.end());
  }
  uint16_t code = Routedic::getID(route);
  if (!code && route.size() > 255) bad("a route of " + std::to_string(route.size()) + " bytes is too long");
  std::vector<uint8_t> out;
  out.reserve(1 + MSG_ID_MAX_BYTES + 1 + route.size() + body.size());
  int type = id ? TYPE_REQUEST : TYPE_NOTIFY;
  out.push_back(static_cast<uint8_t>((type << 1) | (code ? 1 : 0)));
  if (id) {
    uint8_t groups[MSG_ID_MAX_BYTES];
    int n = 0;
    // Groups are taken lowest first and written highest first, with the top bit set on all but the
    // last. Id 300 splits into 44 and 2 and is written as 82 2c.
    for (uint32_t v = id; v; v >>= 7) groups[n++] = static_cast<uint8_t>(v & 0x7f);
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(groups[i] | (i ? 0x80 : 0)));
  }
  if (code) {
    out.push_back(static_cast<uint8_t>(code >> 8));
    out.push_back(static_cast<uint8_t>(code));
  } else if (!route.empty()) {
    out.push_back(static_cast<uint8_t>(route.size()));
    out.insert(out.end(), route.begin(), route.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return rt::ByteArray(std::move(out));
}

MessageRecord Message::decode(rt::ByteArray& buffer) {
  const uint8_t* p = buffer.data() + buffer.position();
  const uint8_t* end = buffer.data() + buffer.length();
  if (buffer.position() >= buffer.length()) truncated();
  MessageRecord m;
  uint8_t flag = *p++;
  m.type = (flag >> 1) & MSG_TYPE_MASK;
  bool compressed = (flag & MSG_COMPRESS_ROUTE_MASK) != 0;
  if (m.type == TYPE_REQUEST || m.type == TYPE_RESPONSE) {
    // Five groups carry 35 bits, so the id is gathered in 64 bits and checked afterwards; 82 2c
    // gives 2 * 128 + 44 = 300.
    uint64_t id = 0;
    for (int i = 0;; ++i) {
      if (i == MSG_ID_MAX_BYTES) bad("a request id longer than " + std::to_string(MSG_ID_MAX_BYTES) + " bytes");
      if (p == end) truncated();
      uint8_t b = *p++;
      id = (id << 7) | (b & 0x7f);
      if (b < 0x80) break;
    }
    if (id > 0xffffffffu) bad("a request id out of range");
    m.id = static_cast<uint32_t>(id);
  }
  std::optional<uint16_t> code;
  if (m.type == TYPE_RESPONSE) {
    // The route decides how the body is decoded, and a response does not carry it, so an id that
    // is not pending is an error.
    auto route = pendingRoute_ ? pendingRoute_(m.id) : std::nullopt;
    if (!route) bad("a response for request " + std::to_string(m.id) + ", which is not pending");
    m.route = *route;
  } else if (m.type == TYPE_REQUEST || m.type == TYPE_NOTIFY || m.type == TYPE_PUSH) {
    if (compressed) {
      if (end - p < 2) truncated();
      code = static_cast<uint16_t>((p[0] << 8) | p[1]);
      p += 2;
      m.route = std::to_string(*code);
    } else {
      if (p == end) truncated();
      size_t n = *p++;
      if (static_cast<size_t>(end - p) < n) truncated();
      m.route = std::string(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  } else {
    m.route = "";
  }
  // Pushes and notifies have no id, so their code is looked up here. A request with a nonzero id
  // keeps the code's decimal text, such as "7", as its route.
  if (m.id == 0 && code) {
    auto name = Routedic::getName(*code);
    m.route = name ? rt::Value(*name) : rt::Value(nullptr);
  }
  size_t rest = static_cast<size_t>(end - p);
  if (m.route.isString()) {
    // An undefined result sends the same bytes on to the JSON path. A body decoded here returns
    // before the inflation limit and the value budget below apply.
    m.body = Protobuf::decode(m.route.asString(), p, rest);
    if (!m.body.isUndefined()) {
      buffer.setPosition(buffer.length());
      return m;
    }
  } else if (m.route.isNull()) {
    // No route, no description: the body stays unread (the client drops such a push).
    buffer.setPosition(buffer.length());
    return m;
  }
  rt::ByteArray packed(std::vector<uint8_t>(p, end));
  // Moved before the steps that can throw, so a corrupt body still leaves the buffer consumed.
  buffer.setPosition(buffer.length());
  switch (packed.uncompressWithin(maxInflated_, rt::CompressionAlgorithm::DEFLATE)) {
    case rt::ByteArray::Inflated::Done:
      break;
    case rt::ByteArray::Inflated::Corrupt:
      bad("the body is not a deflate stream");
    case rt::ByteArray::Inflated::TooLarge:
      bad("the body inflates past " + std::to_string(maxInflated_) + " bytes");
  }
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(packed.data()), packed.length());
  // A second of the wall clock, whatever the loop's clock rate (the server sends in wall-clock time).
  const double now = rt::Loop::main().now();
  // The window does not slide: the first JSON body after the old one has run out opens a new one
  // with the full budget, as does a clock that went back. With a bound of 1000, bodies of 600 and
  // 500 values in one window end in PastValueBound; if the 500 fall in the next, both pass.
  if (now - secondStart_ >= rt::Loop::main().fromWall(1000) || now < secondStart_) {
    secondStart_ = now;
    valuesLeft_ = maxValuesPerSecond_;
  }
  bool pastBound = false;
  if (!rt::JSON::tryParseWithin(text, valuesLeft_, m.body, &error, &pastBound)) {
    if (pastBound)
      throw PastValueBound("the server's messages built more than " + std::to_string(maxValuesPerSecond_) +
                               " values within a second",
                           0, "Error");
    bad("the body is not JSON: " + error);
  }
  return m;
}

// Opens a new window at once, so values built under the former bound are not held against the new
// one.
void Message::setMaxValuesPerSecond(size_t n) {
  maxValuesPerSecond_ = n;
  valuesLeft_ = n;
  secondStart_ = rt::Loop::main().now();
}

}  // namespace session
