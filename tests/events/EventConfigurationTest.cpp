// The special-event configuration: loose id equality, the first of two equal rows, a fresh row per
// look-up, undefined for an unknown id.
#include <gtest/gtest.h>

#include "services/SpecialEvents.h"
#include "support/ContentTables.h"
#include "support/ManualLoop.h"

namespace {

class EventConfigurationTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    ASSERT_TRUE(loadContentTable("events"));
  }
};

TEST_F(EventConfigurationTest, RowsAreFoundByLooseIdTheFirstOfTwoWinsAndNoneIsUndefined) {
  struct Case {
    rt::Value id;
    const char* dramaid;  // nullptr: undefined
  } cases[] = {
      {rt::Value(3), "803"},       {rt::Value("3"), "803"}, {rt::Value(9001), "901"},
      {rt::Value("9002"), "902"},  {rt::Value(4), nullptr}, {rt::Value(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.toString());
    rt::Value row = SpecialEvtHelper::getCFGById(c.id);
    if (!c.dramaid) {
      EXPECT_TRUE(row.isUndefined());
      continue;
    }
    ASSERT_TRUE(row.isObject());
    EXPECT_EQ(row["dramaid"].toString(), c.dramaid);
  }
}

TEST_F(EventConfigurationTest, AChangedRowNeverReachesALaterLookUp) {
  rt::Value row = SpecialEvtHelper::getCFGById(5);
  ASSERT_TRUE(row.isObject());
  row.set("name", "changed");
  EXPECT_EQ(SpecialEvtHelper::getCFGById(5)["name"].toString(), "冰霜巨人");
}

}  // namespace
