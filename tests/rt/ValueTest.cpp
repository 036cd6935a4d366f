/*
 * Pins down how rt::Value, its number and text helpers and rt::JSON follow JavaScript semantics:
 * truthiness, loose and strict equality, conversions, shared references and key order. Several
 * tests are tables of inputs and expected results run through one loop, with the values streamed
 * into the failure message so that a broken row can be told apart. The JSON tests build on the
 * same Value rules, since they compare parsed results with Value's equality and expect keys to
 * stay in insertion order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rt/Json.h"
#include "rt/ToFixed.h"
#include "rt/Value.h"

using rt::Value;

// The content of a string is not interpreted: "0" and "false" are truthy because they aren't
// empty. Containers are truthy even when empty, and NaN and -0.0 are falsy like 0.
TEST(Value, Truthiness) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Value v;
    bool truthy;
  } cases[] = {
      {Value(), false},        {Value(nullptr), false}, {Value(false), false},  {Value(0), false},
      {Value(-0.0), false},    {Value(nan), false},     {Value(""), false},     {Value(true), true},
      {Value(0.1), true},      {Value("0"), true},      {Value("false"), true}, {Value::array(), true},
      {Value::object(), true}, {Value(-1), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.truthy(), c.truthy) << c.v.typeName() << " " << c.v.toString();
}

// Loose equality converts before it compares: true and "1" both become 1, and an array becomes its
// joined text, so [1,2] equals "1,2". Null and undefined equal each other but not 0. Two arrays
// are compared by reference, which is why arr equals itself but not a second array with the same
// elements.
TEST(Value, LooseAndStrictEquality) {
  Value arr = Value::array({1, 2});
  struct Case {
    Value a, b;
    bool loose, strict;
  } cases[] = {
      {Value(5), Value("5"), true, false},
      {Value(nullptr), Value(), true, false},
      {Value(nullptr), Value(0), false, false},
      {Value(), Value(0), false, false},
      {Value(true), Value(1), true, false},
      {Value(true), Value("1"), true, false},
      {Value(false), Value(""), true, false},
      {Value("abc"), Value("abc"), true, true},
      {Value(0), Value(""), true, false},
      {Value(std::nan("")), Value(std::nan("")), false, false},
      {arr, arr, true, true},
      {arr, Value::array({1, 2}), false, false},
      {arr, Value("1,2"), true, false},
      {Value(1.5), Value(1.5), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value::looseEquals(c.a, c.b), c.loose) << c.a.toString() << " == " << c.b.toString();
    // Swapped operands, because the conversion depends on which side has which type while the
    // result must not.
    EXPECT_EQ(Value::looseEquals(c.b, c.a), c.loose) << c.b.toString() << " == " << c.a.toString();
    EXPECT_EQ(Value::strictEquals(c.a, c.b), c.strict) << c.a.toString() << " === " << c.b.toString();
  }
}

TEST(Value, NumberToTextAndBack) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {
      {3, "3"},
      {-3, "-3"},
      {0.5, "0.5"},
      {123.9, "123.9"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1e-7, "1e-7"},
      {0.000001, "0.000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "0"},
      {1.5e300, "1.5e+300"},
      {4294967296.0, "4294967296"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::numberToText(c.n), c.text);
    // Minus zero prints as "0", so its sign can't come back from the text and plain 0 is expected
    // for that row.
    EXPECT_EQ(Value(c.text).toNumber(), c.n == 0 ? 0 : c.n) << c.text;
  }
  EXPECT_EQ(Value(std::nan("")).toString(), "NaN");
  EXPECT_EQ(Value(HUGE_VAL).toString(), "Infinity");
}

// Rounding works on the exact binary value. 1.005 is stored slightly below 1.005 and gives "1.00";
// 1.45 likewise gives "1.4". Exact ties go away from zero: 2.5 gives "3" and -1.25 gives "-1.3". A
// negative number that rounds to zero keeps its sign, as -0.04 does, while -0.0 prints without
// one. At 1e21 the digit count is ignored and the plain number text is returned.
TEST(Value, ToFixedRoundsAsTheRuntimeDoes) {
  struct Case {
    double n;
    int digits;
    const char* text;
  } cases[] = {
      {77.77777777777777, 1, "77.8"}, {0, 1, "0.0"},   {2.5, 0, "3"},        {0.5, 0, "1"},
      {1.005, 2, "1.00"},             {1.45, 1, "1.4"}, {-1.25, 1, "-1.3"},  {-0.04, 1, "-0.0"},
      {-0.0, 1, "0.0"},               {99.96, 1, "100.0"}, {1e21, 2, "1e+21"}, {123.456, 5, "123.45600"},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::toFixed(c.n, c.digits), c.text) << c.n << " " << c.digits;
}

TEST(Value, Conversions) {
  // toNumber takes the whole text or nothing: surrounding blanks are dropped and a 0x prefix means
  // hexadecimal, but the trailing letters of "12abc" make it NaN.
  EXPECT_EQ(Value(" 42 ").toNumber(), 42);
  EXPECT_EQ(Value("0x1F").toNumber(), 31);
  EXPECT_TRUE(std::isnan(Value("12abc").toNumber()));
  EXPECT_EQ(Value("").toNumber(), 0);
  EXPECT_EQ(Value(nullptr).toNumber(), 0);
  EXPECT_TRUE(std::isnan(Value().toNumber()));

  // parseInt and parseFloat read the longest valid prefix and drop the rest, so "1.2.3" gives 1.2.
  // With no digit to read they give NaN.
  EXPECT_EQ(rt::parseInt("12abc"), 12);
  EXPECT_EQ(rt::parseInt("  -0x1f"), -31);
  EXPECT_EQ(rt::parseInt("ff", 16), 255);
  EXPECT_TRUE(std::isnan(rt::parseInt("abc")));
  EXPECT_EQ(rt::parseFloat("1.2.3"), 1.2);
  EXPECT_EQ(rt::parseFloat("  3.5e2xyz"), 350);
  EXPECT_TRUE(std::isnan(rt::parseFloat(".")));

  // toInt cuts the fraction off towards zero, then wraps modulo 2^32 into the signed range:
  // 4294967295 - 4294967296 gives -1. toUint wraps the same way into the unsigned range. NaN
  // becomes 0.
  EXPECT_EQ(Value(3.9).toInt(), 3);
  EXPECT_EQ(Value(-3.9).toInt(), -3);
  EXPECT_EQ(Value(4294967295.0).toInt(), -1);
  EXPECT_EQ(Value(-1).toUint(), 4294967295u);
  EXPECT_EQ(Value("7.8").toInt(), 7);
  EXPECT_EQ(Value(std::nan("")).toInt(), 0);
  EXPECT_EQ(Value(2147483648.0).toInt(), -2147483648);
}

TEST(Value, SharingAndClone) {
  Value a = Value::object({{"list", Value::array({1, 2})}});
  Value alias = a;
  alias.set("x", 1);
  EXPECT_EQ(a["x"], Value(1));  // shared by reference
  // The lookup hands back a Value that shares the nested array, so push changes the list inside a
  // and not a temporary copy.
  a["list"].push(3);
  EXPECT_EQ(alias["list"].size(), 3u);

  Value copy = a.clone();
  copy["list"].push(4);
  copy.set("x", 2);
  EXPECT_EQ(a["list"].size(), 3u);
  EXPECT_EQ(a["x"], Value(1));
  EXPECT_FALSE(copy["list"].sameReference(a["list"]));

  // Shared references stay shared in the copy, and a cycle is copied as a cycle.
  Value shared = Value::array({1});
  Value twice = Value::object({{"a", shared}, {"b", shared}});
  // If clone copied each reference separately, c2 would hold two arrays and a change to one would
  // miss the other.
  Value c2 = twice.clone();
  EXPECT_TRUE(c2["a"].sameReference(c2["b"]));
  EXPECT_FALSE(c2["a"].sameReference(shared));
  Value loop = Value::object();
  loop.set("self", loop);
  // loop contains itself, so a clone that didn't remember what it had already copied would never
  // finish.
  Value c3 = loop.clone();
  EXPECT_TRUE(c3["self"].sameReference(c3));
  loop.remove("self");  // break the cycles so that nothing leaks
  c3.remove("self");
}

// Reading from a kind that has no such member gives undefined instead of failing, so a chain of
// lookups into absent data needs no check at each step.
TEST(Value, MissingKeysAndWrongKindsAreUndefined) {
  Value n(5);
  EXPECT_TRUE(n["a"].isUndefined());
  EXPECT_TRUE(n[3].isUndefined());
  EXPECT_TRUE(Value()["a"]["b"]["c"].isUndefined());
  n.set("a", 1);  // ignored, no crash
  n.push(1);
  EXPECT_TRUE(Value::object()["nope"].isUndefined());
  EXPECT_TRUE(Value::array({1})[5].isUndefined());
  EXPECT_EQ(Value::array({1, 2})["length"], Value(2));
}

// The keys go in from k40 down to k1, so neither numeric nor alphabetical sorting could pass for
// insertion order.
TEST(Value, InsertionOrderSurvivesGrowthAndRemoval) {
  Value o = Value::object();
  std::vector<std::string> expected;
  for (int i = 40; i > 0; --i) {
    o.set("k" + std::to_string(i), i);
    expected.push_back("k" + std::to_string(i));
  }
  o.set("k20", 0);  // overwriting keeps the place
  EXPECT_EQ(o.keys(), expected);
  EXPECT_TRUE(o.remove("k30"));
  expected.erase(std::find(expected.begin(), expected.end(), "k30"));
  EXPECT_EQ(o.keys(), expected);
  // k20 and k1 were added after k30, so these lookups show that entries behind a removed key are
  // still found.
  EXPECT_EQ(o["k20"], Value(0));
  EXPECT_EQ(o["k1"], Value(1));
  EXPECT_FALSE(o.has("k30"));
  EXPECT_TRUE(o.has("k1"));
}

TEST(Json, RoundTripKeepsOrderAndChineseText) {
  const std::string text =
      R"({"z":1,"a":[1,2.5,-3,true,null,"x"],"名字":"确定退出？","nested":{"b":{"c":[]}},"big":1e+21})";
  Value v = rt::JSON::parse(text);
  EXPECT_EQ(v.keys(), (std::vector<std::string>{"z", "a", "名字", "nested", "big"}));
  EXPECT_EQ(v["名字"].asString(), "确定退出？");
  EXPECT_EQ(v["a"][1], Value(2.5));
  EXPECT_TRUE(v["a"][4].isNull());
  EXPECT_EQ(rt::JSON::stringify(v), text);
  // The unicode escape is decoded and written back as plain UTF-8, while the newline is escaped
  // again.
  EXPECT_EQ(rt::JSON::stringify(rt::JSON::parse(R"("\u786e\n")")), "\"确\\n\"");
}

// Undefined and function members vanish together with their keys, whereas NaN keeps its key.
TEST(Json, StringifySkipsUndefinedAndFunctionsAndWritesNaNAsNull) {
  Value v = Value::object({{"u", Value()},
                           {"f", Value::function([](const rt::ValueList&) { return Value(); })},
                           {"n", std::nan("")},
                           {"i", 3}});
  EXPECT_EQ(rt::JSON::stringify(v), R"({"n":null,"i":3})");
}

TEST(Json, MalformedTextIsAnErrorNotACrash) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "1 2", "\"abc"}) {
    // Holds a value beforehand, so that a failed tryParse can be seen to leave it untouched.
    Value out = Value("keep");
    EXPECT_FALSE(rt::JSON::tryParse(bad, out)) << bad;
    EXPECT_EQ(out, Value("keep"));
    EXPECT_THROW(rt::JSON::parse(bad), rt::JsonError) << bad;
  }
  EXPECT_EQ(rt::JSON::parse(" [1] ")[0], Value(1));
}

TEST(Json, DuplicateKeysKeepTheLastValueAtTheFirstPlace) {
  Value v = rt::JSON::parse(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(v.keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v["a"], Value(3));
  // The same with an object large enough for a hash index.
  Value big = rt::JSON::parse(R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k2":22,"k8":8})");
  // Ten members are written but k2 comes twice, so nine remain. The later value goes into the
  // existing entry, which keeps k2 at position 2.
  EXPECT_EQ(big.size(), 9u);
  EXPECT_EQ(big["k2"], Value(22));
  EXPECT_EQ(big.keys()[2], "k2");
  EXPECT_EQ(big["k8"], Value(8));
  big.set("k9", 9);
  EXPECT_EQ(big["k9"], Value(9));
  EXPECT_EQ(rt::JSON::stringify(big).substr(0, 24), R"({"k0":0,"k1":1,"k2":22,")");
}
