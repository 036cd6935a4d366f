#include <gtest/gtest.h>

#include "kernel/CToolArray.h"
#include "rt/Json.h"

namespace {

std::string json(const rt::Value& v) { return rt::JSON::stringify(v); }

TEST(CToolArrayTest, FindByAttributeWithLooseEquality) {
  rt::Value rows =
      rt::JSON::parse(R"([{"id": 5, "n": "a"}, null, {"id": "5", "n": "b"}, {"n": "c"}, {"id": 6}])");
  EXPECT_EQ(CToolArray::findSingleByAttr(rows, "id", "5")["n"].asString(), "a");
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
  EXPECT_TRUE(CToolArray::contains(list, obj));
  EXPECT_FALSE(CToolArray::contains(list, rt::Value::object()));
}

TEST(CToolArrayTest, ConvertObjectToArrayWithSortOptions) {
  rt::Value obj =
      rt::JSON::parse(R"({"x": {"k": 10, "s": "b"}, "y": {"k": 9, "s": "B"}, "z": {"k": 100, "s": "a"}})");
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
  EXPECT_EQ(
      json(CToolArray::convertObject2Array(obj, "k", CToolArray::NUMERIC | CToolArray::RETURNINDEXEDARRAY)),
      "[1,0,2]");
}

TEST(CToolDicTest, MergeShallowAndMergeIntoACopy) {
  rt::Value a = rt::Value::object({{"a", 1}, {"b", 2}});
  rt::Value copy = CToolDic::mergeArray(a, rt::Value::object({{"b", 3}}));
  EXPECT_EQ(json(copy), R"({"a":1,"b":3})");
  EXPECT_EQ(json(a), R"({"a":1,"b":2})");
  rt::Value inner = rt::Value::array();
  CToolDic::merge2to1(a, rt::Value::object({{"c", inner}}));
  EXPECT_TRUE(a["c"].sameReference(inner));
  CToolDic::merge2to1(a, nullptr);
  EXPECT_EQ(a.size(), 3u);
}

}  // namespace
