// The main stage and the frame register belong to the runtime and go with it in its order.
#include <gtest/gtest.h>

#include <memory>

#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "rt/Runtime.h"

namespace {

// A display object that notes, as it goes, whether its runtime is still the current one.
class Watched : public fl::Sprite {
 public:
  ~Watched() override {
    if (runtime) *sawItsRuntime = &rt::Runtime::current() == runtime && runtime->tearingDown();
  }
  rt::Runtime* runtime = nullptr;
  bool* sawItsRuntime = nullptr;
};

}  // namespace

TEST(RuntimeStageTest, AStageObjectListeningForEnterFrameGoesWithTheRuntimeBeforeItsFrameRegister) {
  std::weak_ptr<Watched> watch;
  std::weak_ptr<fl::Stage> stage;
  int frames = 0;
  bool sawItsRuntime = false;
  {
    rt::Runtime runtime(std::make_shared<rt::ManualClock>());
    auto o = std::make_shared<Watched>();
    o->runtime = &runtime;
    o->sawItsRuntime = &sawItsRuntime;
    o->addEventListener(rt::Event::ENTER_FRAME, rt::EventListener([&frames](rt::Event&) { ++frames; }));
    fl::Stage::main()->addChild(o);
    stage = fl::Stage::main();
    watch = o;
    runtime.loop().advance(100);
    EXPECT_EQ(frames, 3);
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(stage.expired());
  EXPECT_TRUE(sawItsRuntime);
  // The next runtime has a stage and a frame broadcast of its own.
  rt::Runtime next(std::make_shared<rt::ManualClock>());
  EXPECT_NE(fl::Stage::main(), nullptr);
  auto o = std::make_shared<fl::Sprite>();
  o->addEventListener(rt::Event::ENTER_FRAME, rt::EventListener([&frames](rt::Event&) { ++frames; }));
  fl::Stage::main()->addChild(o);
  next.loop().advance(34);
  EXPECT_EQ(frames, 4);
}
