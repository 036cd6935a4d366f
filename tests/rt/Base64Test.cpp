/*
 * Pins Base64 both ways for zero, one and two padding characters and for bytes outside text;
 * decoding skips a newline but answers a false result for malformed text.
 */
#include <gtest/gtest.h>

#include "rt/Base64.h"

TEST(Base64, RoundTripAndRejects) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\x10", 3), "AP8Q"}};
  for (const auto& c : cases) {
    EXPECT_EQ(rt::base64Encode(c.bytes), c.text);
    EXPECT_EQ(rt::base64Decode(c.text), c.bytes);
  }
  EXPECT_EQ(rt::base64Decode("Zm9v\nYmFy"), "foobar");
  for (const char* bad : {"Zm9v!", "Zg==Zg", "Z", "Zg==="}) EXPECT_FALSE(rt::base64Decode(bad)) << bad;
}
