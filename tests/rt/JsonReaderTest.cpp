// The JSON reader: what it accepts, how it names malformed text, the key layouts rows share, and the
// texts that once broke it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rt/Json.h"
#include "rt/Value.h"

using rt::Value;

namespace {

// Binary mode hands the bytes over unchanged, so offsets and control characters in a stored text
// survive. A file that can't be opened reads as an empty string, which then fails its check as an
// empty document.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each text is parsed and written back, so a row checks the reader through the writer's output.
// What the writer hides, such as the sign of a zero, is checked on the parsed value after the
// loop.
TEST(JsonReader, ReadsEscapesWhitespaceAndNumbersAsTheRuntimeDoes) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string written;  // JSON.stringify of what was read
  } cases[] = {
      {" \t\r\n[ 1 ,\n2 ]\r\n ", "[1,2]"},
      {R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {R"("\u00e9\u786E")", "\"é确\""},
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},  // a surrogate pair is one character
      {R"("\udc00")", "\"\xED\xB0\x80\""},            // a lone low surrogate is kept as it is
      {R"(["a\u0000b"])", "[\"a\\u0000b\"]"},
      {R"({"a":{},"b":[],"c":[{}],"d":[[]]})", R"({"a":{},"b":[],"c":[{}],"d":[[]]})"},
      {"[0,-0,-0.0,1.5,-12.25,1E3,2e-2,0e400,123456789012345678]",
       "[0,0,0,1.5,-12.25,1000,0.02,0,123456789012345680]"},
      {"\"\xE5\x90\x8D\"", "\"\xE5\x90\x8D\""},
  };
  for (const auto& c : cases) {
    Value v;
    std::string why;
    // An assert and not an expect: after a failed parse there is no value worth comparing, so the
    // test stops here and prints the reason.
    ASSERT_TRUE(rt::JSON::tryParse(c.text, v, &why)) << c.text << ": " << why;
    EXPECT_EQ(rt::JSON::stringify(v), c.written) << c.text;
  }
  // Negative zero is written as "0", so the table can't tell whether the reader kept the sign;
  // only the number itself shows it.
  EXPECT_TRUE(std::signbit(rt::JSON::parse("[-0.0]")[0].asNumber()));
  // The s suffix keeps the NUL inside the expected string. A plain literal would end at "a" and
  // the comparison would fail.
  EXPECT_EQ(rt::JSON::parse(R"(["a\u0000b"])")[0].asString(), "a\0b"s);
}

// Offsets count bytes from zero. A missing token is reported where it was expected, "[1 2]" at 3,
// and a broken literal at its first wrong character, "nul!" at 3. A bad escape is reported at its
// backslash, even when the fault lies in the second half of a surrogate pair, and a number that is
// too big at its first digit.
TEST(JsonReader, MalformedTextNamesTheFaultAndItsOffset) {
  using namespace std::string_literals;
  // The text is a std::string so that a row can hold a NUL. Without the s suffix "123\0" would
  // shrink to "123", which is valid JSON, and the row would test nothing.
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "The document is empty. at offset 0"},
      {"  \n", "The document is empty. at offset 3"},
      {"\xEF\xBB\xBF{}", "Invalid value. at offset 0"},  // a byte order mark is not JSON
      {"[1] 2", "The document root must not be followed by other values. at offset 4"},
      {"123\0"s, "The document root must not be followed by other values. at offset 3"},  // a NUL too
      {"[1]\0junk"s, "The document root must not be followed by other values. at offset 3"},
      {"[1,]", "Invalid value. at offset 3"},
      {"[1 2]", "Missing a comma or ']' after an array element. at offset 3"},
      {"[1", "Missing a comma or ']' after an array element. at offset 2"},
      {R"({"a":1,})", "Missing a name for object member. at offset 7"},
      {R"({"a" 1})", "Missing a colon after a name of object member. at offset 5"},
      {R"({"a":1 "b":2})", "Missing a comma or '}' after an object member. at offset 7"},
      {R"({"a":})", "Invalid value. at offset 5"},
      {"{1:2}", "Missing a name for object member. at offset 1"},
      {"tru", "Invalid value. at offset 3"},
      {"nul!", "Invalid value. at offset 3"},
      {"-", "Invalid value. at offset 1"},
      {"+1", "Invalid value. at offset 0"},
      {".5", "Invalid value. at offset 0"},
      {"01", "The document root must not be followed by other values. at offset 1"},
      {"1.", "Miss fraction part in number. at offset 2"},
      {"1.e5", "Miss fraction part in number. at offset 2"},
      {"1e", "Miss exponent in number. at offset 2"},
      {"[1e+]", "Miss exponent in number. at offset 4"},
      {"[1,1e400]", "Number too big to be stored in double. at offset 3"},
      {R"("abc)", "Missing a closing quotation mark in string. at offset 4"},
      {"\"ab\0c\""s, "Missing a closing quotation mark in string. at offset 3"},
      {"\"a\tb\"", "Invalid escape character in string. at offset 2"},
      {R"("a\x")", "Invalid escape character in string. at offset 2"},
      {R"("a\u12G4")", "Incorrect hex digit after \\u escape in string. at offset 2"},
      {R"("a\ud800")", "The surrogate pair in string is invalid. at offset 2"},
      {R"("a\ud800\u0041")", "The surrogate pair in string is invalid. at offset 2"},
      {R"("a\ud800\u00")", "Incorrect hex digit after \\u escape in string. at offset 2"},
  };
  for (const auto& c : cases) {
    // The value starts out filled so that the last check of the loop can show that a refused text
    // leaves the caller's value untouched.
    Value v = Value("keep");
    std::string why;
    EXPECT_FALSE(rt::JSON::tryParse(c.text, v, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_EQ(v, Value("keep"));
  }
}

// Key order is part of a layout: row 3 has a, b, c and row 4 has b, a, and neither shares with its
// neighbour. Row 6 repeats "a": the last value wins but the key keeps its first place, so it is
// written as {"a":15,"b":14}.
TEST(JsonReader, RowsWithTheSameKeysShareOneLayoutAndOthersKeepTheirOwn) {
  // Rows that add, drop, reorder and repeat keys after rows of another layout.
  const std::string text =
      R"([{"a":1,"b":2},{"a":3,"b":4},{"a":5},{"a":6,"b":7,"c":8},{"b":9,"a":10},{"a":11,"b":12},)"
      R"({"a":13,"b":14,"a":15},{"a":16,"b":17},{"a":{"x":1},"b":{"x":2}},{"a":{"y":3},"b":{"x":4}}])";
  Value rows = rt::JSON::parse(text);
  EXPECT_EQ(rt::JSON::stringify(rows),
            R"([{"a":1,"b":2},{"a":3,"b":4},{"a":5},{"a":6,"b":7,"c":8},{"b":9,"a":10},{"a":11,"b":12},)"
            R"({"a":15,"b":14},{"a":16,"b":17},{"a":{"x":1},"b":{"x":2}},{"a":{"y":3},"b":{"x":4}}])");
  // Layouts are compared by address: two rows share one only if both point at the same shape
  // object, so equal keys in separate shapes would not pass.
  auto layout = [&](size_t row) { return rt::ValueAccess::object(rows[row])->shape.get(); };
  EXPECT_EQ(layout(0), layout(1));
  EXPECT_NE(layout(1), layout(2));
  EXPECT_NE(layout(3), layout(4));
  EXPECT_NE(layout(4), layout(5));
  // Only the keys count, not what is under them: rows 8 and 9 both have a, b although their inner
  // objects differ.
  EXPECT_EQ(layout(8), layout(9));
  // The same check one level down. In row 8 both inner objects have the key x and share a shape;
  // in row 9 one has y and the other x, so they must not.
  auto inner = [&](size_t row, const char* key) {
    return rt::ValueAccess::object(rows[row][key])->shape.get();
  };
  EXPECT_EQ(inner(8, "a"), inner(8, "b"));
  EXPECT_NE(inner(9, "a"), inner(9, "b"));
}

// The file name decides what is expected: a name starting with "deep-" must be refused for its
// nesting, and any other must be read. A new text in the directory is picked up without a change
// here, so it must be named accordingly.
TEST(JsonReader, TextsThatOnceBrokeTheReaderAreReadOrRefused) {
  const std::filesystem::path dir = std::filesystem::path(KESTROVE_TEST_SOURCE_DIR) / "fuzz/regressions/json";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string text = readFile(entry.path());
    const std::string name = entry.path().filename().string();
    Value v;
    std::string why;
    bool ok = rt::JSON::tryParse(text, v, &why);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (name.rfind("deep-", 0) == 0) {
      EXPECT_FALSE(ok) << name;
      EXPECT_EQ(why.rfind("nested deeper than 512 levels at offset ", 0), 0u) << why;
    } else {
      EXPECT_TRUE(ok) << name << ": " << why;
      Value again;
      // What was read must also be written as text the reader accepts. Only acceptance is checked,
      // not that both values are equal.
      EXPECT_TRUE(rt::JSON::tryParse(rt::JSON::stringify(v), again)) << name;
    }
    ++seen;
  }
  // Without a lower bound the test would pass on an empty directory, having checked nothing.
  EXPECT_GE(seen, 4);
}

}  // namespace

// The count made before anything is built: each array, object, string, number and literal, member
// names not counted, texts and escapes skipped whole; it stops just past the bound it is given.
TEST(JsonReader, ValuesAreCountedWithoutBuildingThem) {
  // The third row counts 7: the outer object, the 1, the array, its three literals and the "x".
  // The row with "a:b" counts 5, the array and four strings, because a colon inside a string must
  // not turn it into a member name.
  struct Case {
    const char* text;
    size_t values;
  } cases[] = {
      {"{}", 1},
      {"[{}, {}, {}]", 4},
      {R"({"a": 1, "b": [true, false, null], "c": "x"})", 7},
      {R"({"a" : {"b":{}}})", 3},
      {R"(["a:b", "\":", "\\", ":"])", 5},
      {R"({"k\"":"v:"})", 2},
      {"[-1.5e+3, 0, 12]", 4},
      {"  \n[\t]\r\n", 1},
      {R"(["中文", {"名": "值"}])", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::JSON::countValues(c.text), c.values) << c.text;
    rt::Value v;
    // Reading the same text as well proves that the row is valid JSON, so the count is tested on
    // documents the reader takes.
    EXPECT_TRUE(rt::JSON::tryParse(c.text, v)) << c.text;
  }
  std::string many = "[";
  for (int i = 0; i < 1000; ++i) many += i ? ",{}" : "{}";
  many += "]";
  EXPECT_EQ(rt::JSON::countValues(many), 1001u);
  // A result above the bound tells the caller that the text holds too much: 11 for a bound of 10.
  // With a bound of 1001 the array and its 1000 objects just fit and the count is exact.
  EXPECT_EQ(rt::JSON::countValues(many, 10), 11u);
  EXPECT_EQ(rt::JSON::countValues(many, 1001), 1001u);
  EXPECT_EQ(rt::JSON::countValues(""), 0u);
}
