// A library's ticker runs on the GPU engine's frames: it stands still while the engine is stopped.
#include <gtest/gtest.h>

#include <memory>

#include "ArtFixture.h"
#include "artlib/SwfUpdateManager.h"

namespace {

struct Counting : ISwfAnimation {
  int updates = 0;
  gpu::Stage* on = nullptr;
  void update() override { ++updates; }
  gpu::Stage* animationStage() override { return on; }
  std::string animationName() const override { return "counting"; }
};

class StoppedEngineTickerTest : public ArtTest {
 protected:
  void TearDown() override {
    engine.reset();
    ArtTest::TearDown();
  }
};

TEST_F(StoppedEngineTickerTest, TheTickerFreezesWhileTheEngineIsStoppedAndGoesOnWhenStarted) {
  engine = makeEngine();
  engine->start();
  advance(40);  // the engine's first frame (still at 30 a second) makes its root
  auto engineRoot = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(engine->root());
  ASSERT_TRUE(engineRoot);
  auto ticker = std::make_shared<SwfUpdateManager>(50, engineRoot, "lib");
  auto a = std::make_shared<Counting>();
  a->on = engine->stage().get();
  ticker->addSwfAnimation(a);
  struct Step {
    bool started;
    int frames, updates;
  } steps[] = {{true, 2, 2}, {false, 3, 2}, {true, 2, 4}};
  for (const auto& s : steps) {
    if (s.started)
      engine->start();
    else
      engine->stop();
    for (int i = 0; i < s.frames; ++i) advance(20);
    EXPECT_EQ(a->updates, s.updates) << (s.started ? "started" : "stopped");
  }
  ticker->dispose();
}

}  // namespace
