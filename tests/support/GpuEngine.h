// Test fixture: the GPU engine made as start-up makes it, on the Flash stage (960 x 640, viewport the
// whole stage), with the root class VUXRootNode; "rootCreated" sets VUXRootNode.o and the engine's GPU
// root. The display-list root hangs on the Flash stage. The engine is started and its first frame has
// run, so the GPU root exists. frame() runs one frame of the loop; pngOf() composes both trees.
#pragma once

#include <memory>

#include "fl/Stage.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "support/LogCapture.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXNode.h"

// Makes the GPU engine on the main Flash stage and hands it to the engine; started, its root comes
// on the next frame.
inline std::shared_ptr<gpu::Starling> makeGpuEngine() {
  auto stage = fl::Stage::main();
  auto starling = std::make_shared<gpu::Starling>(VUXRootNode::cls(), stage, fl::Rectangle{0, 0, 960, 640});
  starling->stage()->setStageWidth(960);
  starling->stage()->setStageHeight(640);
  CEngine::sharedEngine()->setStarling(starling);
  starling->addEventListener(gpu::Event::ROOT_CREATED, [](gpu::Event& e) {
    auto root = e.data().as<VUXRootNode>();
    VUXRootNode::o(root);
    CEngine::sharedEngine()->setRootStarlingNode(root);
  });
  starling->start();
  return starling;
}

class GpuEngineTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    stage = fl::Stage::main();
    stage->addChild(VFlashRootNode::o());
    starling = makeGpuEngine();
    frame();
    root = VUXRootNode::o();
  }
  void TearDown() override {
    starling.reset();
    root.reset();
    stage.reset();
    LogCaptureTest::TearDown();
  }
  // One frame of the main loop (the display list's broadcast with the GPU engine ahead of it).
  void frame() { advance(1000.0 / 30 + 0.5); }

  std::shared_ptr<fl::Stage> stage;
  std::shared_ptr<gpu::Starling> starling;
  std::shared_ptr<VUXRootNode> root;
};
