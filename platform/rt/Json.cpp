#include "rt/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rt/Error.h"

namespace rt {

namespace {

// A JSON number's text (as the parser checked it) to its value: integers of up to 15 digits directly,
// everything else correctly rounded by from_chars. Answers false when the number is too big for a
// double; too small a number becomes zero.
bool numberValue(const char* s, size_t n, double& out) {
  const char* p = s;
  const char* end = s + n;
  bool neg = p < end && *p == '-';
  if (neg) ++p;
  if (end - p <= 15) {
    int64_t i = 0;
    const char* q = p;
    while (q < end && *q >= '0' && *q <= '9') i = i * 10 + (*q++ - '0');
    if (q == end) {
      out = static_cast<double>(neg ? -i : i);  // "-0" reads as 0, as integers do
      return true;
    }
  }
  auto r = std::from_chars(s, end, out);
  if (r.ec == std::errc() && r.ptr == end) return true;
  if (r.ec != std::errc::result_out_of_range) return false;
  // Out of range one way or the other: the C library tells which.
  double d = std::strtod(std::string(s, n).c_str(), nullptr);
  if (std::isinf(d)) return false;
  out = d;
  return true;
}

}  // namespace

// Builds Values straight from the parser's events, without an intermediate document. Keys of the open
// objects wait in one buffer; a finished object takes the key layout of the object finished before it
// at the same depth when the keys are the same (the rows of a table), else a new one.
struct JsonBuilder {
  ValueList stack;
  std::string keyText;
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // offset in keyText, length
  std::vector<std::shared_ptr<ObjectShape>> lastShape;
  int depth = 0;
  const char* failure = nullptr;

  bool Null() { return put(Value(nullptr)); }
  bool Bool(bool b) { return put(Value(b)); }
  bool Int(int i) { return put(Value(i)); }
  bool Uint(unsigned u) { return put(Value(u)); }
  bool Int64(int64_t i) { return put(Value(static_cast<double>(i))); }
  bool Uint64(uint64_t u) { return put(Value(static_cast<double>(u))); }
  bool Double(double d) { return put(Value(d)); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    double d;
    if (!numberValue(s, n, d)) {
      failure = "number out of range";
      return false;
    }
    return put(Value(d));
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    stack.emplace_back(std::string_view(s, n));
    return true;
  }
  bool open() {
    if (++depth > Value::kMaxDepth) {
      failure = "nested deeper than 512 levels";
      return false;
    }
    return true;
  }
  bool StartObject() { return open(); }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    keys.emplace_back(static_cast<uint32_t>(keyText.size()), n);
    keyText.append(s, n);
    return true;
  }
  std::string_view key(size_t i) const {
    return std::string_view(keyText).substr(keys[i].first, keys[i].second);
  }
  bool EndObject(rapidjson::SizeType n) {
    size_t base = stack.size() - n, kbase = keys.size() - n;
    std::shared_ptr<ObjectData> data = ObjectData::withRoom(n);
    if (n > 0) {
      auto& shape = lastShape[static_cast<size_t>(depth)];
      bool same = shape && shape->keys.size() == n;
      for (size_t i = 0; same && i < n; ++i) same = shape->keys[i] == key(kbase + i);
      if (!same) {
        std::vector<std::string> names;
        names.reserve(n);
        for (size_t i = 0; i < n; ++i) names.emplace_back(key(kbase + i));
        shape = std::make_shared<ObjectShape>(std::move(names));
        if (repeatsKeys(*shape)) shape.reset();
      }
      if (shape) {
        data->shape = shape;
        for (size_t i = base; i < stack.size(); ++i) data->values.push_back(std::move(stack[i]));
      } else {
        // A repeated key keeps its first place and takes its last value.
        for (size_t i = 0; i < n; ++i) data->set(key(kbase + i), std::move(stack[base + i]));
      }
      keyText.resize(keys[kbase].first);
    }
    stack.resize(base);
    keys.resize(kbase);
    --depth;
    return put(ValueAccess::make(std::move(data)));
  }
  static bool repeatsKeys(const ObjectShape& shape) {
    const auto& k = shape.keys;
    for (size_t i = 0; i < k.size(); ++i)
      if (shape.find(k[i]) != static_cast<int64_t>(i)) return true;
    return false;
  }
  bool StartArray() { return open(); }
  bool EndArray(rapidjson::SizeType n) {
    size_t base = stack.size() - n;
    ValueList items(std::make_move_iterator(stack.begin() + static_cast<ptrdiff_t>(base)),
                    std::make_move_iterator(stack.end()));
    stack.resize(base);
    --depth;
    return put(Value::array(std::move(items)));
  }
  bool put(Value v) {
    stack.push_back(std::move(v));
    return true;
  }
};

namespace JSON {

bool tryParse(std::string_view text, Value& out, std::string* error) {
  JsonBuilder builder;
  builder.stack.reserve(256);
  builder.keys.reserve(256);
  builder.keyText.reserve(4096);
  builder.lastShape.resize(Value::kMaxDepth + 1);
  rapidjson::Reader reader;
  // The reader decodes texts in place, in a copy of the text (which ends with a NUL). Numbers arrive as
  // their text (converted above), and nesting uses the reader's own stack, not the call stack; the
  // builder bounds it.
  std::string copy(text);
  rapidjson::InsituStringStream is(copy.data());
  constexpr unsigned flags =
      rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
  rapidjson::ParseResult r = reader.Parse<flags>(is, builder);
  if (!r || builder.stack.size() != 1) {
    if (error) {
      std::string why = !r ? (builder.failure ? builder.failure : rapidjson::GetParseError_En(r.Code()))
                           : "unexpected end of JSON text";
      *error = r ? why : why + " at offset " + std::to_string(r.Offset());
    }
    return false;
  }
  out = std::move(builder.stack.back());
  return true;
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
