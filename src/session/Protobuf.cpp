/*
 * Turns script values into compact binary message bodies and back, steered by descriptions
 * compiled from a table. ProtoSet compiles the descriptions into linked ProtoMessage objects, and
 * a field that cannot be used keeps its reason in a problem text instead of stopping the compile.
 * encode walks the record and looks fields up by name, while decode walks the bytes and looks them
 * up by tag. Nested messages recurse through encodeMessage and decodeMessage with a growing depth.
 * The compiled sets belong to the current game slot, so init has to run before a route can be
 * found.
 */
#include "session/Protobuf.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "session/SessionTables.h"

namespace session {

namespace {

// Tags below this are indexed straight into a vector, which therefore stays at 64 entries or fewer
// per message; larger tags go to a hash map, so one huge tag cannot blow up the table.
constexpr uint32_t kDenseTags = 64;
// 536870911: the largest tag that still fits in 32 bits once it is shifted left by 3 to make room
// for the wire type.
constexpr uint32_t kMaxTag = (1u << 29) - 1;

[[noreturn]] void fail(const std::string& text) { throw rt::Error(text, 0, "ProtobufError"); }
[[noreturn]] void truncated() { throw rt::Error("the body ends inside a value", 0, "EOFError"); }

// A name outside this list counts as a message type, so a misspelt simple type shows up later as a
// type without a description.
ProtoField::Kind kindOf(std::string_view type) {
  using K = ProtoField::Kind;
  if (type == "uInt32") return K::UInt32;
  if (type == "sInt32") return K::SInt32;
  if (type == "int32") return K::Int32;
  if (type == "float") return K::Float;
  if (type == "double") return K::Double;
  if (type == "string") return K::String;
  if (type == "uInt64") return K::UInt64;
  if (type == "sInt64") return K::SInt64;
  return K::Message;
}

// Field names are short: compared in line rather than through a library call.
inline bool sameName(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool isSimple(ProtoField::Kind k) { return k != ProtoField::Kind::String && k != ProtoField::Kind::Message; }

// ---- writing ----

inline void putVarint(std::vector<uint8_t>& out, uint32_t n) {
  // Seven bits go out per byte, lowest first, with the high bit set while more follow. For 300 the
  // first byte is 0xAC, n becomes 2, and 0x02 ends the value.
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
}

// The number of bytes putVarint would write: 127 takes 1, 128 takes 2. Must stay in step with it,
// because nested lengths are placed using this count.
inline size_t varintSize(uint32_t n) {
  size_t s = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++s;
  }
  return s;
}

template <class T>
void putLittle(std::vector<uint8_t>& out, T v) {
  uint8_t b[sizeof(T)];
  // Copying through a byte array gives the value's bit pattern without alignment or aliasing
  // trouble; the wire order is little-endian on both kinds of host.
  std::memcpy(b, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

inline double number(const rt::Value& v) { return v.isNumber() ? v.asNumber() : v.toNumber(); }

double integral(const ProtoField& f, const rt::Value& v, double lo, double hi) {
  // The fraction is cut off before the range check, so 2.9 is sent as 2 and -0.5 passes as 0 for
  // an unsigned field.
  double n = std::trunc(number(v));
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused too. The casts in putValue rely on this, since converting an out-of-range double to an
  // integer is undefined.
  if (!(n >= lo && n <= hi)) {
    fail("value " + v.toString() + " of field " + f.name + " (" + f.typeName + ") is out of range");
  }
  return n;
}

// Interleaves the signs so small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3. Widening to
// 64 bits before negating keeps the lowest int32 from overflowing.
inline uint32_t zigzag(int32_t n) {
  return n >= 0 ? static_cast<uint32_t>(n) * 2 : static_cast<uint32_t>(-static_cast<int64_t>(n)) * 2 - 1;
}

void putValue(const ProtoField& f, const rt::Value& v, std::vector<uint8_t>& out, int depth) {
  using K = ProtoField::Kind;
  switch (f.kind) {
    case K::UInt32:
      // The upper limit is 2^31 - 1 because readValue hands the number back as a signed 32-bit
      // integer.
      putVarint(out, static_cast<uint32_t>(integral(f, v, 0, 2147483647.0)));
      return;
    case K::SInt32:
    case K::Int32:
      // With these limits the zigzag result is at most 2^31 - 1 (from -2^30), so it is still
      // non-negative when unzigzag takes it as signed.
      putVarint(out, zigzag(static_cast<int32_t>(integral(f, v, -1073741824.0, 1073741823.0))));
      return;
    case K::Float:
      putLittle(out, static_cast<float>(number(v)));
      return;
    case K::Double:
      putLittle(out, number(v));
      return;
    case K::String: {
      if (v.isString()) {
        const std::string& s = v.asString();
        // The length prefix counts the bytes of the std::string, not its characters.
        putVarint(out, static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
      } else {
        std::string s = v.toString();
        putVarint(out, static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
      }
      return;
    }
    case K::UInt64:
    case K::SInt64:
      fail("field " + f.name + ": " + f.typeName + " values cannot be encoded");
    case K::Message: {
      // The body goes where it will stay; its length is put in front of it afterwards.
      size_t start = out.size();
      // nested is non-null here: encodeMessage refuses a field with a problem first, and a message
      // field without a description has one.
      Protobuf::encodeMessage(*f.nested, v, out, depth + 1);
      uint32_t len = static_cast<uint32_t>(out.size() - start);
      size_t lenSize = varintSize(len);
      // Opens a gap of exactly the prefix's size and shifts the body up. For a 300-byte body the
      // gap is 2 bytes, and the loop below fills it with 0xAC 0x02.
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), lenSize, 0);
      for (size_t i = 0; i < lenSize; ++i) {
        out[start + i] = static_cast<uint8_t>((len & 0x7f) | (i + 1 < lenSize ? 0x80 : 0));
        len >>= 7;
      }
      return;
    }
  }
}

// ---- reading ----

struct Reader {
  // The unread bytes run from p up to end; the read methods check what is left before moving p, so
  // p does not pass end.
  const uint8_t* p;
  const uint8_t* end;

  size_t left() const { return static_cast<size_t>(end - p); }
  uint32_t varint() {
    uint32_t v = 0;
    for (int i = 0; i < 10; ++i) {
      if (p == end) truncated();
      uint8_t b = *p++;
      // Bytes six to ten are consumed but add nothing, and the fifth gives just its low 4 bits. A
      // longer 64-bit varint is thus read to its end and cut to its low 32 bits.
      if (i < 5) v |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
      if (b < 0x80) return v;
    }
    fail("a varint longer than 10 bytes");
  }
  template <class T>
  T little() {
    if (left() < sizeof(T)) truncated();
    uint8_t b[sizeof(T)];
    std::memcpy(b, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    p += sizeof(T);
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
  }
  // Checks the length against what is left, so a caller may take that many bytes from p without a
  // further test.
  size_t length() {
    uint32_t n = varint();
    if (n > left()) fail("a length of " + std::to_string(n) + " past the end of the body");
    return n;
  }
};

// Undoes zigzag for the numbers the encoder lets through: 3 gives -(3 + 1) / 2 = -2 and 4 gives 2.
// The 64-bit copy keeps v + 1 from overflowing.
inline int32_t unzigzag(int32_t v) {
  // Even: v / 2; odd: -(v + 1) / 2 (v taken as a signed 32-bit integer).
  int64_t w = v;
  return static_cast<int32_t>((w & 1) == 0 ? w / 2 : -(w + 1) / 2);
}

rt::Value readValue(const ProtoField& f, Reader& r, int depth) {
  using K = ProtoField::Kind;
  switch (f.kind) {
    case K::UInt32:
      return rt::Value(static_cast<int32_t>(r.varint()));
    case K::SInt32:
    case K::Int32:
      return rt::Value(unzigzag(static_cast<int32_t>(r.varint())));
    case K::Float:
      return rt::Value(static_cast<double>(r.little<float>()));
    case K::Double:
      return rt::Value(r.little<double>());
    case K::String: {
      size_t n = r.length();
      std::string s(reinterpret_cast<const char*>(r.p), n);
      r.p += n;
      return rt::Value(std::move(s));
    }
    case K::UInt64:
    case K::SInt64:
      fail("field " + f.name + ": " + f.typeName + " values cannot be decoded");
    case K::Message: {
      size_t n = r.length();
      if (n == 0) return rt::Value(false);
      // The nested call gets exactly n bytes and its own end, so a broken inner value cannot read
      // on into the outer message. The outer position moves past the body afterwards.
      rt::Value v = Protobuf::decodeMessage(*f.nested, r.p, n, depth + 1);
      r.p += n;
      return v;
    }
  }
  return {};
}

// The fewest bytes one element can take; a varint needs at least one. decodeMessage uses it to
// refuse an impossible element count before reserving memory.
size_t minSize(ProtoField::Kind k) {
  return k == ProtoField::Kind::Float ? 4 : k == ProtoField::Kind::Double ? 8 : 1;
}

}  // namespace

// ---- descriptions ----

const ProtoField* ProtoMessage::field(std::string_view name) const {
  // A few fields are found faster by comparing names than by hashing.
  if (fields.size() <= 12) {
    for (const ProtoField& f : fields)
      if (sameName(f.name, name)) return &f;
    return nullptr;
  }
  auto it = byName.find(std::string(name));
  return it == byName.end() ? nullptr : &fields[it->second];
}

const ProtoField* ProtoMessage::tagged(uint32_t tag) const {
  uint32_t i = 0;
  // A small tag beyond the end of the dense table falls through to the hash map, which holds just
  // tags of 64 and up, and so ends as unknown.
  if (tag < byTagDense.size()) {
    i = byTagDense[tag];
  } else {
    auto it = byTagSparse.find(tag);
    if (it != byTagSparse.end()) i = it->second;
  }
  return i ? &fields[i - 1] : nullptr;
}

// 0 is a varint, 1 eight bytes, 2 length-delimited, 5 four bytes. The transparent comparator lets
// wireType search by string_view without building a string.
const std::map<std::string, int, std::less<>> Protobuf::TYPES = {
    {"uInt32", 0}, {"sInt32", 0}, {"int32", 0}, {"double", 1}, {"string", 2}, {"message", 2}, {"float", 5}};

int Protobuf::wireType(std::string_view type) {
  auto it = TYPES.find(type);
  return it == TYPES.end() ? 2 : it->second;  // every message type is length-delimited
}

// Compiles breadth-first: the routes are queued first, then messages are taken from the queue and
// queue the nested types they name. The fields of a message are finished before its tag table,
// which refers to them by index.
ProtoSet::ProtoSet(const rt::Value& table) {
  if (!table.isObject()) return;
  // Each description is compiled once (by identity), so a type that names itself through the
  // top-level table ends in a cycle of compiled messages, not in endless compiling. A work list keeps
  // the compiling flat however long the chain of types.
  std::unordered_map<const void*, ProtoMessage*> made;
  std::deque<std::pair<rt::Value, ProtoMessage*>> work;
  auto obtain = [&](const rt::Value& d) -> ProtoMessage* {
    auto it = made.find(d.identity());
    if (it != made.end()) return it->second;
    // Messages are held by pointer so their addresses stay fixed while owned_ grows; routes_ and
    // the nested links point straight at them.
    owned_.push_back(std::make_unique<ProtoMessage>());
    ProtoMessage* m = owned_.back().get();
    // Entered before the description is compiled, so that a type reached again from its own fields
    // finds this pointer. The pointer is handed out while the message is still empty and is filled
    // in later from the work list.
    made[d.identity()] = m;
    work.emplace_back(d, m);
    return m;
  };
  for (const auto& [route, d] : table.entries()) {
    if (d.isObject()) routes_[route] = obtain(d);
  }
  while (!work.empty()) {
    auto [d, m] = std::move(work.front());
    work.pop_front();
    rt::Value messages = d["__messages"];
    for (const auto& [name, spec] : d.entries()) {
      if (name == "__tags" || name == "__messages" || !spec.isObject()) continue;
      ProtoField f;
      f.name = name;
      rt::Value type = spec["type"];
      f.typeName = type.isString() ? type.asString() : "";
      f.kind = kindOf(f.typeName);
      rt::Value option = spec["option"];
      std::string opt = option.isString() ? option.asString() : "";
      // "required" and "optional" are treated alike. A field with some other option is skipped by
      // the encoder, while the decoder reads it as a single value.
      f.option = opt == "required" || opt == "optional" ? ProtoField::Option::Single
                 : opt == "repeated"                    ? ProtoField::Option::Repeated
                                                        : ProtoField::Option::Other;
      double tag = spec["tag"].toNumber();
      // NaN, fractions, zero and tags past the limit fail here. The reason is stored, not thrown,
      // so the rest of the table stays usable and the error comes up when a body needs the field.
      if (!(tag >= 1 && tag <= kMaxTag && tag == std::trunc(tag))) {
        f.problem = "field " + name + " has no usable tag";
      } else {
        // A string field with tag 1 gets the key (1 << 3) | 2 = 10.
        f.key = (static_cast<uint32_t>(tag) << 3) | static_cast<uint32_t>(Protobuf::wireType(f.typeName));
      }
      if (f.kind == ProtoField::Kind::Message) {
        rt::Value nested;
        // The top-level table is tried only when the description has a __messages object, even an
        // empty one. A problem found here replaces one about the tag.
        if (!messages.isObject()) {
          f.problem = "field " + name + " of type " + f.typeName + ": the description has no __messages";
        } else if (messages[f.typeName].isObject()) {
          nested = messages[f.typeName];
        } else if (table["message " + f.typeName].isObject()) {
          nested = table["message " + f.typeName];
        } else {
          f.problem = "no description of the type " + f.typeName + " (field " + name + ")";
        }
        if (nested.isObject()) f.nested = obtain(nested);
      }
      // The index is taken before the push, so it is the position the field is about to get.
      m->byName.emplace(name, static_cast<uint32_t>(m->fields.size()));
      m->fields.push_back(std::move(f));
    }
    rt::Value tags = d["__tags"];
    for (const auto& [text, fieldName] : tags.entries()) {
      // Nine digits are enough for the largest tag and keep the number inside 32 bits. A malformed
      // entry, or one naming an unknown field, is passed over, so its tag is unknown to the
      // decoder.
      if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) continue;
      uint32_t tag = static_cast<uint32_t>(std::stoul(text));
      auto it = fieldName.isString() ? m->byName.find(fieldName.asString()) : m->byName.end();
      if (it == m->byName.end()) continue;
      if (tag < kDenseTags) {
        // The table grows as far as the tag needs, with zeros in the gaps: tag 5 makes it six
        // entries long.
        if (m->byTagDense.size() <= tag) m->byTagDense.resize(tag + 1, 0);
        m->byTagDense[tag] = it->second + 1;
      } else {
        m->byTagSparse[tag] = it->second + 1;
      }
    }
  }
}

const ProtoMessage* ProtoSet::find(std::string_view route) const {
  auto it = routes_.find(std::string(route));
  return it == routes_.end() ? nullptr : it->second;
}

// ---- the codec ----

void Protobuf::encodeMessage(const ProtoMessage& desc, const rt::Value& record, std::vector<uint8_t>& out,
                             int depth) {
  // Depth starts at 0, so level 64 is still accepted and 65 fails. The limit also stops a
  // description cycle from recursing without end.
  if (depth > kMaxNesting) fail("records nested deeper than " + std::to_string(kMaxNesting));
  // Records usually list their members in the description's order: the field after the last one found
  // is tried first.
  size_t next = 0;
  for (const auto& [name, value] : record.entries()) {
    const ProtoField* f = next < desc.fields.size() && sameName(desc.fields[next].name, name)
                              ? &desc.fields[next]
                              : desc.field(name);
    // Taken from the field actually found, so after a member out of order the guess picks up again
    // from that place.
    if (f) next = static_cast<size_t>(f - desc.fields.data()) + 1;
    // Members the description does not know are left out without an error.
    if (!f || f->option == ProtoField::Option::Other) continue;
    if (f->option == ProtoField::Option::Repeated && (!value.isArray() || value.empty())) continue;
    // Tested after the skips, so an unusable field matters just when the record really carries
    // something to send for it.
    if (!f->problem.empty()) fail(f->problem);
    if (f->option == ProtoField::Option::Single) {
      putVarint(out, f->key);
      putValue(*f, value, out, depth);
    } else if (isSimple(f->kind)) {
      // The values [1, 2] of a uInt32 field with tag 3 are written as 24, 2, 1, 2: the key, the
      // count, then the elements.
      putVarint(out, f->key);
      putVarint(out, static_cast<uint32_t>(value.size()));
      for (const rt::Value& item : value.items()) putValue(*f, item, out, depth);
    } else {
      for (const rt::Value& item : value.items()) {
        // Strings and nested messages repeat the key before each element, and no count is written;
        // the decoder collects them by seeing the tag again.
        putVarint(out, f->key);
        putValue(*f, item, out, depth);
      }
    }
  }
}

// Reads key after key, gathers one Member per field in order of first appearance, then moves the
// values into a record. Running out of bytes between two values is the normal end, inside a value
// an error.
rt::Value Protobuf::decodeMessage(const ProtoMessage& desc, const uint8_t* data, size_t size, int depth) {
  if (depth > kMaxNesting) fail("bodies nested deeper than " + std::to_string(kMaxNesting));
  // Members in the order they first appear; the record is made at the end, with its key layout shared
  // with the previous record of the same description when the order is the same.
  struct Member {
    uint32_t field = 0;
    rt::Value value;
    bool repeated = false;
    rt::ValueList items;  // a repeated member's elements, made into its array at the end
  };
  // Scratch lists kept per nesting level and reused: no allocation once they have grown. One member
  // per field at most, so a list never grows while a member is held.
  thread_local std::vector<std::unique_ptr<std::vector<Member>>> scratch;
  while (scratch.size() <= static_cast<size_t>(depth)) scratch.push_back(std::make_unique<std::vector<Member>>());
  // The reference stays valid while deeper calls append their levels to scratch, because each
  // level's list is allocated on its own.
  std::vector<Member>& list = *scratch[static_cast<size_t>(depth)];
  // A decode that threw leaves its members behind; they are dropped here before the list is used
  // again.
  list.clear();
  list.reserve(desc.fields.size());
  size_t count = 0;
  Member* room = list.data();
  auto slot = [&](uint32_t field) -> Member* {
    for (size_t i = 0; i < count; ++i)
      if (room[i].field == field) return &room[i];
    return nullptr;
  };
  auto add = [&](uint32_t field) -> Member* {
    Member& made = list.emplace_back();
    made.field = field;
    room = list.data();
    ++count;
    return &made;
  };
  Reader r{data, data + size};
  while (r.p < r.end) {
    // The wire type bits are discarded: the description alone decides how the value is read. That
    // is also why an unknown tag has to fail.
    uint32_t tag = r.varint() >> 3;
    const ProtoField* f = desc.tagged(tag);
    if (!f) fail("unknown tag " + std::to_string(tag));
    if (!f->problem.empty()) fail(f->problem);
    uint32_t index = static_cast<uint32_t>(f - desc.fields.data());
    Member* m = slot(index);
    if (!m) {
      m = add(index);
      m->repeated = f->option == ProtoField::Option::Repeated;
    }
    if (!m->repeated) {
      // When a single field occurs twice the later value wins, but the member keeps its first
      // position.
      m->value = readValue(*f, r, depth);
      continue;
    }
    if (isSimple(f->kind)) {
      uint32_t n = r.varint();
      // Dividing what is left avoids an overflow in count times size. With 20 bytes left at most 2
      // doubles are accepted, and this runs before the reserve, so a false count cannot demand a
      // large allocation.
      if (n > r.left() / minSize(f->kind)) fail("a count of " + std::to_string(n) + " past the end of the body");
      m->items.reserve(m->items.size() + n);
      for (uint32_t i = 0; i < n; ++i) m->items.push_back(readValue(*f, r, depth));
    } else {
      const uint8_t* before = r.p;
      // m stays valid across this call, because a nested message collects its members in the list
      // of the next depth.
      m->items.push_back(readValue(*f, r, depth));
      if (m->items.size() == 1) {
        // Room for as many more elements of this size as the rest of the body could hold.
        size_t each = static_cast<size_t>(r.p - before) + 1;
        // If the first element took 9 bytes and 100 are left, each is 10 with its one-byte key and
        // room is made for 11. The cap limits what a tiny first element can reserve.
        m->items.reserve(1 + std::min<size_t>(r.left() / each, 4096));
      }
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (room[i].repeated) room[i].value = rt::Value::array(std::move(room[i].items));
  }
  // The shape is tested as well because a fresh description has an empty order, which would match
  // an empty body while no shape exists yet. desc is const, yet decoding updates this cache
  // through its mutable members.
  bool same = count == desc.lastOrder.size() && desc.lastShape;
  for (size_t i = 0; same && i < count; ++i) same = room[i].field == desc.lastOrder[i];
  if (!same) {
    std::vector<std::string> keys;
    keys.reserve(count);
    desc.lastOrder.clear();
    for (size_t i = 0; i < count; ++i) {
      keys.push_back(desc.fields[room[i].field].name);
      desc.lastOrder.push_back(room[i].field);
    }
    desc.lastShape = std::make_shared<rt::ObjectShape>(std::move(keys));
  }
  auto made = rt::ObjectData::withRoom(count);
  if (count) made->shape = desc.lastShape;
  // Values are moved in the same order as the keys of the shape; the two are matched by position.
  for (size_t i = 0; i < count; ++i) made->values.emplace_back(std::move(room[i].value));
  list.clear();
  return rt::ValueAccess::make(std::move(made));
}

// ---- the current game's tables ----

SessionTables& SessionTables::current() {
  // Looked up anew on each call, so the tables used are those of the slot that is current at that
  // moment.
  return GameSlot::current().single<SessionTables>([] { return std::make_shared<SessionTables>(); });
}

// Both sets are replaced by newly compiled ones, so a ProtoMessage pointer taken from an earlier
// set must not be kept across this call.
void Protobuf::init(const rt::Value& protos) {
  auto& t = SessionTables::current();
  t._clients = std::make_shared<ProtoSet>(protos["client"]);
  t._servers = std::make_shared<ProtoSet>(protos["server"]);
}

const ProtoSet& Protobuf::_clients() { return *SessionTables::current()._clients; }
const ProtoSet& Protobuf::_servers() { return *SessionTables::current()._servers; }

bool Protobuf::encode(std::string_view route, const rt::Value& msg, std::vector<uint8_t>& out) {
  const ProtoMessage* d = _clients().find(route);
  if (!d) return false;
  // Appends to out without clearing it, and when a value is refused part way, out keeps the bytes
  // written so far.
  encodeMessage(*d, msg, out);
  return true;
}

rt::Value Protobuf::decode(std::string_view route, const uint8_t* data, size_t size) {
  const ProtoMessage* d = _servers().find(route);
  if (!d) return {};
  return decodeMessage(*d, data, size);
}

}  // namespace session
