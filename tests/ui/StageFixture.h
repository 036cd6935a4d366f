// Fixture of the scrolling views' tests: the manual loop, a 960 x 640 main stage with the display root
// on it, and the stage event hub on the root. frame() moves the clock by one frame at 30 frames a second.
#pragma once

#include <memory>

#include "fl/Display.h"
#include "fl/Stage.h"
#include "support/ManualLoop.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"

class StageTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    fl::Stage::setMain(stage);
    VFlashRootNode::o(root);
    stage->addChild(root);
    CSystemEvent::init(root);
  }
  void TearDown() override {
    CSystemEvent::reset();
    ManualLoopTest::TearDown();
  }
  void frame() { advance(1000.0 / 30 + 0.01); }

  std::shared_ptr<fl::Stage> stage = std::make_shared<fl::Stage>(960, 640);
  std::shared_ptr<VFlashRootNode> root = std::make_shared<VFlashRootNode>();
};
