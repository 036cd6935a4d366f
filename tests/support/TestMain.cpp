// Every test program's main: the environment the tests expect, then GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  // Where the sources and the packed sample content are, unless the caller says otherwise; dates are
  // read in the game's time zone.
  setenv("KESTROVE_SOURCE_DIR", KESTROVE_TEST_SOURCE_DIR, 0);
  setenv("KESTROVE_BUNDLE_DIR", KESTROVE_TEST_BUNDLE_DIR, 0);
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
