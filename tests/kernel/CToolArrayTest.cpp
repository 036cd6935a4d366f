/*
 * Pins down how CToolArray searches and sorts dynamic values and how CToolDic merges objects.
 * Inputs mostly come from JSON text and many results go back to JSON text, so one string
 * comparison covers content, element order and the difference between 5 and "5". Attribute lookups
 * compare loosely while contains compares strictly, and the sort cases show how option flags
 * combine. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/CToolArray.h"
#include "rt/Json.h"

namespace {

std::string json(const rt::Value& v) { return rt::JSON::stringify(v); }

TEST(CToolArrayTest, FindByAttributeWithLooseEquality) {
  rt::Value rows =
      rt::JSON::parse(R"([{"id": 5, "n": "a"}, null, {"id": "5", "n": "b"}, {"n": "c"}, {"id": 6}])");
  EXPECT_EQ(CToolArray::findSingleByAttr(rows, "id", "5")["n"].asString(), "a");
  // The null row turns up neither here nor in the complement below: two matches and two others
  // account for four of the five rows.
  EXPECT_EQ(json(CToolArray::findMultiByAttr(rows, "id", 5)), R"([{"id":5,"n":"a"},{"id":"5","n":"b"}])");
  EXPECT_EQ(json(CToolArray::findNotMultiByAttr(rows, "id", 5)), R"([{"n":"c"},{"id":6}])");
  EXPECT_EQ(CToolArray::findSingleByAttr(rows, "id", nullptr)["n"].asString(), "c");  // null equals missing
  EXPECT_TRUE(CToolArray::findSingleByAttr(rows, "id", 7).isNull());
  EXPECT_TRUE(CToolArray::findSingleByAttr(rt::Value::array(), "id", 5).isNull());
}

TEST(CToolArrayTest, ContainsIsStrict) {
  rt::Value obj = rt::Value::object();
  rt::Value list = rt::Value::array({1, "2", obj});
  EXPECT_TRUE(CToolArray::contains(list, 1));
  EXPECT_FALSE(CToolArray::contains(list, "1"));
  EXPECT_FALSE(CToolArray::contains(list, 2));
  // Objects match by reference. The list holds this very object, while the fresh empty object
  // below has equal content but is not found.
  EXPECT_TRUE(CToolArray::contains(list, obj));
  EXPECT_FALSE(CToolArray::contains(list, rt::Value::object()));
}

TEST(CToolArrayTest, ConvertObjectToArrayWithSortOptions) {
  rt::Value obj =
      rt::JSON::parse(R"({"x": {"k": 10, "s": "b"}, "y": {"k": 9, "s": "B"}, "z": {"k": 100, "s": "a"}})");
  // Each result lists the k values in output order. A null sortOn keeps the order of the object's
  // keys; as texts "10" < "100" < "9", so NUMERIC is needed to get 9, 10, 100.
  struct Case {
    rt::Value sortOn;
    int options;
    const char* result;
  } cases[] = {
      {nullptr, 0, R"([10,9,100])"},
      {"k", 0, R"([10,100,9])"},  // as texts
      {"k", CToolArray::NUMERIC, R"([9,10,100])"},
      {"k", CToolArray::NUMERIC | CToolArray::DESCENDING, R"([100,10,9])"},
      {"s", 0, R"([9,100,10])"},                                                     // "B" < "a" < "b"
      {"s", CToolArray::CASEINSENSITIVE | CToolArray::UNIQUESORT, R"([10,9,100])"},  // b == B: unsorted
      {rt::Value::array({"s"}), CToolArray::CASEINSENSITIVE, R"([100,10,9])"},
  };
  for (const auto& c : cases) {
    rt::Value out = CToolArray::convertObject2Array(obj, c.sortOn, c.options);
    rt::Value keys = rt::Value::array();
    for (const auto& v : out.items()) keys.push(v["k"]);
    EXPECT_EQ(json(keys), c.result) << c.sortOn.toString() << " " << c.options;
  }
  // RETURNINDEXEDARRAY gives positions instead of rows: k is 10, 9, 100 at positions 0, 1, 2, so
  // ascending order is 1, 0, 2.
  EXPECT_EQ(
      json(CToolArray::convertObject2Array(obj, "k", CToolArray::NUMERIC | CToolArray::RETURNINDEXEDARRAY)),
      "[1,0,2]");
}

TEST(CToolArrayTest, SortOnSeveralFieldsEachWithItsOwnOptions) {
  auto ids = [](const rt::Value& rows) {
    std::string out;
    for (const auto& r : rows.items()) out += r["id"].toString() + " ";
    return out;
  };
  const rt::Value rows = rt::JSON::parse(R"([{"id": 1, "r": 2, "lv": "9", "o": 30}, {"id": 2, "r": 1, "lv": "10", "o": 4},
      {"id": 3, "r": 2, "lv": "10", "o": 100}, {"id": 4, "r": 1, "lv": "10", "o": 12}, {"id": 5, "r": "x", "lv": "1", "o": 7}])");
  const int N = CToolArray::NUMERIC, D = CToolArray::DESCENDING;
  // In the case with a key per option, rows 2 and 4 tie on r = 1 and descending o puts 12 before
  // 4; rows 3 and 1 follow with 100 before 30, and row 5 comes last because "x" is no number.
  struct Case {
    const char* what;
    rt::Value names, options;
    const char* order;
  } cases[] = {
      {"text: \"10\" before \"9\"", "lv", 0, "5 2 3 4 1 "},
      {"numbers, no number last", "r", N, "2 4 1 3 5 "},
      {"numbers descending", "o", N | D, "3 1 4 5 2 "},
      {"a key per option", rt::Value::array({"r", "o"}), rt::Value::array({N, N | D}), "4 2 3 1 5 "},
      {"one option for every key", rt::Value::array({"lv", "o"}), N, "5 1 2 4 3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(CToolArray::sortOn(rows, c.names, c.options)), c.order) << c.what;
  EXPECT_EQ(ids(rows), "1 2 3 4 5 ");  // the input is left as it was
  // Many keys that are no number among numbers keep the sort well defined.
  rt::Value mixed = rt::Value::array();
  for (int i = 0; i < 200; ++i) mixed.push(rt::Value::object({{"id", i}, {"r", i % 3 == 0 ? rt::Value("x") : rt::Value(i % 7)}}));
  const rt::Value sorted = CToolArray::sortOn(mixed, "r", N);
  for (size_t i = 1; i < sorted.size(); ++i) {
    const double a = sorted[i - 1]["r"].toNumber(), b = sorted[i]["r"].toNumber();
    // Texts turn into NaN here and must form the tail: b may be NaN after anything, but a number
    // after NaN fails, as does a falling pair.
    EXPECT_TRUE(std::isnan(b) || (!std::isnan(a) && a <= b)) << i;
  }
}

TEST(CToolDicTest, MergeShallowAndMergeIntoACopy) {
  rt::Value a = rt::Value::object({{"a", 1}, {"b", 2}});
  rt::Value copy = CToolDic::mergeArray(a, rt::Value::object({{"b", 3}}));
  EXPECT_EQ(json(copy), R"({"a":1,"b":3})");
  EXPECT_EQ(json(a), R"({"a":1,"b":2})");
  rt::Value inner = rt::Value::array();
  // This merge changes its first argument in place and stores the same inner array, not a copy.
  // The null merge below adds nothing, so a keeps its three keys.
  CToolDic::merge2to1(a, rt::Value::object({{"c", inner}}));
  EXPECT_TRUE(a["c"].sameReference(inner));
  CToolDic::merge2to1(a, nullptr);
  EXPECT_EQ(a.size(), 3u);
}

}  // namespace
