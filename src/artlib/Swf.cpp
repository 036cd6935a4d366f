#include "artlib/Swf.h"

#include "artlib/Clone.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {

struct RootHolder {
  std::shared_ptr<gpu::DisplayObjectContainer> root;
  bool init = false;
};

RootHolder& holder() {
  return GameSlot::current().single<RootHolder>([] { return std::make_shared<RootHolder>(); });
}

}  // namespace

void Swf::init(std::shared_ptr<gpu::DisplayObjectContainer> r) {
  RootHolder& h = holder();
  if (h.init) return;
  h.init = true;
  h.root = std::move(r);
}

std::shared_ptr<gpu::DisplayObjectContainer> Swf::starlingRoot() { return holder().root; }

bool Swf::isInit() { return holder().init; }

bool readSwfDescription(const rt::ByteArray& bytes, rt::Value& table, std::string* error) {
  rt::ByteArray copy = Clone::clone(bytes);
  switch (copy.uncompressWithin(rt::ByteArray::kMaxUncompressed)) {
    case rt::ByteArray::Inflated::Done:
      break;
    case rt::ByteArray::Inflated::Corrupt:
      if (error) *error = "the description is not a zlib stream";
      return false;
    case rt::ByteArray::Inflated::TooLarge:
      if (error)
        *error =
            "the description inflates beyond " + std::to_string(rt::ByteArray::kMaxUncompressed) + " bytes";
      return false;
  }
  std::string why;
  if (!rt::JSON::tryParse(copy.toString(), table, &why)) {
    if (error) *error = "the description is not JSON (" + why + ")";
    return false;
  }
  if (!table.isObject()) {
    if (error) *error = "the description is not a JSON object";
    return false;
  }
  return true;
}

Swf::Swf(const rt::ByteArray& swfData, std::shared_ptr<gpu::AssetManager> assets, int fps, std::string name)
    : name_(std::move(name)) {
  if (!isInit()) throw rt::Error("要使用Swf，请先调用Swf.init");
  std::string why;
  if (!readSwfDescription(swfData, _swfDatas, &why)) throw rt::Error("art library " + name_ + ": " + why);
  _assets = std::move(assets);
  _swfUpdateManager = std::make_shared<SwfUpdateManager>(fps, starlingRoot(), name_);
  _passedTime = 1000.0 / fps * 0.001;
}

Swf::~Swf() {
  if (_swfUpdateManager) _swfUpdateManager->dispose();
}

int Swf::fps() const { return _swfUpdateManager ? _swfUpdateManager->fps() : 0; }

void Swf::setFps(int v) {
  if (!_swfUpdateManager) throw rt::Error("art library " + name_ + " is disposed");
  _passedTime = 1000.0 / v * 0.001;
  _swfUpdateManager->setFps(v);
}

void Swf::refuse(const std::string& symbol, const std::string& why) const {
  std::string line = "art library " + name_ + ": symbol " + symbol + ": " + why;
  CToolLog::o()->error(rt::Value(line));
  throw rt::Error(line);
}

rt::Value Swf::record(const std::string& kind, const std::string& name) const {
  if (disposed_) refuse(name, "the library is disposed");
  rt::Value table = _swfDatas[kind];
  if (!table.isObject()) refuse(name, "the library has no \"" + kind + "\" table");
  if (!table.has(name) || table[name].isNullish()) refuse(name, "no record in the \"" + kind + "\" table");
  return table[name];
}

std::vector<rt::SymbolRecord> Swf::childRecords(const std::string& kind, const std::string& name) const {
  rt::Value list = record(kind, name);
  if (!list.isArray()) refuse(name, "the record is not a list of child records");
  std::vector<rt::SymbolRecord> out(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::string why;
    if (!rt::readSymbolRecord(list[i], rt::RecordForm::Child, out[i], &why))
      refuse(name, "child " + std::to_string(i) + ": " + why);
  }
  return out;
}

rt::ClipRecord Swf::clipRecord(const std::string& name) const {
  if (disposed_) refuse(name, "the library is disposed");
  rt::Value mc = _swfDatas[dataKey_MovieClip];
  bool inMc = mc.isObject() && mc.has(name) && !mc[name].isNullish();
  rt::Value rec = record(inMc ? dataKey_MovieClip : dataKey_BDClip, name);
  rt::ClipRecord out;
  std::string why;
  if (!rt::readClipRecord(rec, out, &why)) refuse(name, why);
  return out;
}

void Swf::dispose(bool disposeAssets) {
  if (disposed_) return;
  disposed_ = true;
  if (_swfUpdateManager) _swfUpdateManager->dispose();
  if (disposeAssets && _assets) _assets->purge();
  _assets.reset();
  _swfDatas = rt::Value();
  _swfUpdateManager.reset();
}
