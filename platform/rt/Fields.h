// The five fixed readings of a key of a loosely typed object (a decoded reply, or a record built in the
// same shape), shared by the record readers:
//   number: Number(x): absent (or undefined) NaN, null 0, a decimal text its value;
//   int32:  the number truncated toward zero; absent, null and NaN give 0;
//   truth:  false for absent, null, false, 0, NaN and ""; true otherwise;
//   text:   the text of the value; absent and null give null (no text);
//   ownKey: the object itself carries the key (whatever its value).
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/Value.h"

namespace rt::field {

inline double number(const Value& o, std::string_view key) { return o.get(key).toNumber(); }
inline int32_t int32(const Value& o, std::string_view key) { return o.get(key).toInt(); }
inline bool truth(const Value& o, std::string_view key) { return o.get(key).truthy(); }
inline Value text(const Value& o, std::string_view key) {
  Value v = o.get(key);
  return v.isNullish() ? Value(nullptr) : Value(v.toString());
}
inline bool ownKey(const Value& o, std::string_view key) { return o.isObject() && o.has(key); }

}  // namespace rt::field
