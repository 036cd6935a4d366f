/*
 * Implements a byte buffer with typed reads and writes at a moving position, zlib or raw deflate
 * of the whole content, and AMF3 values in binary form. Writes end in writeRaw, which gets its
 * room from grow, and reads check the remaining length through need first. writeObject and
 * readObject each set up a short-lived AmfWriter or AmfReader that works through these same
 * methods and keeps reference tables for one top-level value. Both sides must number texts,
 * objects and traits in the same order, or references would name the wrong entry. Compression
 * builds its result in a separate vector and moves it in only on success.
 */
#include "rt/ByteArray.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/Error.h"

namespace rt {

namespace {

[[noreturn]] void eof() { throw Error("Error #2030: End of file was encountered.", 2030, "EOFError"); }
// Being noreturn lets value() in the reader end its default case without returning anything.
[[noreturn]] void badAmf(const std::string& what) {
  throw Error("Error #2006: Malformed AMF3 data: " + what, 2006, "RangeError");
}

// ---- AMF3 -------------------------------------------------------------------------------------------

enum Marker : uint8_t {
  kUndefined = 0x00,
  kNull = 0x01,
  kFalse = 0x02,
  kTrue = 0x03,
  kInteger = 0x04,
  kDouble = 0x05,
  kString = 0x06,
  kXmlDoc = 0x07,
  kDate = 0x08,
  kArray = 0x09,
  kObject = 0x0A,
  kXml = 0x0B,
  kByteArray = 0x0C,
};

// The range of a signed 29-bit number, -268435456 to 268435455; number() sends whole numbers
// outside it as doubles.
constexpr int32_t kIntMin = -(1 << 28);
constexpr int32_t kIntMax = (1 << 28) - 1;
constexpr int kMaxDepth = Value::kMaxDepth;

// Writes one value with all it holds. The tables start empty for each writer, so references never
// reach back into a value written by an earlier writeObject call.
class AmfWriter {
 public:
  explicit AmfWriter(ByteArray& out) : out_(out) {}

  // depth: the arrays and objects around v.
  void value(const Value& v, int depth) {
    switch (v.type()) {
      case Type::Undefined:
      case Type::Function:
        out_.writeByte(kUndefined);
        break;
      case Type::Null:
      case Type::Handle:
        out_.writeByte(kNull);
        break;
      case Type::Boolean:
        out_.writeByte(v.asBool() ? kTrue : kFalse);
        break;
      case Type::Number:
        number(v.asNumber());
        break;
      case Type::String:
        out_.writeByte(kString);
        string(v.asString());
        break;
      case Type::Array:
        array(v, depth);
        break;
      case Type::Object:
        object(v, depth);
        break;
    }
  }

 private:
  // Variable-length number of 29 bits, high bits first: the top bit of each of the first three
  // bytes says that another follows, and a fourth byte carries 8 full bits. 300 becomes 82 2C (300
  // >> 7 = 2, 300 & 0x7F = 0x2C).
  void u29(uint32_t n) {
    // Cuts the sign extension of negative integers: -1 becomes 0x1FFFFFFF, written as FF FF FF FF,
    // and the reader restores the sign from bit 28.
    n &= 0x1FFFFFFF;
    if (n < 0x80) {
      out_.writeByte(static_cast<int>(n));
    } else if (n < 0x4000) {
      out_.writeByte(static_cast<int>((n >> 7) | 0x80));
      out_.writeByte(static_cast<int>(n & 0x7F));
    } else if (n < 0x200000) {
      out_.writeByte(static_cast<int>((n >> 14) | 0x80));
      out_.writeByte(static_cast<int>(((n >> 7) & 0x7F) | 0x80));
      out_.writeByte(static_cast<int>(n & 0x7F));
    } else {
      out_.writeByte(static_cast<int>((n >> 22) | 0x80));
      out_.writeByte(static_cast<int>(((n >> 15) & 0x7F) | 0x80));
      out_.writeByte(static_cast<int>(((n >> 8) & 0x7F) | 0x80));
      out_.writeByte(static_cast<int>(n & 0xFF));
    }
  }

  void number(double d) {
    // NaN, infinities and fractions need the double form, and so does negative zero, whose sign an
    // integer would lose.
    bool integral = std::isfinite(d) && d == std::trunc(d) && d >= kIntMin && d <= kIntMax &&
                    !(d == 0 && std::signbit(d));
    if (integral) {
      out_.writeByte(kInteger);
      u29(static_cast<uint32_t>(static_cast<int32_t>(d)));
    } else {
      out_.writeByte(kDouble);
      out_.writeDouble(d);
    }
  }

  // A text without its marker: a reference when it was written before; the empty text is never one.
  void string(const std::string& s) {
    if (s.empty()) {
      u29(1);
      return;
    }
    auto it = strings_.find(s);
    if (it != strings_.end()) {
      // The lowest bit tells the two forms apart: 0 for a table index, 1 for a length with the
      // bytes after it. Index 3 is written as 6, a new 3-byte text as 7.
      u29(it->second << 1);
      return;
    }
    // The length shares 29 bits with the flag bit, so 2^28 - 1 is the most that fits; u29 would
    // silently cut a longer one.
    if (s.size() > static_cast<size_t>(kIntMax))
      throw Error("Error #2006: Text too long to serialise", 2006, "RangeError");
    strings_.emplace(s, static_cast<uint32_t>(strings_.size()));
    u29(static_cast<uint32_t>(s.size() << 1) | 1);
    out_.writeUTFBytes(s);
  }

  // Answers true when v was written before (and writes the reference).
  bool reference(const Value& v) {
    // The number is the table size before insertion, so entries count from 0 in the order they are
    // first met. An array or object is entered before its members are written, which is why a
    // cycle ends in a reference instead of endless recursion.
    auto [it, added] = objects_.emplace(v.identity(), static_cast<uint32_t>(objects_.size()));
    if (added) return false;
    u29(it->second << 1);
    return true;
  }

  void tooDeep(int depth) {
    // Depth counts from 0, so the deepest container allowed stands at kMaxDepth - 1. The test
    // comes after reference(), since a reference adds no further recursion here.
    if (depth >= kMaxDepth)
      throw Error("Error #2006: Object nested too deeply to serialise", 2006, "RangeError");
  }

  void array(const Value& v, int depth) {
    out_.writeByte(kArray);
    if (reference(v)) return;
    tooDeep(depth);
    const auto& items = v.items();
    u29(static_cast<uint32_t>(items.size() << 1) | 1);
    u29(1);  // no associative part
    for (const auto& item : items) value(item, depth + 1);
  }

  void object(const Value& v, int depth) {
    out_.writeByte(kObject);
    if (reference(v)) return;
    tooDeep(depth);
    // The first object describes the anonymous class and later ones refer to that description:
    // index 0 gives the header 1, with bit 0 for an inline object and bit 1 clear for a traits
    // reference.
    if (anonymousTraits_ < 0) {
      anonymousTraits_ = traitsCount_++;
      u29(0x0B);   // inline object, inline traits, dynamic, no sealed members
      string("");  // anonymous class
    } else {
      u29(static_cast<uint32_t>(anonymousTraits_ << 2) | 1);
    }
    for (const auto& [key, item] : v.entries()) {
      if (key.empty()) continue;  // the empty name ends the list
      string(key);
      value(item, depth + 1);
    }
    // The empty name closes the list of members, also for an object without any.
    string("");
  }

  ByteArray& out_;
  std::unordered_map<std::string, uint32_t> strings_;
  // Keyed by identity, not content: two separate arrays with equal items are both written in full.
  std::unordered_map<const void*, uint32_t> objects_;
  int anonymousTraits_ = -1;
  int traitsCount_ = 0;
};

// Reads one value with all it holds, rebuilding the writer's tables as it goes. Texts, objects and
// traits each have their own numbering.
class AmfReader {
 public:
  explicit AmfReader(ByteArray& in) : in_(in) {}

  // depth: the arrays and objects around the value. Nesting is bounded on every path through the
  // result, references included: each array and object read keeps its height (the most arrays and
  // objects on a path down from it), and one whose depth plus height passes the bound is refused. Else
  // references to finished values could chain into a value deep enough to exhaust the stack of
  // whatever walks it (or drops it) later.
  Value value(int depth) {
    // Plain values leave this 0; arrays, objects and references set it again before they return,
    // so member() can read the height of what it just got.
    height_ = 0;
    uint8_t marker = in_.readUnsignedByte();
    switch (marker) {
      case kUndefined:
        return Value();
      case kNull:
        return Value(nullptr);
      case kFalse:
        return Value(false);
      case kTrue:
        return Value(true);
      case kInteger: {
        uint32_t n = u29();
        // Bit 28 is the sign: 0x1FFFFFFF gets its top three bits set and becomes 0xFFFFFFFF, which
        // is -1.
        int32_t i = (n & 0x10000000) ? static_cast<int32_t>(n | 0xE0000000u) : static_cast<int32_t>(n);
        return Value(i);
      }
      case kDouble:
        return Value(in_.readDouble());
      case kString:
        return Value(string());
      case kDate:
        return date();
      case kArray:
        return array(depth);
      case kObject:
        return object(depth);
      case kXmlDoc:
      case kXml:
        return xml();
      default:
        badAmf("unsupported type marker " + std::to_string(marker));
    }
  }

 private:
  uint32_t u29() {
    uint32_t n = 0;
    for (int i = 0; i < 3; ++i) {
      uint8_t b = in_.readUnsignedByte();
      n = (n << 7) | (b & 0x7F);
      if (!(b & 0x80)) return n;
    }
    // After three bytes with the top bit set, the fourth has no continuation flag and adds all 8
    // of its bits (7 + 7 + 7 + 8 = 29).
    return (n << 8) | in_.readUnsignedByte();
  }

  // A length that cannot exceed what is left to read (each entry takes at least one byte).
  size_t count(uint32_t n) {
    if (n > in_.bytesAvailable()) eof();
    return n;
  }

  std::string string() {
    uint32_t ref = u29();
    if (!(ref & 1)) {
      uint32_t i = ref >> 1;
      if (i >= strings_.size()) badAmf("text reference out of range");
      return strings_[i];
    }
    size_t n = ref >> 1;
    if (n > in_.bytesAvailable()) eof();
    std::string s = in_.readUTFBytes(n);
    // Empty texts take no index, just as in the writer; registering one would shift all later text
    // references.
    if (!s.empty()) strings_.push_back(s);
    return s;
  }

  const Value& objectRef(uint32_t ref, int depth = 0) {
    uint32_t i = ref >> 1;
    if (i >= objects_.size()) badAmf("object reference out of range");
    // A reference to an array or object still being read would make a value that holds itself, which
    // reference-counted values never free: such data is refused.
    if (open_[i]) badAmf("a value that holds itself (reference " + std::to_string(i) + ")");
    height_ = heights_[i];
    // A container at depth d with height h reaches level d + h - 1, which must stay below
    // kMaxDepth. An entry of height 3 referred to at depth kMaxDepth - 2 is therefore refused,
    // though it was fine where it was first read.
    if (depth + height_ > kMaxDepth) badAmf("nested too deeply");
    return objects_[i];
  }

  // Registers an array or object about to be read; answers its index.
  size_t opened(const Value& v, int depth) {
    if (depth >= kMaxDepth) badAmf("nested too deeply");
    objects_.push_back(v);
    heights_.push_back(0);
    open_.push_back(true);
    return objects_.size() - 1;
  }

  // Reads a member of a container at depth and keeps the container's height up to date.
  Value member(int depth, int& height) {
    Value v = value(depth + 1);
    height = std::max(height, height_ + 1);
    return v;
  }

  // Ends what opened() began: from here on the entry may be referred to, and height_ tells the
  // enclosing member() how tall this container is.
  void closed(size_t i, int height) {
    heights_[i] = height;
    open_[i] = false;
    height_ = height;
  }

  Value date() {
    uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref);
    Value v(in_.readDouble());  // milliseconds since 1970 UTC
    // A date reads as a plain number but still takes an object index, otherwise later references
    // would be off by one. It holds nothing, so its height is 0 and it is never open.
    objects_.push_back(v);
    heights_.push_back(0);
    open_.push_back(false);
    return v;
  }

  Value xml() {
    uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref);
    size_t n = ref >> 1;
    if (n > in_.bytesAvailable()) eof();
    // Both XML kinds read as their source text. The text goes into the object table, not the text
    // table, as the format numbers it among the objects.
    Value v(in_.readUTFBytes(n));
    objects_.push_back(v);
    heights_.push_back(0);
    open_.push_back(false);
    return v;
  }

  Value array(int depth) {
    uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref, depth);
    // The count of dense items comes first, but named entries precede the items themselves; an
    // empty name ends them. A plain array thus has an empty name right after its count.
    size_t dense = count(ref >> 1);
    std::string key = string();
    int height = 1;
    if (!key.empty()) {
      // An array with named entries reads as an object holding both kinds of entries.
      Value obj = Value::object();
      size_t self = opened(obj, depth);
      while (!key.empty()) {
        obj.set(key, member(depth, height));
        key = string();
      }
      // Dense items follow under their index as name: a named entry "a" = 1 and one dense item 5
      // give an object with "a" = 1 and "0" = 5.
      for (size_t i = 0; i < dense; ++i) obj.set(std::to_string(i), member(depth, height));
      closed(self, height);
      return obj;
    }
    Value arr = Value::array();
    size_t self = opened(arr, depth);
    for (size_t i = 0; i < dense; ++i) arr.push(member(depth, height));
    closed(self, height);
    return arr;
  }

  // What an object's header says about its class: the names of the sealed members, whose values
  // come without names, and whether named members follow them.
  struct Traits {
    std::string className;
    bool dynamic = false;
    bool externalizable = false;
    std::vector<std::string> sealed;
  };

  Value object(int depth) {
    uint32_t ref = u29();
    if (!(ref & 1)) return objectRef(ref, depth);
    const Traits* traits;
    // Header bits from the lowest: inline object, inline traits, externalizable, dynamic, then the
    // count of sealed names. The writer's 0x0B (binary 1011) means inline, inline, not
    // externalizable, dynamic, no sealed names.
    if (!(ref & 2)) {
      uint32_t i = ref >> 2;
      if (i >= traits_.size()) badAmf("traits reference out of range");
      traits = &traits_[i];
    } else {
      Traits t;
      t.externalizable = ref & 4;
      t.dynamic = ref & 8;
      size_t sealedCount = count(ref >> 4);
      // Has to be read to reach the sealed names and to keep the text table in step, but it only
      // serves the error message below; objects of named classes come back as plain ones.
      t.className = string();
      for (size_t i = 0; i < sealedCount; ++i) t.sealed.push_back(string());
      traits_.push_back(std::move(t));
      traits = &traits_.back();
    }
    if (traits->externalizable) badAmf("externalizable class \"" + traits->className + "\"");
    // The traits table may grow while members are read: copy what is needed.
    std::vector<std::string> sealed = traits->sealed;
    bool dynamic = traits->dynamic;
    Value obj = Value::object();
    size_t self = opened(obj, depth);
    int height = 1;
    // Sealed values come first, in the order the traits list their names; dynamic members then
    // bring their own names up to an empty one.
    for (const auto& name : sealed) obj.set(name, member(depth, height));
    if (dynamic) {
      for (std::string key = string(); !key.empty(); key = string()) obj.set(key, member(depth, height));
    }
    closed(self, height);
    return obj;
  }

  ByteArray& in_;
  std::vector<std::string> strings_;
  std::vector<Value> objects_;
  std::vector<int> heights_;  // per entry of objects_
  std::vector<bool> open_;    // per entry of objects_: still being read
  int height_ = 0;            // height of the value read last
  std::vector<Traits> traits_;
};

}  // namespace

// ---- ByteArray ----------------------------------------------------------------------------------------

ByteArray ByteArray::fromString(std::string_view bytes) {
  return ByteArray(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ByteArray::setLength(size_t n) {
  data_.resize(n, 0);
  if (pos_ > n) pos_ = n;
}

// Asks for the memory back too and keeps the byte order setting.
void ByteArray::clear() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

// Compares with what is left instead of adding n to the position, so a huge n cannot wrap around.
// Reads call it before moving the position.
void ByteArray::need(size_t n) const {
  if (n > bytesAvailable()) eof();
}

// Makes room for n bytes at the position, moves past them and answers where they start. Inside the
// buffer it overwrites; a position beyond the end leaves a gap of zeros: length 2, position 5 and
// one byte give length 6. The pointer holds only until the buffer next changes size.
uint8_t* ByteArray::grow(size_t n) {
  if (pos_ + n > data_.size()) data_.resize(pos_ + n, 0);
  uint8_t* p = data_.data() + pos_;
  pos_ += n;
  return p;
}

void ByteArray::writeRaw(const void* p, size_t n) {
  // Writing nothing must not reach grow, which would extend the buffer up to a position beyond its
  // end.
  if (n == 0) return;
  std::memcpy(grow(n), p, n);
}

namespace {
// Reverses the bytes unless the wanted order is the host's own. Since the same swap works both
// ways, reads and writes share it: 0x1234 is stored as 12 34 in big-endian order and as 34 12 in
// little-endian order on any host.
template <class T>
T swapIf(T v, bool little) {
  bool hostLittle = std::endian::native == std::endian::little;
  if (little == hostLittle) return v;
  T out;
  auto* src = reinterpret_cast<const uint8_t*>(&v);
  auto* dst = reinterpret_cast<uint8_t*>(&out);
  for (size_t i = 0; i < sizeof(T); ++i) dst[i] = src[sizeof(T) - 1 - i];
  return out;
}
}  // namespace

void ByteArray::writeByte(int v) {
  uint8_t b = static_cast<uint8_t>(v & 0xFF);
  writeRaw(&b, 1);
}

void ByteArray::writeShort(int v) {
  uint16_t s = swapIf(static_cast<uint16_t>(v & 0xFFFF), little_);
  writeRaw(&s, 2);
}

void ByteArray::writeInt(int32_t v) { writeUnsignedInt(static_cast<uint32_t>(v)); }

void ByteArray::writeUnsignedInt(uint32_t v) {
  uint32_t s = swapIf(v, little_);
  writeRaw(&s, 4);
}

void ByteArray::writeFloat(float v) { writeUnsignedInt(std::bit_cast<uint32_t>(v)); }

void ByteArray::writeDouble(double v) {
  uint64_t s = swapIf(std::bit_cast<uint64_t>(v), little_);
  writeRaw(&s, 8);
}

void ByteArray::writeUTF(std::string_view s) {
  // Checked before the length goes out, so a text that is too long writes nothing.
  if (s.size() > 0xFFFF) throw Error("Error #2006: The supplied index is out of bounds.", 2006, "RangeError");
  writeShort(static_cast<int>(s.size()));
  writeUTFBytes(s);
}

void ByteArray::writeUTFBytes(std::string_view s) { writeRaw(s.data(), s.size()); }

void ByteArray::writeBytes(const ByteArray& src, size_t offset, size_t length) {
  if (offset > src.length()) return;
  // Asking for more than the source holds is cut, not refused: offset 8 and length 5 of a 10-byte
  // source copy 2 bytes.
  size_t n = length == 0 ? src.length() - offset : std::min(length, src.length() - offset);
  // When copying from itself, grow may move the buffer and leave the source pointer dangling, so
  // the piece is copied out first.
  if (&src == this) {
    std::vector<uint8_t> copy(src.data_.begin() + static_cast<std::ptrdiff_t>(offset),
                              src.data_.begin() + static_cast<std::ptrdiff_t>(offset + n));
    writeRaw(copy.data(), copy.size());
  } else {
    writeRaw(src.data() + offset, n);
  }
}

int8_t ByteArray::readByte() { return static_cast<int8_t>(readUnsignedByte()); }

uint8_t ByteArray::readUnsignedByte() {
  need(1);
  return data_[pos_++];
}

uint16_t ByteArray::readUnsignedShort() {
  need(2);
  uint16_t v;
  // Copied instead of read through a cast pointer, because the position need not be aligned for
  // the type.
  std::memcpy(&v, data_.data() + pos_, 2);
  pos_ += 2;
  return swapIf(v, little_);
}

int16_t ByteArray::readShort() { return static_cast<int16_t>(readUnsignedShort()); }

uint32_t ByteArray::readUnsignedInt() {
  need(4);
  uint32_t v;
  std::memcpy(&v, data_.data() + pos_, 4);
  pos_ += 4;
  return swapIf(v, little_);
}

int32_t ByteArray::readInt() { return static_cast<int32_t>(readUnsignedInt()); }

float ByteArray::readFloat() { return std::bit_cast<float>(readUnsignedInt()); }

double ByteArray::readDouble() {
  need(8);
  uint64_t v;
  std::memcpy(&v, data_.data() + pos_, 8);
  pos_ += 8;
  return std::bit_cast<double>(swapIf(v, little_));
}

std::string ByteArray::readUTF() { return readUTFBytes(readUnsignedShort()); }

std::string ByteArray::readUTFBytes(size_t n) {
  need(n);
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return s;
}

void ByteArray::readBytes(ByteArray& dst, size_t offset, size_t length) {
  size_t n = length == 0 ? bytesAvailable() : length;
  // A length beyond what is left throws before dst is touched.
  need(n);
  if (dst.data_.size() < offset + n) dst.data_.resize(offset + n, 0);
  // dst may be this very array: the pointers are taken after the resize, and memmove copes with
  // overlapping ranges. The position of another dst stays where it was.
  std::memmove(dst.data_.data() + offset, data_.data() + pos_, n);
  pos_ += n;
}

void ByteArray::compress(std::string_view algorithm) {
  // Any name other than "deflate" selects zlib. Negative window bits tell zlib to leave out its
  // header and checksum.
  bool raw = algorithm == CompressionAlgorithm::DEFLATE;
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Error("Error #2058: There was an error compressing the data.", 2058, "IOError");
  // deflateBound gives the largest size the result can have, so a single deflate call with
  // Z_FINISH is enough and no output loop is needed.
  std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(data_.size())));
  zs.next_in = data_.data();
  zs.avail_in = static_cast<uInt>(data_.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = ::deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END)
    throw Error("Error #2058: There was an error compressing the data.", 2058, "IOError");
  data_ = std::move(out);
  pos_ = data_.size();
}

ByteArray::Inflated ByteArray::uncompressWithin(size_t limit, std::string_view algorithm) {
  bool raw = algorithm == CompressionAlgorithm::DEFLATE;
  z_stream zs{};
  if (inflateInit2(&zs, raw ? -15 : 15) != Z_OK) return Inflated::Corrupt;
  std::vector<uint8_t> out;
  uint8_t chunk[16384];
  zs.next_in = data_.data();
  zs.avail_in = static_cast<uInt>(data_.size());
  Inflated result = Inflated::Done;
  for (int rc = Z_OK; rc != Z_STREAM_END;) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = ::inflate(&zs, Z_NO_FLUSH);
    size_t got = sizeof chunk - zs.avail_out;
    // A stream that was cut short, or an empty buffer, ends here: no input is left and the end of
    // the stream was not reached.
    bool stuck = rc == Z_BUF_ERROR && zs.avail_in == 0;
    if ((rc != Z_OK && rc != Z_STREAM_END) || stuck) {
      result = Inflated::Corrupt;
      break;
    }
    // out never exceeds limit, so the subtraction cannot wrap. With limit 20000 and 16384 bytes
    // kept, 3616 more are accepted; a result of exactly limit bytes is still Done.
    if (got > limit - out.size()) {
      result = Inflated::TooLarge;
      break;
    }
    out.insert(out.end(), chunk, chunk + got);
  }
  inflateEnd(&zs);
  if (result == Inflated::Done) {
    data_ = std::move(out);
    pos_ = 0;
  }
  return result;
}

void ByteArray::uncompress(std::string_view algorithm) {
  bool raw = algorithm == CompressionAlgorithm::DEFLATE;
  auto fail = [] { throw Error("Error #2058: There was an error decompressing the data.", 2058, "IOError"); };
  z_stream zs{};
  if (inflateInit2(&zs, raw ? -15 : 15) != Z_OK) fail();
  std::vector<uint8_t> out;
  uint8_t chunk[16384];
  zs.next_in = data_.data();
  zs.avail_in = static_cast<uInt>(data_.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = ::inflate(&zs, Z_NO_FLUSH);
    size_t got = sizeof chunk - zs.avail_out;
    out.insert(out.end(), chunk, chunk + got);
    bool stuck = rc == Z_BUF_ERROR && zs.avail_in == 0;
    // The size is tested after appending, so out passes the bound by at most one chunk before it
    // is refused. inflateEnd must come before fail(), which throws and would otherwise leak zlib's
    // state.
    if ((rc != Z_OK && rc != Z_STREAM_END) || stuck || out.size() > kMaxUncompressed) {
      inflateEnd(&zs);
      fail();
    }
  }
  inflateEnd(&zs);
  data_ = std::move(out);
  pos_ = 0;
}

void ByteArray::writeObject(const Value& v) {
  AmfWriter w(*this);
  w.value(v, 0);
}

Value ByteArray::readObject() {
  AmfReader r(*this);
  return r.value(0);
}

std::string ByteArray::toString() const {
  // Works on the whole buffer whatever the position is, and passes the bytes on without checking
  // that they are valid UTF-8.
  size_t skip = data_.size() >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF ? 3 : 0;
  return std::string(reinterpret_cast<const char*>(data_.data()) + skip, data_.size() - skip);
}

}  // namespace rt
