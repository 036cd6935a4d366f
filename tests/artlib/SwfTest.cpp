/*
 * Checks that a library cannot be built before Swf::init, that init keeps the first root it is
 * given, and that dispose leaves the library unusable; also that Clone makes independent copies.
 * The root is static, so the first test needs a process in which init has not yet run.
 */
#include <gtest/gtest.h>

#include "artlib/Clone.h"
#include "artlib/Swf.h"
#include "support/LogCapture.h"

namespace {

class SwfTest : public LogCaptureTest {};

rt::ByteArray packed(const std::string& json) {
  rt::ByteArray b = rt::ByteArray::fromString(json);
  b.compress();
  return b;
}

TEST_F(SwfTest, ALibraryNeedsInitAndInitKeepsTheFirstRoot) {
  try {
    Swf swf(packed("{}"), nullptr);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "要使用Swf，请先调用Swf.init");
  }
  auto first = std::make_shared<gpu::Sprite>(), second = std::make_shared<gpu::Sprite>();
  Swf::init(first);
  Swf::init(second);
  EXPECT_EQ(Swf::starlingRoot(), first);
  Swf swf(packed(R"({"img": {"img_a": [1, 2]}})"), nullptr, 24, "lib");
  EXPECT_EQ(swf.fps(), 24);
  EXPECT_EQ(swf.swfData()["img"]["img_a"][1].asNumber(), 2);
  EXPECT_TRUE(swf.swfUpdateManager());
  EXPECT_EQ(swf.textureSmoothing, "bilinear");
  swf.dispose(false);
  EXPECT_FALSE(swf.swfUpdateManager());
  EXPECT_TRUE(swf.swfData().isUndefined());
  EXPECT_THROW(swf.record("img", "img_a"), rt::Error);
}

TEST_F(SwfTest, CloneCopiesBytesFromTheStart) {
  rt::ByteArray b = rt::ByteArray::fromString("abc");
  // Moved off the start on purpose: a copy taken from the current position would hold just "c".
  b.setPosition(2);
  rt::ByteArray c = Clone::clone(b);
  EXPECT_EQ(c.position(), 0u);
  EXPECT_EQ(c.bytes(), b.bytes());
  c.writeByte('z');
  EXPECT_EQ(b.toString(), "abc");
  rt::Value v = rt::Value::object({{"a", rt::Value::array({1})}});
  rt::Value copy = Clone::clone(v);
  EXPECT_FALSE(copy["a"].sameReference(v["a"]));
}

}  // namespace
