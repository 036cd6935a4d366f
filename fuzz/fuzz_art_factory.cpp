// The art-library factory: a description (a zlib stream, or plain JSON text) becomes a library whose
// store holds a small texture under every name its image, nine-slice, tiled-image and particle records
// use, and every symbol of every kind table is built with createDisplayObject, then disposed.
// Refusals (errors) are fine; crashes, hangs and runaway builds are not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "artlib/ComponentConfig.h"
#include "artlib/Gauge.h"
#include "artlib/Swf.h"
#include "artlib/VUXTriangleFan.h"
#include "fl/Display.h"
#include "gpu/AssetManager.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Runtime.h"

namespace {

constexpr size_t kMaxTextures = 64, kMaxBuilds = 256;

struct Setup {
  std::unique_ptr<rt::Runtime> runtime = std::make_unique<rt::Runtime>();
  std::shared_ptr<gpu::Sprite> root = std::make_shared<gpu::Sprite>();
  std::shared_ptr<gpu::Texture> texture =
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(4, 4, true, 0xFFFF0000u));
  Setup() {
    CToolLog::setSink([](const std::string&) {});
    Swf::init(root);
    // The engine's own components, as the start-up registers them.
    ComponentConfig::addComponentClass("comp_gauge", [] { return std::make_shared<Gauge>(); });
    ComponentConfig::addComponentClass("comp_trifan", [] { return std::make_shared<VUXTriangleFan>(); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  rt::ByteArray bytes(std::vector<uint8_t>(data, data + size));
  rt::Value table;
  if (!readSwfDescription(bytes, table, nullptr)) {
    if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), table) ||
        !table.isObject())
      return 0;
    bytes = rt::ByteArray::fromString(std::string(reinterpret_cast<const char*>(data), size));
    bytes.compress();
  }
  auto assets = std::make_shared<gpu::AssetManager>();
  size_t textures = 0;
  for (const char* kind : {"img", "s9", "shapeImg"})
    for (const auto& [name, rec] : table[kind].entries())
      if (textures++ < kMaxTextures) assets->addTexture(name, setup.texture);
  for (const auto& [name, rec] : table["particle"].entries())
    if (rec[1].isString() && textures++ < kMaxTextures) assets->addTexture(rec[1].asString(), setup.texture);
  std::shared_ptr<Swf> swf;
  try {
    swf = std::make_shared<Swf>(bytes, assets, 24, "fuzz");
  } catch (const rt::Error&) {
    return 0;
  }
  size_t builds = 0;
  for (const auto& [kind, symbols] : table.entries()) {
    for (const auto& [name, rec] : symbols.entries()) {
      if (builds++ >= kMaxBuilds) break;
      try {
        if (auto o = swf->createDisplayObject(name)) o->dispose();
      } catch (const rt::Error&) {
      } catch (const std::exception&) {
      }
    }
  }
  swf->dispose(true);
  return 0;
}
