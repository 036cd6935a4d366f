// JSON text to and from Value (the runtime's JSON.parse and JSON.stringify).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "rt/Value.h"

namespace rt {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace JSON {
// Throws JsonError on malformed text (as the runtime's SyntaxError). Arrays and objects nested deeper
// than Value::kMaxDepth make the text malformed, and so does a number too big for a double.
Value parse(std::string_view text);
// Answers false (and leaves out untouched) on malformed text; error tells why.
bool tryParse(std::string_view text, Value& out, std::string* error = nullptr);
// Functions and undefined members are left out; NaN and infinities become null; handles are
// written as their text. A value that contains itself throws the runtime's TypeError (#1129), one
// nested deeper than Value::kMaxDepth its StackOverflowError (both rt::Error).
std::string stringify(const Value& v);
}  // namespace JSON

}  // namespace rt
