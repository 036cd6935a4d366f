// Test fixture of the art-library runtime: a GPU stage with a root sprite (Swf::init), a library made
// from a description table, and helpers that build clips from frame records by hand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "fl/Stage.h"
#include "gpu/DisplayObject.h"
#include "gpu/Starling.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "support/LogCapture.h"

class ArtTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    rt::Loop::main().setFrameRate(50);  // a library at 50 runs one pass per frame
    stage = std::make_shared<gpu::Stage>();
    root = std::make_shared<gpu::Sprite>();
    stage->addChild(root);
    Swf::init(root);
  }
  void TearDown() override {
    libs.clear();
    root.reset();
    stage.reset();
    LogCaptureTest::TearDown();
  }
  // A GPU engine (with its context) for the tests whose emitters are built or drawn; the test keeps it.
  static std::shared_ptr<gpu::Starling> makeEngine() {
    return std::make_shared<gpu::Starling>(gpu::Sprite::cls(), fl::Stage::main(), fl::Rectangle{0, 0, 960, 640});
  }
  std::shared_ptr<gpu::Starling> engine;
  static rt::ByteArray pack(const std::string& json) {
    rt::ByteArray b = rt::ByteArray::fromString(json);
    b.compress();
    return b;
  }
  std::shared_ptr<Swf> library(int fps = 50, const std::string& json = "{}",
                               const std::string& name = "lib") {
    auto swf = std::make_shared<Swf>(pack(json), nullptr, fps, name);
    libs.push_back(swf);
    return swf;
  }
  // One display frame of the GPU root.
  void frame() { stage->broadcastEnterFrame(1.0 / 50); }

  // A frame record of symbol at instance index, of kind "spr" unless said.
  static rt::SymbolRecord rec(const std::string& symbol, int instance = 0, const std::string& kind = "spr",
                              const std::string& name = "") {
    rt::SymbolRecord r;
    r.symbol = symbol, r.kind = kind, r.instance = instance, r.name = name;
    r.blend = rt::Value(nullptr);
    return r;
  }
  // A clip of n frames, frame i showing instance i of "spr_f" (named "f").
  std::shared_ptr<SwfMovieClip> counter(const std::shared_ptr<Swf>& swf, int n, bool loop,
                                        std::vector<rt::ClipLabel> labels = {},
                                        std::map<int, std::string> events = {}) {
    std::vector<std::vector<rt::SymbolRecord>> frames;
    SwfMovieClip::Instances objs;
    for (int i = 0; i < n; ++i) {
      frames.push_back({rec("spr_f", i, "spr", "f")});
      objs["spr_f"].push_back(std::make_shared<SwfSprite>());
    }
    auto clip =
        SwfMovieClip::create(std::move(frames), std::move(labels), std::move(objs), swf, std::move(events));
    clip->classLink = "mc_counter";
    clip->setLoop(loop);
    return clip;
  }
  // The frame a counter clip shows (the instance on it), -1 for none.
  static int shown(const SwfMovieClip& clip) {
    if (clip.numChildren() != 1 || !clip.displayObjects().count("spr_f")) return -1;
    const auto& list = clip.displayObjects().at("spr_f");
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == clip.getChildAt(0)) return int(i);
    return -1;
  }

  std::shared_ptr<gpu::Stage> stage;
  std::shared_ptr<gpu::Sprite> root;
  std::vector<std::shared_ptr<Swf>> libs;
};
