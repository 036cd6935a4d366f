// Art-library descriptions: bytes (a zlib stream, or plain JSON text) through the description reader,
// every child record of the "spr", "btn" and "comp" tables and every clip record of "mc" and "bdc"
// through the typed record reader, and each clip's frames through the frame step on stand-in
// instances (text fields for "text", sprites otherwise). Refusals are fine; crashes are not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "artlib/Swf.h"
#include "artlib/SwfMovieClip.h"
#include "gpu/TextField.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/SymbolRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::ByteArray bytes(std::vector<uint8_t>(data, data + size));
  rt::Value table;
  std::string why;
  if (!readSwfDescription(bytes, table, &why)) {
    if (!rt::JSON::tryParse(std::string(reinterpret_cast<const char*>(data), size), table) ||
        !table.isObject())
      return 0;
  }
  for (const char* kind : {"spr", "btn", "comp"}) {
    for (const auto& [name, list] : table[kind].entries()) {
      if (!list.isArray()) continue;
      for (const auto& rec : list.items()) {
        rt::SymbolRecord r;
        rt::readSymbolRecord(rec, rt::RecordForm::Child, r, &why);
      }
    }
  }
  rt::ClipBounds bounds;
  bounds.maxTotalInstances = 200;
  bounds.maxFrameRecords = 2000;
  for (const char* kind : {"mc", "bdc"}) {
    for (const auto& [name, rec] : table[kind].entries()) {
      rt::ClipRecord clip;
      if (!rt::readClipRecord(rec, clip, &why, bounds)) continue;
      SwfMovieClip::Instances objs;
      for (const auto& o : clip.objCount)
        for (int i = 0; i < o.count; ++i)
          objs[o.symbol].push_back(
              o.kind == "text" ? std::shared_ptr<gpu::DisplayObject>(std::make_shared<gpu::TextField>())
                               : std::make_shared<gpu::Sprite>());
      auto mc = std::make_shared<SwfMovieClip>(clip.frames, clip.labels, objs, nullptr, clip.frameEvents);
      for (int f = 0; f < mc->totalFrames(); ++f) {
        try {
          mc->setCurrentFrame(f);
        } catch (const rt::Error&) {
        }
      }
      for (const auto& l : clip.labels) {
        try {
          mc->goTo(l.name);
        } catch (const rt::Error&) {
        }
      }
    }
  }
  return 0;
}
