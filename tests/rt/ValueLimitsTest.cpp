// Outside input that is too deep, numbers that broke the reader, values that contain themselves, and
// objects that share their key layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "rt/Value.h"

using rt::Value;

namespace {

std::string nested(int levels, const char* open, const char* close, const char* inner = "1") {
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

// [[[...[7]...]]] with the given number of arrays.
Value nestedArrays(int levels) {
  Value v = Value::array({7});
  for (int i = 1; i < levels; ++i) v = Value::array({v});
  return v;
}

int errorId(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.errorID();
  }
  return 0;
}

TEST(JsonLimits, TextNestedDeeperThanTheBoundIsMalformed) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {nested(512, "[", "]"), true},       {nested(513, "[", "]"), false},
      {nested(512, "{\"a\":", "}"), true}, {nested(513, "{\"a\":", "}"), false},
      {std::string(200000, '['), false},  // a reply like this used to overflow the stack
  };
  for (const auto& c : cases) {
    Value out = Value("keep");
    std::string why;
    EXPECT_EQ(rt::JSON::tryParse(c.text, out, &why), c.ok) << c.text.size();
    if (!c.ok) {
      EXPECT_EQ(out, Value("keep"));
      EXPECT_NE(why.find("nested deeper than 512 levels"), std::string::npos) << why;
    }
  }
}

TEST(JsonLimits, ATextBuildsAtMostTheSettingsNumberOfValues) {
  // Arrays and objects count one each, besides what they hold; keys do not count.
  struct Case {
    const char* setting;
    std::string text;
    bool ok;
  } cases[] = {
      {"4", "[0,0,0]", true},
      {"4", "[0,0,0,0]", false},
      {"4", R"({"a":[1],"b":{}})", true},
      {"4", R"({"a":[1],"b":{},"c":"x"})", false},
      {"4", R"([[[[]]]])", true},
      {"4", R"([[[[[]]]]])", false},
  };
  for (const auto& c : cases) {
    rt::Settings::o().set(rt::JSON::kMaxValuesSetting, c.setting);
    Value out = Value("keep");
    std::string why;
    EXPECT_EQ(rt::JSON::tryParse(c.text, out, &why), c.ok) << c.setting << " " << c.text;
    if (!c.ok) {
      EXPECT_EQ(out, Value("keep"));
      EXPECT_NE(why.find("more values than allowed (json.maxValues)"), std::string::npos) << why;
    }
  }
  // Unset or unusable: the default.
  for (const char* setting : {"", "0", "x", "12y"}) {
    rt::Settings::o().set(rt::JSON::kMaxValuesSetting, setting);
    EXPECT_EQ(rt::JSON::maxValues(), rt::JSON::kDefaultMaxValues) << setting;
  }
  rt::Settings::o().unset(rt::JSON::kMaxValuesSetting);
  EXPECT_EQ(rt::JSON::maxValues(), rt::JSON::kDefaultMaxValues);
}

// Several texts that share one budget of values (an archive's members, a session's second): each takes
// what it builds; one that would build more than is left fails, takes nothing and says it was the budget.
TEST(JsonLimits, TextsSharingABudgetTakeWhatTheyBuildAndStopAtWhatIsLeft) {
  struct Case {
    const char* text;
    bool ok;
    size_t leftAfter;
    bool pastBudget;
  } cases[] = {
      {"[1,2,3]", true, 6, false},   // four values of ten
      {"{\"a\":{}}", true, 4, false},  // two
      {"[[],[],[],[]]", false, 4, true},  // five: more than the four left
      {"[1,", false, 4, false},      // malformed: not the budget's doing
      {"[1,2,3]", true, 0, false},   // exactly the four left
      {"0", false, 0, true},
  };
  size_t left = 10;
  for (const auto& c : cases) {
    Value out = Value("keep");
    std::string why;
    bool past = !c.pastBudget;
    EXPECT_EQ(rt::JSON::tryParseWithin(c.text, left, out, &why, &past), c.ok) << c.text;
    EXPECT_EQ(left, c.leftAfter) << c.text;
    EXPECT_EQ(past, c.pastBudget) << c.text << " " << why;
    if (!c.ok) {
      EXPECT_EQ(out, Value("keep")) << c.text;
    }
  }
  // A budget larger than the bound of one text leaves that bound in force, and it is no budget failure.
  rt::Settings::o().set(rt::JSON::kMaxValuesSetting, "3");
  left = 100;
  Value out;
  std::string why;
  bool past = true;
  EXPECT_FALSE(rt::JSON::tryParseWithin("[1,2,3]", left, out, &why, &past));
  EXPECT_FALSE(past);
  EXPECT_EQ(left, 100u);
  EXPECT_NE(why.find("more values than allowed (json.maxValues)"), std::string::npos) << why;
  rt::Settings::o().unset(rt::JSON::kMaxValuesSetting);
}

TEST(JsonLimits, NumbersReadAsTheirCorrectlyRoundedValue) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"-3", -3},
      {"1.5", 1.5},
      {"0.1", 0.1},
      {"61.5", 61.5},
      {"4294967296", 4294967296.0},
      {"-2147483649", -2147483649.0},
      {"9007199254740993", 9007199254740992.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e+21", 1e21},
      {"2.5E-3", 0.0025},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1e-400", 0},
      // These read past a table of the old reader, or overflowed its exponent.
      {"440000.57576356444444E-344", std::strtod("440000.57576356444444E-344", nullptr)},
      {"4400000000000000000000000000000000000.5757635644444E-378",
       std::strtod("4400000000000000000000000000000000000.5757635644444E-378", nullptr)},
      {"1e-2147483649", 0},
      {"0.0000000000000000000000000000000000000000000000000000000000001e-99999999999", 0},
  };
  for (const auto& c : cases) {
    Value v;
    ASSERT_TRUE(rt::JSON::tryParse(c.text, v)) << c.text;
    EXPECT_EQ(v.asNumber(), c.value) << c.text;
    EXPECT_EQ(rt::JSON::parse(std::string("[") + c.text + "]")[0].asNumber(), c.value) << c.text;
  }
  // "-0" reads as 0, "-0.0" as negative zero, as before.
  EXPECT_FALSE(std::signbit(rt::JSON::parse("-0").asNumber()));
  EXPECT_TRUE(std::signbit(rt::JSON::parse("-0.0").asNumber()));
  for (const char* tooBig : {"1e400", "-1e400", "1797693134862315800000e288"}) {
    Value v = Value("keep");
    EXPECT_FALSE(rt::JSON::tryParse(tooBig, v)) << tooBig;
    EXPECT_EQ(v, Value("keep"));
  }
}

TEST(ValueLimits, AnArrayInsideItselfPrintsOnce) {
  Value a = Value::array({1, 2});
  a.push(a);
  EXPECT_EQ(a.toString(), "1,2,");
  Value b = Value::array({a, 3});
  EXPECT_EQ(b.toString(), "1,2,,3");
  EXPECT_TRUE(Value::looseEquals(a, Value("1,2,")));
  a.clear();  // break the cycle so that nothing leaks
}

TEST(ValueLimits, ArraysDeeperThanTheBoundAreLeftOutOfTheirText) {
  EXPECT_EQ(nestedArrays(3).toString(), "7");
  EXPECT_EQ(nestedArrays(Value::kMaxDepth).toString(), "7");
  EXPECT_EQ(nestedArrays(Value::kMaxDepth + 1).toString(), "");
}

TEST(ValueLimits, StringifyOfAValueInsideItselfThrowsTheRuntimesTypeError) {
  Value o = Value::object({{"a", 1}});
  Value list = Value::array({o});
  o.set("list", list);
  try {
    rt::JSON::stringify(o);
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.name(), "TypeError");
    EXPECT_EQ(e.errorID(), 1129);
    EXPECT_STREQ(e.what(), "Error #1129: Cyclic structure cannot be converted to JSON string.");
  }
  EXPECT_EQ(errorId([&] { rt::JSON::stringify(list); }), 1129);
  o.remove("list");

  // The same value twice, side by side, is no cycle.
  Value shared = Value::array({1});
  EXPECT_EQ(rt::JSON::stringify(Value::array({shared, shared})), "[[1],[1]]");
}

TEST(ValueLimits, WalkersStopAtTheDepthBoundWithTheRuntimesStackOverflowError) {
  Value deepest = nestedArrays(Value::kMaxDepth);
  EXPECT_NO_THROW(rt::JSON::stringify(deepest));
  EXPECT_NO_THROW(deepest.clone());
  Value tooDeep = nestedArrays(Value::kMaxDepth + 1);
  EXPECT_EQ(errorId([&] { rt::JSON::stringify(tooDeep); }), 1023);
  EXPECT_EQ(errorId([&] { tooDeep.clone(); }), 1023);
  // What the reader accepts, the writer writes back.
  Value parsed = rt::JSON::parse(nested(512, "{\"a\":", "}"));
  EXPECT_EQ(rt::JSON::stringify(parsed), nested(512, "{\"a\":", "}"));
}

TEST(ValueLimits, RowsOfATableShareKeysButNotTheirChanges) {
  Value rows = rt::JSON::parse(R"([{"id":1,"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":0},)"
                               R"({"id":2,"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":0},)"
                               R"({"id":3,"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":0}])");
  rows[0].set("extra", 5);
  EXPECT_TRUE(rows[1].remove("id"));
  rows[2].set("h", 9);
  EXPECT_EQ(rows[0].keys().back(), "extra");
  EXPECT_EQ(rows[0]["extra"], Value(5));
  EXPECT_EQ(rows[0]["id"], Value(1));
  EXPECT_FALSE(rows[1].has("extra"));
  EXPECT_FALSE(rows[1].has("id"));
  EXPECT_EQ(rows[1]["a"], Value(0));
  EXPECT_EQ(rows[1].keys().front(), "a");
  EXPECT_EQ(rows[2]["id"], Value(3));
  EXPECT_EQ(rows[2]["h"], Value(9));
  EXPECT_EQ(rows[2].size(), 9u);
  EXPECT_FALSE(rows[2].has("extra"));

  Value copy = rows[2].clone();
  copy.set("more", 1);
  copy.set("a", 2);
  EXPECT_FALSE(rows[2].has("more"));
  EXPECT_EQ(rows[2]["a"], Value(0));
  EXPECT_EQ(rt::JSON::stringify(copy),
            R"({"id":3,"a":2,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":9,"more":1})");
}

}  // namespace
