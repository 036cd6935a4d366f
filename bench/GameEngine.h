// Shared by the benchmarks that draw the game's own screens: the sample tables from the packed bundle
// and the GPU engine over the main stage, set up as start-up sets them up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "artlib/Swf.h"
#include "fl/Stage.h"
#include "gpu/Starling.h"
#include "kernel/CEngine.h"
#include "rt/Json.h"
#include "rt/Zip.h"
#include "ui/VUXNode.h"

namespace bench {

// The tables of the bundle's table archive, kept by name as start-up keeps them.
inline void loadTables(const std::filesystem::path& bundle) {
  std::ifstream in(bundle / "asset" / "media" / "alljson.zip", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<rt::ZipFile> members;
  if (!rt::Zip::read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), members)) return;
  for (const auto& m : members) {
    std::string name = std::filesystem::path(m.filename).stem().string();
    m.content->setPosition(0);
    rt::Value table;
    if (rt::JSON::tryParse(m.content->readUTFBytes(m.content->length()), table))
      CEngine::assetManager()->addObject(name, table);
  }
}

// The GPU engine over the main stage, width x height, its root node the engine's and the art
// libraries'; started (its own frame loop) unless start is false, one frame stepped.
inline std::shared_ptr<gpu::Starling> startGpuEngine(int width, int height, bool start = true) {
  auto engine =
      std::make_shared<gpu::Starling>(VUXRootNode::cls(), fl::Stage::main(), fl::Rectangle{0, 0, double(width), double(height)});
  engine->stage()->setStageWidth(width);
  engine->stage()->setStageHeight(height);
  CEngine::sharedEngine()->setStarling(engine);
  engine->addEventListener(gpu::Event::ROOT_CREATED, [](gpu::Event& e) {
    auto root = e.data().as<VUXRootNode>();
    VUXRootNode::o(root);
    CEngine::sharedEngine()->setRootStarlingNode(root);
  });
  if (start) engine->start();
  engine->stepFrame();
  Swf::init(VUXRootNode::o());
  return engine;
}

}  // namespace bench
