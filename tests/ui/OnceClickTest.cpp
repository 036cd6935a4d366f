// One armed click: the first click calls back once; arming again, dropping or the owner's end take the
// click off the target, which may outlive its owner (a shared guide clip).
#include "ui/OnceClick.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "fl/DisplayObject.h"
#include "fl/Sprite.h"

namespace {

void click(fl::DisplayObject& target) {
  fl::MouseEvent e(fl::MouseEvent::CLICK);
  target.dispatchEvent(e);
}

TEST(OnceClickTest, TheFirstClickCallsBackOnceAndNothingListensAfterIt) {
  auto clip = std::make_shared<fl::Sprite>();
  OnceClick once;
  int calls = 0;
  once.arm(clip, [&] { ++calls; });
  EXPECT_TRUE(once.armed());
  click(*clip);
  click(*clip);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(once.armed());
  EXPECT_FALSE(clip->hasEventListener(fl::MouseEvent::CLICK));
}

TEST(OnceClickTest, ArmingAgainDropsTheEarlierClickAndACallbackMayArmTheNext) {
  auto first = std::make_shared<fl::Sprite>();
  auto second = std::make_shared<fl::Sprite>();
  OnceClick once;
  int a = 0, b = 0, c = 0;
  once.arm(first, [&] { ++a; });
  once.arm(second, [&] {
    ++b;
    once.arm(second, [&] { ++c; });  // the next step's click, armed from this one's callback
  });
  click(*first);
  EXPECT_EQ(a, 0);
  EXPECT_FALSE(first->hasEventListener(fl::MouseEvent::CLICK));
  click(*second);
  click(*second);
  click(*second);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 1);
}

TEST(OnceClickTest, AnOwnerThatGoesLeavesNothingOnTheTargetAndANullTargetArmsNothing) {
  auto clip = std::make_shared<fl::Sprite>();
  int calls = 0;
  {
    std::optional<OnceClick> once;
    once.emplace();
    once->arm(clip, [&] { ++calls; });
    once.reset();
  }
  click(*clip);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(clip->hasEventListener(fl::MouseEvent::CLICK));

  OnceClick once;
  once.arm(clip, [&] { ++calls; });
  once.arm(nullptr, [&] { ++calls; });
  EXPECT_FALSE(once.armed());
  click(*clip);
  EXPECT_EQ(calls, 0);
}

}  // namespace
