#include "rt/Json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rt/Error.h"
#include "rt/System.h"

namespace rt {

namespace {

// A JSON number's text (as the reader checked it) to its value, correctly rounded by from_chars. Answers
// false when the number is too big for a double; too small a number becomes zero.
bool numberValue(const char* s, size_t n, double& out) {
  auto r = std::from_chars(s, s + n, out);
  if (r.ec == std::errc() && r.ptr == s + n) return true;
  if (r.ec != std::errc::result_out_of_range) return false;
  // Out of range one way or the other: the C library tells which.
  double d = std::strtod(std::string(s, n).c_str(), nullptr);
  if (std::isinf(d)) return false;
  out = d;
  return true;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Bytes that end the plain run of a string: the closing quote, an escape, and control characters.
constexpr bool endsRun(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// The bytes of the 8 (read little-endian) in w that end the plain run of a string, each as its high bit;
// the lowest one set is exact (later ones may be false).
inline uint64_t runEndsIn(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  uint64_t quote = w ^ (ones * '"'), slash = w ^ (ones * '\\');
  uint64_t zeroQuote = (quote - ones) & ~quote, zeroSlash = (slash - ones) & ~slash;
  uint64_t control = (w - ones * 0x20) & ~w;  // a byte below 0x20 (bytes from 0x80 up never match)
  return (zeroQuote | zeroSlash | control) & highs;
}

// Whether a and b are the same text (short keys: cheaper than a call to memcmp).
inline bool same(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Reads JSON text into Values, with its own stack instead of the call stack. Values of the open arrays
// and objects wait on one list; an object finished takes the key layout of the object finished before it
// at the same depth when its keys are the same (the rows of a table: their keys are compared in place and
// never copied), else a new one.
//
// It reads standard JSON, as the runtime's JSON.parse does (nothing, not even a NUL byte, may follow the
// value), and keeps what the reader it replaced did beyond that: text inside strings is not checked to be
// UTF-8, a lone low surrogate (\udc00) is kept as it is, and a number too big for a double makes the text
// malformed. A text that would build more than maxValues values (arrays and objects count as one each,
// besides what they hold) is malformed too. Errors name the fault and its byte offset.
class Reader {
 public:
  Reader(std::string_view text, size_t maxValues)
      : begin_(text.data()), p_(begin_), end_(begin_ + text.size()), valuesLeft_(maxValues) {}

  // Answers false with why() on malformed text.
  bool read(Value& out);
  std::string why() const { return std::string(error_) + " at offset " + std::to_string(errorAt_); }
  size_t valuesLeft() const { return valuesLeft_; }
  bool outOfValues() const { return outOfValues_; }

 private:
  struct Frame {
    size_t base;             // its first value on stack_
    size_t keyBase;          // its first key in keys_ (once its keys differ from the layout below)
    const ObjectShape* was;  // the layout of the last object at this depth, its keys compared so far
    uint32_t keyCount;
    bool object;
    bool copying;                      // its keys differ from was: they are kept in keys_
    std::shared_ptr<ObjectData> data;  // made with room for was's keys: its values go there, not on stack_
  };

  bool fail(const char* what, const char* at) {
    error_ = what;
    errorAt_ = static_cast<size_t>(at - begin_);
    return false;
  }
  // The next byte, or NUL at the end.
  char peek() const { return p_ < end_ ? *p_ : '\0'; }
  void skipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  [[gnu::always_inline]] bool string(std::string_view& out);
  bool escaped(const char* from, std::string_view& out);
  bool hex4(const char* escape, unsigned& out);
  bool number();
  bool literal(std::string_view word, Value v);
  enum class Opened { failed, empty, open };
  // An array or object at p_: read whole when empty, else opened.
  Opened open(bool object);
  // Where the values read go now: the open object's room, or stack_.
  void retop() { into_ = frames_.empty() || !frames_.back().data ? nullptr : &frames_.back().data->values; }
  template <class... A>
  void put(A&&... a) {
    if (into_)
      into_->emplace_back(std::forward<A>(a)...);
    else
      stack_.emplace_back(std::forward<A>(a)...);
  }
  bool key();
  void closeObject();
  void closeArray();
  std::string_view keyAt(size_t i) const {
    return std::string_view(keyText_).substr(keys_[i].first, keys_[i].second);
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  ValueList stack_;
  std::vector<Frame> frames_;
  ObjectValues* into_ = nullptr;
  std::string keyText_;
  std::vector<std::pair<size_t, size_t>> keys_;          // offset in keyText_, length
  std::vector<std::shared_ptr<ObjectShape>> lastShape_;  // by depth
  std::string scratch_;                                  // a string with escapes, decoded
  const char* error_ = nullptr;
  size_t errorAt_ = 0;
  size_t valuesLeft_;
  bool outOfValues_ = false;
};

bool Reader::read(Value& out) {
  stack_.reserve(64);
  skipSpace();
  if (peek() == '\0') return fail("The document is empty.", p_);
  for (;;) {
    // A value starts here.
    if (valuesLeft_-- == 0) {
      outOfValues_ = true;
      return fail("The document builds more values than allowed (json.maxValues).", p_);
    }
    switch (peek()) {
      case '{': {
        Opened r = open(true);
        if (r == Opened::failed) return false;
        if (r == Opened::empty) break;
        if (!key()) return false;
        continue;
      }
      case '[': {
        Opened r = open(false);
        if (r == Opened::failed) return false;
        if (r == Opened::empty) break;
        continue;
      }
      case '"': {
        std::string_view s;
        if (!string(s)) return false;
        put(s);
        break;
      }
      case 't':
        if (!literal("true", Value(true))) return false;
        break;
      case 'f':
        if (!literal("false", Value(false))) return false;
        break;
      case 'n':
        if (!literal("null", Value(nullptr))) return false;
        break;
      default:
        if (!number()) return false;
        break;
    }
    // A value ended: what follows it closes its array or object, or starts the next value.
    for (;;) {
      skipSpace();
      if (frames_.empty()) {
        if (p_ != end_) return fail("The document root must not be followed by other values.", p_);
        out = std::move(stack_.back());  // the root is never in an object's room
        return true;
      }
      char c = peek();
      if (frames_.back().object) {
        if (c == ',') {
          ++p_;
          skipSpace();
          if (!key()) return false;
          break;
        }
        if (c != '}') return fail("Missing a comma or '}' after an object member.", p_);
        ++p_;
        closeObject();
      } else {
        if (c == ',') {
          ++p_;
          skipSpace();
          break;
        }
        if (c != ']') return fail("Missing a comma or ']' after an array element.", p_);
        ++p_;
        closeArray();
      }
    }
  }
}

Reader::Opened Reader::open(bool object) {
  if (frames_.size() >= static_cast<size_t>(Value::kMaxDepth)) {
    fail("nested deeper than 512 levels", p_);
    return Opened::failed;
  }
  ++p_;
  skipSpace();
  if (peek() == (object ? '}' : ']')) {
    ++p_;
    if (object)
      put(ValueAccess::make(std::make_shared<ObjectData>()));
    else
      put(Value::array());
    return Opened::empty;
  }
  Frame f{stack_.size(), keys_.size(), nullptr, 0, object, false, nullptr};
  if (object) {
    if (lastShape_.size() <= frames_.size()) lastShape_.resize(frames_.size() + 1);
    f.was = lastShape_[frames_.size()].get();
    if (f.was) f.data = ObjectData::withRoom(f.was->keys.size());
  }
  frames_.push_back(std::move(f));
  retop();
  return Opened::open;
}

// A member's name and its colon; whitespace after them is skipped.
bool Reader::key() {
  if (peek() != '"') return fail("Missing a name for object member.", p_);
  std::string_view k;
  if (!string(k)) return false;
  Frame& f = frames_.back();
  uint32_t i = f.keyCount++;
  if (!f.copying && !(f.was && i < f.was->keys.size() && same(f.was->keys[i], k))) {
    // The keys differ from the layout's from here on: keep them all.
    f.copying = true;
    f.keyBase = keys_.size();
    for (uint32_t j = 0; j < i; ++j) {
      keys_.emplace_back(keyText_.size(), f.was->keys[j].size());
      keyText_ += f.was->keys[j];
    }
  }
  if (f.copying) {
    keys_.emplace_back(keyText_.size(), k.size());
    keyText_ += k;
  }
  skipSpace();
  if (peek() != ':') return fail("Missing a colon after a name of object member.", p_);
  ++p_;
  skipSpace();
  return true;
}

void Reader::closeObject() {
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  retop();
  std::shared_ptr<ObjectShape>& last = lastShape_[frames_.size()];
  std::shared_ptr<ObjectData> data = std::move(f.data);
  size_t n = data ? data->values.size() : stack_.size() - f.base;
  if (!data || f.copying || f.was->keys.size() != n) {
    // Not the keys of the object before it: a layout of its own, and its values moved to an object of
    // their number.
    std::vector<std::string> names;
    names.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      if (f.copying)
        names.emplace_back(keyAt(f.keyBase + i));
      else
        names.push_back(f.was->keys[i]);
    }
    if (f.copying) {
      keyText_.resize(keys_[f.keyBase].first);
      keys_.resize(f.keyBase);
    }
    auto shape = std::make_shared<ObjectShape>(std::move(names));
    bool repeats = false;
    for (size_t i = 0; i < n && !repeats; ++i)
      repeats = shape->find(shape->keys[i]) != static_cast<int64_t>(i);
    Value* from = data ? &data->values[0] : stack_.data() + f.base;
    std::shared_ptr<ObjectData> made = ObjectData::withRoom(n);
    if (!repeats) {
      last = shape;
      made->shape = std::move(shape);
      for (size_t i = 0; i < n; ++i) made->values.emplace_back(std::move(from[i]));
    } else {
      // A repeated key keeps its first place and takes its last value.
      last.reset();
      for (size_t i = 0; i < n; ++i) made->set(shape->keys[i], std::move(from[i]));
    }
    data = std::move(made);
    stack_.resize(f.base);
  } else {
    data->shape = last;
  }
  put(ValueAccess::make(std::move(data)));
}

void Reader::closeArray() {
  size_t base = frames_.back().base;
  frames_.pop_back();
  retop();
  ValueList items(std::make_move_iterator(stack_.begin() + static_cast<ptrdiff_t>(base)),
                  std::make_move_iterator(stack_.end()));
  stack_.resize(base);
  put(Value::array(std::move(items)));
}

bool Reader::literal(std::string_view word, Value v) {
  if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
    const char* at = p_;
    while (at < end_ && static_cast<size_t>(at - p_) < word.size() &&
           *at == word[static_cast<size_t>(at - p_)])
      ++at;
    return fail("Invalid value.", at);
  }
  p_ += word.size();
  put(std::move(v));
  return true;
}

// A string at p_ (on its opening quote). out is the text itself when it has no escapes, else its
// decoded copy (valid until the next string).
inline bool Reader::string(std::string_view& out) {
  const char* s = ++p_;
  const char* p = s;
  for (;;) {
    if (end_ - p < 8) {
      while (p < end_ && !endsRun(static_cast<unsigned char>(*p))) ++p;
      break;
    }
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    if (uint64_t ends = runEndsIn(w)) {
      p += std::countr_zero(ends) / 8;
      break;
    }
    p += 8;
  }
  if (p < end_ && *p == '"') {
    out = std::string_view(s, static_cast<size_t>(p - s));
    p_ = p + 1;
    return true;
  }
  return escaped(p, out);
}

// The rest of a string from the first byte that ends a plain run.
bool Reader::escaped(const char* p, std::string_view& out) {
  const char* s = p_;
  scratch_.assign(s, p);
  for (;;) {
    if (p == end_ || *p == '\0') return fail("Missing a closing quotation mark in string.", p);
    char c = *p;
    if (c == '"') break;
    if (static_cast<unsigned char>(c) < 0x20) return fail("Invalid escape character in string.", p);
    if (c != '\\') {
      scratch_ += c;
      ++p;
      continue;
    }
    const char* escape = p++;
    char e = p < end_ ? *p++ : '\0';
    switch (e) {
      case '"':
      case '\\':
      case '/':
        scratch_ += e;
        break;
      case 'b':
        scratch_ += '\b';
        break;
      case 'f':
        scratch_ += '\f';
        break;
      case 'n':
        scratch_ += '\n';
        break;
      case 'r':
        scratch_ += '\r';
        break;
      case 't':
        scratch_ += '\t';
        break;
      case 'u': {
        unsigned cp;
        p_ = p;
        if (!hex4(escape, cp)) return false;
        p = p_;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate takes the low one that must follow it.
          if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u')
            return fail("The surrogate pair in string is invalid.", escape);
          p_ = p + 2;
          unsigned low;
          if (!hex4(escape, low)) return false;
          p = p_;
          if (low < 0xDC00 || low > 0xDFFF) return fail("The surrogate pair in string is invalid.", escape);
          cp = (((cp - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
        }
        // UTF-8 (a lone low surrogate is written as it is, as the old reader did).
        if (cp < 0x80) {
          scratch_ += static_cast<char>(cp);
        } else if (cp < 0x800) {
          scratch_ += static_cast<char>(0xC0 | (cp >> 6));
          scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
          scratch_ += static_cast<char>(0xE0 | (cp >> 12));
          scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          scratch_ += static_cast<char>(0xF0 | (cp >> 18));
          scratch_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
          scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        }
        break;
      }
      default:
        return fail("Invalid escape character in string.", escape);
    }
  }
  p_ = p + 1;
  out = scratch_;
  return true;
}

// Four hex digits at p_ (after "\\u").
bool Reader::hex4(const char* escape, unsigned& out) {
  out = 0;
  for (int i = 0; i < 4; ++i, ++p_) {
    char c = peek();
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return fail("Incorrect hex digit after \\u escape in string.", escape);
    out = out * 16 + d;
  }
  return true;
}

// A number at p_: checked against JSON's grammar, then converted. Integers of up to 15 digits and
// decimals of up to 15 digits without exponent are exact in a double and converted directly; everything
// else goes to from_chars.
bool Reader::number() {
  const char* s = p_;
  bool neg = peek() == '-';
  if (neg) ++p_;
  const char* digits = p_;
  uint64_t m = 0;
  if (peek() == '0') {
    ++p_;
  } else if (peek() >= '1' && peek() <= '9') {
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') m = m * 10 + static_cast<unsigned>(*p_++ - '0');
  } else {
    return fail("Invalid value.", p_);
  }
  size_t intDigits = static_cast<size_t>(p_ - digits);
  size_t fracDigits = 0;
  bool simple = true;
  if (peek() == '.') {
    ++p_;
    if (!(peek() >= '0' && peek() <= '9')) return fail("Miss fraction part in number.", p_);
    const char* f = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') m = m * 10 + static_cast<unsigned>(*p_++ - '0');
    fracDigits = static_cast<size_t>(p_ - f);
  }
  if (peek() == 'e' || peek() == 'E') {
    ++p_;
    if (peek() == '+' || peek() == '-') ++p_;
    if (!(peek() >= '0' && peek() <= '9')) return fail("Miss exponent in number.", p_);
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    simple = false;
  }
  double d;
  if (simple && intDigits + fracDigits <= 15) {
    if (fracDigits == 0) {
      // "-0" reads as 0, as integers do.
      int64_t i = static_cast<int64_t>(m);
      d = static_cast<double>(neg ? -i : i);
    } else {
      // Both exact, so the one division rounds correctly ("-0.0" is negative zero).
      d = static_cast<double>(m) / kExactPow10[fracDigits];
      if (neg) d = -d;
    }
  } else if (!numberValue(s, static_cast<size_t>(p_ - s), d)) {
    return fail("Number too big to be stored in double.", s);
  }
  put(d);
  return true;
}

}  // namespace

namespace JSON {

size_t maxValues() {
  std::string text = Settings::o().get(kMaxValuesSetting);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return kDefaultMaxValues;
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || n == 0 || n > SIZE_MAX) return kDefaultMaxValues;
  return static_cast<size_t>(n);
}

bool tryParse(std::string_view text, Value& out, std::string* error) {
  Reader reader(text, maxValues());
  Value v;
  if (!reader.read(v)) {
    if (error) *error = reader.why();
    return false;
  }
  out = std::move(v);
  return true;
}

bool tryParseWithin(std::string_view text, size_t& valuesLeft, Value& out, std::string* error, bool* pastBudget) {
  if (pastBudget) *pastBudget = false;
  const size_t perText = maxValues();
  const bool budgetBinds = valuesLeft < perText;
  Reader reader(text, budgetBinds ? valuesLeft : perText);
  Value v;
  if (!reader.read(v)) {
    if (reader.outOfValues() && budgetBinds) {
      if (pastBudget) *pastBudget = true;
      if (error) *error = "the text builds more than the " + std::to_string(valuesLeft) + " values left";
    } else if (error) {
      *error = reader.why();
    }
    return false;
  }
  valuesLeft -= (budgetBinds ? valuesLeft : perText) - reader.valuesLeft();
  out = std::move(v);
  return true;
}

size_t countValues(std::string_view text, size_t stopAfter) {
  size_t n = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (p < end && n <= stopAfter) {
    char c = *p;
    if (c == '"') {
      for (++p; p < end && *p != '"'; ++p)
        if (*p == '\\' && p + 1 < end) ++p;
      if (p < end) ++p;
      const char* q = p;
      while (q < end && space(*q)) ++q;
      if (q == end || *q != ':') ++n;  // a member's name is no value
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ++n;
      while (p < end && (*p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E' || (*p >= '0' && *p <= '9')))
        ++p;
    } else if (c >= 'a' && c <= 'z') {
      ++n;
      while (p < end && *p >= 'a' && *p <= 'z') ++p;
    } else {
      if (c == '[' || c == '{') ++n;
      ++p;
    }
  }
  return n <= stopAfter ? n : stopAfter + 1;
}

Value parse(std::string_view text) {
  Value out;
  std::string err;
  if (!tryParse(text, out, &err)) throw JsonError("JSON parse error: " + err);
  return out;
}

namespace {
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes v; path holds the arrays and objects being written around it (a value met again on it is a
// cycle).
void write(Writer& w, const Value& v, std::vector<const void*>& path) {
  switch (v.type()) {
    case Type::Undefined:
    case Type::Null:
    case Type::Function:
      w.Null();
      return;
    case Type::Boolean:
      w.Bool(v.asBool());
      return;
    case Type::Number: {
      double d = v.asNumber();
      if (!std::isfinite(d)) {
        w.Null();
      } else {
        std::string t = numberToText(d);
        w.RawValue(t.data(), t.size(), rapidjson::kNumberType);
      }
      return;
    }
    case Type::String:
      w.String(v.asString().data(), static_cast<rapidjson::SizeType>(v.asString().size()));
      return;
    case Type::Handle: {
      std::string t = v.toString();
      w.String(t.data(), static_cast<rapidjson::SizeType>(t.size()));
      return;
    }
    case Type::Array:
    case Type::Object:
      break;
  }
  if (std::find(path.begin(), path.end(), v.identity()) != path.end()) throwCyclicStructure();
  if (path.size() >= static_cast<size_t>(Value::kMaxDepth)) throwStackOverflow();
  path.push_back(v.identity());
  if (v.isArray()) {
    w.StartArray();
    for (const auto& item : v.items()) write(w, item, path);
    w.EndArray();
  } else {
    w.StartObject();
    for (const auto& [k, item] : v.entries()) {
      if (item.isUndefined() || item.isFunction()) continue;
      w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
      write(w, item, path);
    }
    w.EndObject();
  }
  path.pop_back();
}
}  // namespace

std::string stringify(const Value& v) {
  if (v.isUndefined() || v.isFunction()) return "undefined";
  rapidjson::StringBuffer buf;
  Writer w(buf);
  std::vector<const void*> path;
  write(w, v, path);
  return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace JSON
}  // namespace rt
