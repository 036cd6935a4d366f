// Delayed GPU tweens, a GPU tween on a display-list object, and the juggler's delayed calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fl/Sprite.h"
#include "gpu/DisplayObject.h"
#include "gpu/Juggler.h"
#include "gpu/Tween.h"

namespace {

TEST(GpuDelayTest, NothingMovesDuringTheDelayAndTheStartIsReadWhenItHasPassed) {
  auto sprite = std::make_shared<gpu::Sprite>();
  auto tween = std::make_shared<gpu::Tween>(sprite, 0.2);
  tween->animate("x", 100);
  tween->setDelay(0.1);
  int completions = 0;
  tween->onComplete = [&] { ++completions; };
  gpu::Juggler juggler;
  juggler.add(tween);
  struct Step {
    double seconds, x;
    int completions;
  } steps[] = {
      {0.05, 0, 0},      // in the delay; the sprite is then moved to 50
      {0.1, 62.5, 0},    // 0.05 s past the delay: a quarter of the way from 50
      {0.1, 87.5, 0},    //
      {0.05, 100, 1},    // the end
      {1, 100, 1},
  };
  for (const auto& s : steps) {
    juggler.advanceTime(s.seconds);
    EXPECT_NEAR(sprite->x(), s.x, 1e-9);
    EXPECT_EQ(completions, s.completions);
    if (sprite->x() == 0) sprite->setX(50);
  }
  EXPECT_FALSE(juggler.contains(tween.get()));
}

TEST(GpuDelayTest, CardsDelayedInStepsArriveInTurn) {
  // Three cards, delays (n - 1 - i) x 0.03 s, 0.15 s each: the last card is the first to arrive.
  gpu::Juggler juggler;
  std::vector<std::shared_ptr<gpu::Sprite>> cards;
  std::vector<int> arrived;
  for (int i = 0; i < 3; ++i) {
    cards.push_back(std::make_shared<gpu::Sprite>());
    auto t = std::make_shared<gpu::Tween>(cards.back(), 0.15);
    t->animate("y", 367);
    t->setDelay((2 - i) * 0.03);
    t->onComplete = [&arrived, i] { arrived.push_back(i); };
    juggler.add(t);
  }
  for (int f = 0; f < 8; ++f) juggler.advanceTime(0.025);  // 0.2 s
  EXPECT_EQ(arrived, (std::vector<int>{2, 1}));
  EXPECT_EQ(cards[2]->y(), 367);
  EXPECT_NEAR(cards[0]->y(), 367 * (0.2 - 0.06) / 0.15, 1e-6);
  juggler.advanceTime(0.025);
  EXPECT_EQ(arrived, (std::vector<int>{2, 1, 0}));
}

// A display-list sprite whose y setter moves a partner too.
class Mirrored : public fl::Sprite {
 public:
  std::shared_ptr<fl::Sprite> partner = std::make_shared<fl::Sprite>();
  void setY(double v) override {
    fl::Sprite::setY(v);
    partner->setY(v * 2);
  }
};

TEST(GpuDelayTest, AGpuTweenWritesADisplayListObjectsPropertyThroughItsSetter) {
  auto m = std::make_shared<Mirrored>();
  auto tween = std::make_shared<gpu::Tween>(m, 1);
  tween->animate("y", 10);
  tween->animate("alpha", 0);
  gpu::Juggler juggler;
  juggler.add(tween);
  juggler.advanceTime(0.5);
  EXPECT_DOUBLE_EQ(m->y(), 5);
  EXPECT_DOUBLE_EQ(m->partner->y(), 10);
  juggler.advanceTime(0.5);
  EXPECT_DOUBLE_EQ(m->partner->y(), 20);
  EXPECT_DOUBLE_EQ(m->alpha(), 0);
}

TEST(GpuDelayTest, DelayedCallsWaitAtLeastOneAdvanceAndRunInTheOrderAdded) {
  gpu::Juggler juggler;
  std::vector<std::string> log;
  struct Case {
    const char* name;
    double delay;
  } cases[] = {{"a", 0.05}, {"zero", 0}, {"b", 0.05}, {"negative", -1}, {"tiny", 0.00001}, {"c", 0.04}};
  for (const auto& c : cases) {
    auto d = juggler.delayCall([&log, name = std::string(c.name)] { log.push_back(name); }, c.delay);
    EXPECT_GE(d->totalTime(), 0.0001);
  }
  EXPECT_TRUE(log.empty());
  juggler.advanceTime(1.0 / 30);
  EXPECT_EQ(log, (std::vector<std::string>{"zero", "negative", "tiny"}));
  // A call of no delay made during an advance waits for the next one.
  juggler.delayCall([&] { juggler.delayCall([&] { log.push_back("made in a call"); }, 0); }, 0);
  juggler.advanceTime(1.0 / 30);
  EXPECT_EQ(log, (std::vector<std::string>{"zero", "negative", "tiny", "a", "b", "c"}));
  juggler.advanceTime(1.0 / 30);
  EXPECT_EQ(log.back(), "made in a call");
  juggler.advanceTime(1);
  EXPECT_EQ(log.size(), 7u);
}

}  // namespace
