// Particle descriptions read by the emitters: the text goes through the bounded XML reader, then builds
// an emitter (a blend value outside the table is refused) that runs a few ticks, a long one included,
// and draws. Any description must build or be refused, and tick in bounded time.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "artlib/PDParticleSystem.h"
#include "assets/AssetGroupManager.h"
#include "fl/Bitmap.h"
#include "fl/Stage.h"
#include "gpu/Context3D.h"
#include "gpu/Starling.h"
#include "rt/Error.h"

namespace {

struct World {
  std::shared_ptr<gpu::Starling> engine =
      std::make_shared<gpu::Starling>(gpu::Sprite::cls(), std::make_shared<fl::Stage>(64, 64));
  std::shared_ptr<gpu::Texture> texture =
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(5, 3, true, 0xFFFFFFFF));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::string why;
  auto doc = AssetGroupManager::parseXml(std::string(reinterpret_cast<const char*>(data), size), &why);
  if (!doc) return 0;
  std::shared_ptr<PDParticleSystem> emitter;
  try {
    emitter = std::make_shared<PDParticleSystem>(*doc, world.texture);
  } catch (const rt::Error&) {
    return 0;  // refused: a blend value outside the table
  }
  emitter->start();
  for (double t : {1.0 / 60, 0.5, 1.0 / 60, 30.0, 1.0 / 60}) emitter->advanceTime(t);
  cairo_t* cr = cairo_create(world.surface);
  emitter->render(cr, {}, 1);
  cairo_destroy(cr);
  emitter->dispose();
  // The context records its calls (the latest thousands): an input leaves the record as it found it, so
  // that what an input keeps is a leak to libFuzzer's check, not the record's growth.
  if (auto context = world.engine->context()) context->clearCalls();
  return 0;
}
