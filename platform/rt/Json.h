// JSON text to and from Value (the runtime's JSON.parse and JSON.stringify).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rt/Value.h"

namespace rt {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace JSON {
// The setting that bounds how many values one text may build (each array, object, string, number and
// literal counts one), and its default.
inline constexpr const char* kMaxValuesSetting = "json.maxValues";
inline constexpr size_t kDefaultMaxValues = 2000000;
// The bound now: the setting when it is a positive whole number, else the default.
size_t maxValues();

// Throws JsonError on malformed text (as the runtime's SyntaxError). Arrays and objects nested deeper
// than Value::kMaxDepth make the text malformed, and so do a number too big for a double, more values
// than maxValues() and anything after the value, a NUL byte included.
Value parse(std::string_view text);
// Answers false (and leaves out untouched) on malformed text; error tells why.
bool tryParse(std::string_view text, Value& out, std::string* error = nullptr);
// As tryParse, within a budget of values that several texts share (a whole archive, a session's second):
// the text may build no more than valuesLeft values (nor more than maxValues()), and what it built is
// taken off valuesLeft; a text that fails takes nothing. pastBudget tells a text refused for the
// budget from one that is malformed or past maxValues().
bool tryParseWithin(std::string_view text, size_t& valuesLeft, Value& out, std::string* error = nullptr,
                    bool* pastBudget = nullptr);
// The values the text would build, counted without building any (each array, object, string, number
// and literal, as the readers count them); counting stops past stopAfter (the answer is then
// stopAfter + 1). Malformed text gets a count too: what it would build up to where it fails, or more.
size_t countValues(std::string_view text, size_t stopAfter = SIZE_MAX);
// Functions and undefined members are left out; NaN and infinities become null; handles are
// written as their text. A value that contains itself throws the runtime's TypeError (#1129), one
// nested deeper than Value::kMaxDepth its StackOverflowError (both rt::Error).
std::string stringify(const Value& v);
}  // namespace JSON

}  // namespace rt
