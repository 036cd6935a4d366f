#include "rt/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <cmath>

namespace rt {

// Builds Values straight from the parser's events, without an intermediate document.
struct JsonBuilder {
  ValueList stack;
  std::vector<std::string> keys;

  bool Null() { return put(Value(nullptr)); }
  bool Bool(bool b) { return put(Value(b)); }
  bool Int(int i) { return put(Value(i)); }
  bool Uint(unsigned u) { return put(Value(u)); }
  bool Int64(int64_t i) { return put(Value(static_cast<double>(i))); }
  bool Uint64(uint64_t u) { return put(Value(static_cast<double>(u))); }
  bool Double(double d) { return put(Value(d)); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    stack.emplace_back(std::string_view(s, n));
    return true;
  }
  bool StartObject() { return true; }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    keys.emplace_back(s, n);
    return true;
  }
  bool EndObject(rapidjson::SizeType n) {
    Value obj = Value::object();
    auto& data = *std::get<std::shared_ptr<ObjectData>>(obj.v_);
    data.reserve(n);
    size_t base = stack.size() - n, kbase = keys.size() - n;
    for (size_t i = 0; i < n; ++i)
      data.appendUnchecked(std::move(keys[kbase + i]), std::move(stack[base + i]));
    stack.resize(base);
    keys.resize(kbase);
    return put(std::move(obj));
  }
  bool StartArray() { return true; }
  bool EndArray(rapidjson::SizeType n) {
    size_t base = stack.size() - n;
    ValueList items(std::make_move_iterator(stack.begin() + static_cast<ptrdiff_t>(base)),
                    std::make_move_iterator(stack.end()));
    stack.resize(base);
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
  rapidjson::Reader reader;
  // The reader needs a terminated buffer only for its stream; MemoryStream takes the length.
  rapidjson::MemoryStream ms(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
  rapidjson::ParseResult r = reader.Parse<rapidjson::kParseFullPrecisionFlag>(is, builder);
  if (!r || builder.stack.size() != 1) {
    if (error) {
      *error =
          r ? std::string("unexpected end of JSON text")
            : std::string(rapidjson::GetParseError_En(r.Code())) + " at offset " + std::to_string(r.Offset());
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

void write(Writer& w, const Value& v) {
  switch (v.type()) {
    case Type::Undefined:
    case Type::Null:
    case Type::Function:
      w.Null();
      break;
    case Type::Boolean:
      w.Bool(v.asBool());
      break;
    case Type::Number: {
      double d = v.asNumber();
      if (!std::isfinite(d)) {
        w.Null();
      } else {
        std::string t = numberToText(d);
        w.RawValue(t.data(), t.size(), rapidjson::kNumberType);
      }
      break;
    }
    case Type::String:
      w.String(v.asString().data(), static_cast<rapidjson::SizeType>(v.asString().size()));
      break;
    case Type::Array:
      w.StartArray();
      for (const auto& item : v.items()) write(w, item);
      w.EndArray();
      break;
    case Type::Object:
      w.StartObject();
      for (const auto& [k, item] : v.entries()) {
        if (item.isUndefined() || item.isFunction()) continue;
        w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
        write(w, item);
      }
      w.EndObject();
      break;
    case Type::Handle: {
      std::string t = v.toString();
      w.String(t.data(), static_cast<rapidjson::SizeType>(t.size()));
      break;
    }
  }
}
}  // namespace

std::string stringify(const Value& v) {
  if (v.isUndefined() || v.isFunction()) return "undefined";
  rapidjson::StringBuffer buf;
  Writer w(buf);
  write(w, v);
  return std::string(buf.GetString(), buf.GetSize());
}

}  // namespace JSON
}  // namespace rt
