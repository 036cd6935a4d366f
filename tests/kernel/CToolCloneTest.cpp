/*
 * Checks that CToolClone copies nested values deeply, so that source and copy can change apart,
 * and returns null and primitives as equal values.
 */
#include <gtest/gtest.h>

#include "kernel/CToolClone.h"
#include "rt/Json.h"

namespace {

TEST(CToolCloneTest, DeepCopyKeepsContentTypesAndInnerSharing) {
  rt::Value shared = rt::Value::array({"共享"});
  rt::Value obj = rt::Value::object({{"list", rt::Value::array({1, rt::Value::array({2, 3})})},
                                     {"n", 2.5},
                                     {"i", -3},
                                     {"s", "中文"},
                                     {"nil", nullptr},
                                     {"u", rt::Value()},
                                     {"x", shared},
                                     {"y", shared}});
  rt::Value copy = CToolClone::clone(obj);
  EXPECT_EQ(rt::JSON::stringify(copy), rt::JSON::stringify(obj));
  EXPECT_FALSE(copy.sameReference(obj));
  EXPECT_FALSE(copy["list"].sameReference(obj["list"]));
  EXPECT_FALSE(copy["list"][1].sameReference(obj["list"][1]));
  // x and y name one array in the source, so they must name one array in the copy, though a new
  // one. Copying at every reference would split them.
  EXPECT_TRUE(copy["x"].sameReference(copy["y"]));
  EXPECT_FALSE(copy["x"].sameReference(shared));
  // An undefined entry keeps its key; JSON text alone might not show a lost one.
  EXPECT_TRUE(copy.has("u"));
  EXPECT_TRUE(copy["u"].isUndefined());
  EXPECT_TRUE(copy["nil"].isNull());
  // Growing the copied list must leave the source at its two elements.
  copy["list"].push(9);
  EXPECT_EQ(obj["list"].size(), 2u);
}

TEST(CToolCloneTest, NullAndPrimitives) {
  EXPECT_TRUE(CToolClone::clone(nullptr).isNull());
  EXPECT_EQ(CToolClone::clone(5), rt::Value(5));
  EXPECT_EQ(CToolClone::clone("t"), rt::Value("t"));
}

}  // namespace
