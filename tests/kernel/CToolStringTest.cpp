/*
 * Pins how placeholders in a text are filled, from an object's keys or by argument position, and
 * how blanks are trimmed on each line.
 */
#include <gtest/gtest.h>

#include "kernel/CToolString.h"

namespace {

TEST(CToolStringTest, ReplaceByKeyAndByOrder) {
  EXPECT_EQ(CToolString::replaceStringByKey("{a}-{b}-{a}", rt::Value::object({{"a", 1}, {"b", "x"}})),
            "1-x-1");
  // Replacements run one after another over the result: "{a}{b}" becomes "{b}{b}", then "BB".
  EXPECT_EQ(CToolString::replaceStringByKey("{a}{b}", rt::Value::object({{"a", "{b}"}, {"b", "B"}})), "BB");
  EXPECT_EQ(CToolString::replaceStringByKey("{a}", nullptr), "{a}");
  EXPECT_EQ(CToolString::replaceStringByKey("{a}", rt::Value::object({{"a", 0.5}})), "0.5");
  EXPECT_EQ(CToolString::replaceStringByOrder("{1}/{0}", 3, "四"), "四/3");
}

TEST(CToolStringTest, TrimEachLine) {
  EXPECT_EQ(CToolString::trim("  ab c  "), "ab c");
  EXPECT_EQ(CToolString::trim("\t a \n  b\t"), "a\nb");
  EXPECT_EQ(CToolString::trim("   "), "");
  EXPECT_EQ(CToolString::trim("中 文"), "中 文");
}

}  // namespace
