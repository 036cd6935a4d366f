/*
 * Turns symbol names of one art library into GPU display objects, reading the kind tables parsed
 * from its compressed JSON description. A factory looks its symbol up, reads the optional placing
 * record, charges the object budget and makes the node. Sprites, buttons, clips and components
 * recurse through the kind dispatch table, handing each child back to the factory for its kind.
 * The nesting stack and object counter are shared by the whole recursion, so one limit covers the
 * outermost build and what it contains. Swf::init must run before a library is constructed, and
 * dispose ends its use as a factory.
 */
#include "artlib/Swf.h"

#include <algorithm>

#include "artlib/Clone.h"
#include "artlib/ComponentConfig.h"
#include "artlib/ISwfComponent.h"
#include "artlib/SwfBlendMode.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfFilter.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfParticleSyetem.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfShapeImage.h"
#include "artlib/SwfSprite.h"
#include "gpu/TextField.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/Json.h"

namespace {

// The flag is separate from the pointer, so a first call with a null root still counts as the
// binding and later calls are ignored.
struct RootHolder {
  std::shared_ptr<gpu::DisplayObjectContainer> root;
  bool init = false;
};

// The holder is fetched from the current game slot on each call, so init and a later starlingRoot
// or isInit must run under the same slot to see the same root.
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
  // Inflating works in place, so it is done on a clone; the caller can use the same compressed
  // bytes again.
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
  // By now table already holds the parsed value, for example an array, so a caller must go by the
  // result and not by whether table was filled.
  if (!table.isObject()) {
    if (error) *error = "the description is not a JSON object";
    return false;
  }
  return true;
}

// The description is read before the ticker is made, so a bad one raises with no ticker to stop.
// The time step is in seconds: at 24 fps, 1000 / 24 x 0.001 is about 0.0417.
Swf::Swf(const rt::ByteArray& swfData, std::shared_ptr<gpu::AssetManager> assets, int fps, std::string name)
    : name_(std::move(name)) {
  if (!isInit()) throw rt::Error("要使用Swf，请先调用Swf.init");
  std::string why;
  if (!readSwfDescription(swfData, _swfDatas, &why)) throw rt::Error("art library " + name_ + ": " + why);
  _assets = std::move(assets);
  _swfUpdateManager = std::make_shared<SwfUpdateManager>(fps, starlingRoot(), name_);
  _passedTime = 1000.0 / fps * 0.001;
}

// Covers a library dropped without dispose. After dispose the pointer is already null, so the
// ticker is not stopped twice. The texture store is not purged on this path.
Swf::~Swf() {
  if (_swfUpdateManager) _swfUpdateManager->dispose();
}

int Swf::fps() const { return _swfUpdateManager ? _swfUpdateManager->fps() : 0; }

void Swf::setFps(int v) {
  if (!_swfUpdateManager) throw rt::Error("art library " + name_ + " is disposed");
  _passedTime = 1000.0 / v * 0.001;
  _swfUpdateManager->setFps(v);
}

// Logs before raising, so the reason is on record even when a caller swallows the error. It does
// not return, which is why callers go on to use the value they checked without another branch.
void Swf::refuse(const std::string& symbol, const std::string& why) const {
  std::string line = "art library " + name_ + ": symbol " + symbol + ": " + why;
  CToolLog::o()->error(rt::Value(line));
  throw rt::Error(line);
}

// Disposal is tested first because dispose empties the description, and the failure would
// otherwise be reported as a missing kind table. A record that is present but null counts as
// missing.
rt::Value Swf::record(const std::string& kind, const std::string& name) const {
  if (disposed_) refuse(name, "the library is disposed");
  rt::Value table = _swfDatas[kind];
  if (!table.isObject()) refuse(name, "the library has no \"" + kind + "\" table");
  if (!table.has(name) || table[name].isNullish()) refuse(name, "no record in the \"" + kind + "\" table");
  return table[name];
}

// One bad child fails the whole list, so the result has an entry for each record in the same
// order. The index in the error counts from 0.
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
  // A missing "mc" table is tolerated here and simply leads to "bdc". When neither holds the name,
  // record raises and its message speaks of the "bdc" table.
  bool inMc = mc.isObject() && mc.has(name) && !mc[name].isNullish();
  rt::Value rec = record(inMc ? dataKey_MovieClip : dataKey_BDClip, name);
  rt::ClipRecord out;
  std::string why;
  if (!rt::readClipRecord(rec, out, &why)) refuse(name, why);
  return out;
}

void Swf::dispose(bool disposeAssets) {
  if (disposed_) return;
  // Set before anything is released, so a repeated call returns at once and the lookups that test
  // the flag refuse from here on.
  disposed_ = true;
  if (_swfUpdateManager) _swfUpdateManager->dispose();
  // Without disposeAssets this library only lets go of its reference, and the textures stay loaded
  // for whoever else holds the store.
  if (disposeAssets && _assets) {
    _assets->purge();
    _assets->clearRuntimeLoadTexture();
  }
  _assets.reset();
  _swfDatas = rt::Value();
  _swfUpdateManager.reset();
  _particleXML.clear();
}

// ---------------------------------------------------------------- building

// One build under way: refuses a symbol already being built further out, nesting past the bound and
// builds past the object budget; unwinds on every exit.
class Swf::Building {
 public:
  // The key joins kind and symbol, so a button "a" may hold a sprite "a", while spr:a > btn:b >
  // spr:a is refused. With a bound of 32, the 33rd nested build is refused.
  Building(Swf& swf, const std::string& kind, const std::string& symbol) : swf_(swf) {
    std::string key = kind + ":" + symbol;
    for (const auto& k : swf.building_)
      if (k == key) swf.refuse(symbol, "the symbol contains itself");
    if (swf.building_.size() >= size_t(kMaxNesting))
      swf.refuse(symbol, "nesting deeper than " + std::to_string(kMaxNesting));
    // Only the outermost build resets the counter; nested ones add to its total.
    if (swf.building_.empty()) swf.built_ = 0;
    // The push comes last: a constructor that raises gets no destructor call, so a refused symbol
    // must not be on the stack yet, or it would stay there and block later builds.
    swf.building_.push_back(std::move(key));
  }
  ~Building() { swf_.building_.pop_back(); }
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;

 private:
  Swf& swf_;
};

// The total may reach exactly 50000; the next object raises. The error unwinds through the open
// builds, whose guards pop themselves, so the library can start a new build afterwards.
void Swf::spend(const std::string& symbol, long objects) {
  // A call outside any build is a build of its own.
  if (building_.empty()) built_ = 0;
  built_ += objects;
  if (built_ > kMaxBuiltObjects) refuse(symbol, "more than " + std::to_string(kMaxBuiltObjects) + " objects");
}

namespace {

// Wraps a plain display object with a null component, which buildSprite reads as a child with no
// component side.
template <class T>
Swf::Made made(std::shared_ptr<T> obj) {
  return {std::move(obj), nullptr};
}

void applyFilterAndBlend(gpu::DisplayObject& obj, const rt::SymbolRecord& r) {
  obj.setFilter(SwfFilter::createFilter(r.filter));
  SwfBlendMode::setBlendMode(obj, r.blend);
}

}  // namespace

// The order matters to createDisplayObject, which takes the first kind holding the name. Both clip
// kinds share createMovieClip, so a "bdc" child whose name also has an "mc" record is built from
// the "mc" one. The component entry is not wrapped because it may yield a component without a
// display object.
const std::vector<std::pair<std::string, Swf::CreateFun>>& Swf::createFuns() {
  static const std::vector<std::pair<std::string, CreateFun>> funs = {
      {dataKey_Image,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createImage(n, d)); }},
      {dataKey_Sprite,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createSprite(n, d)); }},
      {dataKey_MovieClip,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createMovieClip(n, d)); }},
      {dataKey_BDClip,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createMovieClip(n, d)); }},
      {dataKey_TextField,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createTextField(n, d)); }},
      {dataKey_Button,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createButton(n, d)); }},
      {dataKey_Scale9,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createS9Image(n, d)); }},
      {dataKey_ShapeImg,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createShapeImage(n, d)); }},
      {dataKey_Component,
       [](Swf& s, const std::string& n, const rt::Value& d) { return s.createComponent(n, d); }},
      {dataKey_Particle,
       [](Swf& s, const std::string& n, const rt::Value& d) { return made(s.createParticle(n, d)); }},
  };
  return funs;
}

// The pointer refers into the static table and stays valid after the call. Callers skip a child
// whose kind gives null, so an unknown kind in a description leaves a gap and raises nothing.
const Swf::CreateFun* Swf::createFun(const std::string& kind) {
  for (const auto& [k, f] : createFuns())
    if (k == kind) return &f;
  return nullptr;
}

rt::Value Swf::table(const std::string& kind, const std::string& name) const {
  if (disposed_) refuse(name, "the library is disposed");
  rt::Value t = _swfDatas[kind];
  if (!t.isObject()) refuse(name, "the library has no \"" + kind + "\" table");
  return t;
}

// Only null counts as absent: a record of 0 or an empty string is reported as held, unlike in
// hasParticle, which asks for a truthy one.
bool Swf::has(const char* kind, const std::string& name) const {
  rt::Value t = table(kind, name);
  return t.has(name) && !t[name].isNullish();
}

// A library without an "mc" table is accepted, but when the name is not found there, a missing
// "bdc" table raises instead of giving false.
bool Swf::hasMovieClip(const std::string& name) const {
  if (disposed_) refuse(name, "the library is disposed");
  rt::Value mc = _swfDatas[dataKey_MovieClip];
  if (mc.isObject() && mc.has(name) && !mc[name].isNullish()) return true;
  return has(dataKey_BDClip, name);
}

bool Swf::hasParticle(const std::string& name) const { return table(dataKey_Particle, name)[name].truthy(); }

// Gives null once the store is dropped, so callers must test the result before building on it.
std::shared_ptr<gpu::Texture> Swf::texture(const std::string& name) const {
  return _assets ? _assets->getTexture(name) : nullptr;
}

void Swf::textureMissing(const std::string& texture) const {
  std::string message = "Texture \"" + texture + "\" not exist";
  CToolLog::o()->error(rt::Value("art library " + name_ + ": " + message));
  throw rt::Error(message);
}

// An empty result means the symbol is built on its own, and the factories then skip filter, blend
// and placed size. A malformed record raises and is not treated as absent.
std::optional<rt::SymbolRecord> Swf::placing(const std::string& name, const rt::Value& data) const {
  if (data.isNullish()) return std::nullopt;
  rt::SymbolRecord r;
  std::string why;
  if (!rt::readSymbolRecord(data, rt::RecordForm::Child, r, &why)) refuse(name, "placing record: " + why);
  return r;
}

std::shared_ptr<SwfSprite> Swf::createSprite(const std::string& name, const rt::Value& data,
                                             const rt::Value& sprData) {
  return buildSprite(name, data, sprData, true);
}

// The shared body behind createSprite and createComponent. Each child's raw record is passed to
// its factory, which applies the kind-specific tail, while name, position, scale, skew and alpha
// are set here on the returned object.
std::shared_ptr<SwfSprite> Swf::buildSprite(const std::string& name, const rt::Value& data,
                                            const rt::Value& sprData, bool placingLook) {
  // A given list is guarded by its caller (button, component); given by game code, it is a build of
  // its own.
  std::optional<Building> building;
  if (sprData.isNullish())
    building.emplace(*this, dataKey_Sprite, name);
  else if (building_.empty())
    building.emplace(*this, "list", name);
  rt::Value list = sprData.isNullish() ? record(dataKey_Sprite, name) : sprData;
  if (!list.isArray()) refuse(name, "the record is not a list of child records");
  // Read even when placingLook is false, so a malformed placing record is refused before any child
  // is built.
  auto placed = placing(name, data);
  spend(name, 1);
  auto sprite = std::make_shared<SwfSprite>();
  for (size_t i = 0; i < list.size(); ++i) {
    rt::Value raw = list[i];
    rt::SymbolRecord r;
    std::string why;
    if (!rt::readSymbolRecord(raw, rt::RecordForm::Child, r, &why))
      refuse(name, "child " + std::to_string(i) + ": " + why);
    const CreateFun* fun = createFun(r.kind);
    if (!fun) continue;
    Made m = (*fun)(*this, r.symbol, raw);
    if (m.display) {
      gpu::DisplayObject& obj = *m.display;
      obj.setName(r.name);
      obj.setX(r.x);
      obj.setY(r.y);
      // Nine-slice and tiled images already took the placed width and height in their factories;
      // scaling them here as well would size them twice.
      if (r.kind != dataKey_Scale9 && r.kind != dataKey_ShapeImg) {
        obj.setScaleX(r.scaleX);
        obj.setScaleY(r.scaleY);
      }
      // Records hold skew in degrees and the display object takes radians: 90 x 0.01745 is about
      // 1.571.
      obj.setSkewX(r.skewX * ANGLE_TO_RADIAN);
      obj.setSkewY(r.skewY * ANGLE_TO_RADIAN);
      obj.setAlpha(r.alpha);
      if (m.component && !r.editable.isNull()) m.component->setEditableProperties(r.editable);
      sprite->addChild(m.display);
      // An unnamed child is still displayed but gets no entry, so it can't be looked up by name.
      if (!r.name.empty()) sprite->setEntry(r.name, m.display);
    } else if (m.component) {
      m.component->setComponentName(r.name);
      sprite->addComponent(m.component);
      if (!r.name.empty()) sprite->setComponentEntry(r.name, m.component);
    }
  }
  if (placed && placingLook) applyFilterAndBlend(*sprite, *placed);
  sprite->classLink = name;
  sprite->data = data;
  sprite->spriteData = list;
  return sprite;
}

// The guard uses the "mc" kind for "bdc" clips too, so a clip that contains itself is caught
// whichever table it came from. The library must be owned by a shared_ptr, because the clip is
// given shared_from_this.
std::shared_ptr<SwfMovieClip> Swf::createMovieClip(const std::string& name, const rt::Value& data) {
  Building building(*this, dataKey_MovieClip, name);
  rt::ClipRecord clip = clipRecord(name);
  auto placed = placing(name, data);
  spend(name, 1);
  SwfMovieClip::Instances objs;
  for (const auto& o : clip.objCount) {
    const CreateFun* fun = createFun(o.kind);
    if (!fun) continue;
    auto& list = objs[o.symbol];
    // Instances are built up front and without a placing record: an entry with count 3 runs the
    // factory three times, and each run is charged to the budget. Entries of the same symbol share
    // one list.
    for (int i = 0; i < o.count; ++i) list.push_back((*fun)(*this, o.symbol, rt::Value(nullptr)).display);
  }
  auto mc = SwfMovieClip::create(std::move(clip.frames), std::move(clip.labels), std::move(objs),
                                 shared_from_this(), std::move(clip.frameEvents));
  mc->setLoop(clip.loop);
  if (placed) applyFilterAndBlend(*mc, *placed);
  mc->classLink = name;
  return mc;
}

// The texture is tested before the record, so a name lacking both is reported as a missing
// texture.
std::shared_ptr<SwfImage> Swf::createImage(const std::string& name, const rt::Value& data) {
  auto tex = texture(name);
  if (!tex) textureMissing(name);
  rt::Value rec = record(dataKey_Image, name);
  if (!rec.isArray() || rec.size() < 2 || !rec[0].isNumber() || !rec[1].isNumber())
    refuse(name, "the image record is not [pivotX, pivotY]");
  auto placed = placing(name, data);
  spend(name, 1);
  auto img = std::make_shared<SwfImage>(tex);
  img->setTextureSmoothing(textureSmoothing);
  img->setPivotX(rec[0].asNumber());
  img->setPivotY(rec[1].asNumber());
  if (placed) applyFilterAndBlend(*img, *placed);
  img->classLink = name;
  return img;
}

std::shared_ptr<SwfButton> Swf::createButton(const std::string& name, const rt::Value& data) {
  Building building(*this, dataKey_Button, name);
  spend(name, 1);
  // The button's record is itself a child list. Passing it as sprData makes buildSprite rely on
  // the guard opened above, and the empty name keeps the skin from carrying the button's class
  // link.
  auto skin = createSprite("", rt::Value(nullptr), record(dataKey_Button, name));
  auto placed = placing(name, data);
  auto btn = std::make_shared<SwfButton>(skin);
  if (placed) applyFilterAndBlend(*btn, *placed);
  btn->classLink = name;
  return btn;
}

std::shared_ptr<SwfScale9Image> Swf::createS9Image(const std::string& name, const rt::Value& data) {
  rt::Value rec = record(dataKey_Scale9, name);
  if (!rec.isArray() || rec.size() < 4) refuse(name, "the nine-slice record is not [x, y, width, height]");
  for (size_t i = 0; i < 4; ++i)
    if (!rec[i].isNumber()) refuse(name, "the nine-slice record is not [x, y, width, height]");
  auto tex = texture(name);
  if (!tex) refuse(name, "the nine-slice image has no texture");
  auto placed = placing(name, data);
  spend(name, 10);  // the sprite and its nine cells
  auto s9 = std::make_shared<SwfScale9Image>(
      tex, fl::Rectangle{rec[0].asNumber(), rec[1].asNumber(), rec[2].asNumber(), rec[3].asNumber()});
  // The placed size goes to the width and height setters, not to a scale. Without a placing record
  // no size is set here.
  if (placed) {
    s9->setWidth(placed->width);
    s9->setHeight(placed->height);
    applyFilterAndBlend(*s9, *placed);
  }
  s9->classLink = name;
  return s9;
}

std::shared_ptr<SwfShapeImage> Swf::createShapeImage(const std::string& name, const rt::Value& data) {
  // Called only for its checks: the returned record is dropped, but a symbol missing from the
  // table must still raise.
  record(dataKey_ShapeImg, name);
  auto tex = texture(name);
  if (!tex) refuse(name, "the tiled image has no texture");
  auto placed = placing(name, data);
  spend(name, 1);
  auto shape = std::make_shared<SwfShapeImage>(tex);
  if (placed) {
    shape->setSize(placed->width, placed->height);
    applyFilterAndBlend(*shape, *placed);
  }
  shape->classLink = name;
  return shape;
}

// No kind table is consulted: the look comes wholly from the placing record, and name serves only
// error reports. Without a record the result is an empty 2 x 2 field.
std::shared_ptr<gpu::TextField> Swf::createTextField(const std::string& name, const rt::Value& data) {
  auto placed = placing(name, data);
  spend(name, 1);
  auto tf = std::make_shared<gpu::TextField>(2, 2, "", "Verdana", 12, 0x000000, false);
  if (!placed) return tf;
  const rt::TextRecord& t = placed->text;
  tf->setWidth(t.width);
  tf->setHeight(t.height);
  tf->setFontName(t.fontName);
  tf->setColor(t.color);
  tf->setFontSize(t.fontSize);
  tf->setHAlign(t.hAlign);
  tf->setItalic(t.italic);
  tf->setBold(t.bold);
  tf->setText(t.text);
  if (auto filters = SwfFilter::createTextFieldFilter(placed->filter))
    tf->setNativeFilters(std::move(*filters));
  SwfBlendMode::setBlendMode(*tf, placed->blend);
  return tf;
}

Swf::Made Swf::createComponent(const std::string& name, const rt::Value& data) {
  Building building(*this, dataKey_Component, name);
  rt::Value comp = table(dataKey_Component, name);
  // A name without a record leaves the list null, and buildSprite then falls back to the "spr"
  // record of the same name under a guard of its own.
  rt::Value list = comp.has(name) && !comp[name].isNullish() ? comp[name] : rt::Value(nullptr);
  // The content takes the placing record as its data, not its filter and blend: those belong to the
  // component when it is a display object.
  auto content = buildSprite(name, data, list, false);
  auto cls = ComponentConfig::getComponentClass(name);
  if (!cls) return made(content);
  spend(name, 1);
  Made out{nullptr, cls()};
  if (!out.component) refuse(name, "the component class made nothing");
  // The content is complete, children included, before the component receives it. The cast that
  // follows decides whether the component is placed as a child or only registered with its parent
  // sprite.
  out.component->initialization(content);
  out.display = std::dynamic_pointer_cast<gpu::DisplayObject>(out.component);
  if (out.display) {
    if (auto placed = placing(name, data)) applyFilterAndBlend(*out.display, *placed);
  }
  return out;
}

// The data argument is ignored, so a placing record's filter and blend have no effect on a
// particle node.
std::shared_ptr<SwfParticleSyetem> Swf::createParticle(const std::string& name, const rt::Value&) {
  rt::Value rec = record(dataKey_Particle, name);
  if (!rec.isArray() || rec.size() < 2 || !rec[0].isString() || !rec[1].isString())
    refuse(name, "the particle record is not [description, texture name]");
  auto tex = texture(rec[1].asString());
  if (!tex) textureMissing(rec[1].asString());
  // Indexing inserts an empty slot for a new symbol. On a parse failure it is erased again, so
  // that particleXmlCount doesn't count it; xml must not be used after that erase.
  auto& xml = _particleXML[name];
  if (!xml) {
    auto doc = std::make_shared<pugi::xml_document>();
    const std::string text = rec[0].asString();
    pugi::xml_parse_result ok = doc->load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!ok) {
      _particleXML.erase(name);
      refuse(name, std::string("the emitter description is not XML: ") + ok.description());
    }
    xml = std::move(doc);
  }
  auto node = SwfParticleSyetem::create(xml, tex, shared_from_this());
  // The node, its emitter and the emitter's pool of particle records (made at once, at most 8192).
  const auto& emitter = node->pdParticle();
  // Charged after creation, since the pool size is known only from the emitter. A pool of 8192
  // costs 8194, so six such nodes (49164) fit in one build and a seventh is refused.
  spend(name, 2 + (emitter ? std::max(emitter->capacity(), emitter->maxCapacity()) : 0));
  node->classLink = name;
  return node;
}

std::shared_ptr<gpu::DisplayObject> Swf::createDisplayObject(const std::string& name) {
  if (disposed_) refuse(name, "the library is disposed");
  for (const auto& [kind, fun] : createFuns()) {
    rt::Value t = _swfDatas[kind];
    // Absent tables are passed over here, whereas the has queries raise for them. A null or
    // otherwise falsy record doesn't stop the search, so a later kind may still supply the name.
    if (!t.isObject() || !t.has(name) || !t[name].truthy()) continue;
    Made m = fun(*this, name, rt::Value(nullptr));
    if (!m.display) refuse(name, "the component is not a display object");
    return m.display;
  }
  return nullptr;
}

// ---------------------------------------------------------------- merging

void Swf::mergerSwfData(const rt::Value& swfData) {
  if (disposed_) refuse("", "the library is disposed");
  if (!swfData.isObject()) refuse("", "the merged description is not a JSON object");
  for (const auto& [kind, symbols] : swfData.entries()) {
    rt::Value t = _swfDatas[kind];
    if (!t.isObject()) refuse("", "the library has no \"" + kind + "\" table to merge into");
    // Both checks precede the kind's first write, so a refused kind leaves its own table as it
    // was.
    if (!symbols.isObject()) refuse("", "the merged \"" + kind + "\" table is not an object");
    for (const auto& [name, rec] : symbols.entries()) {
      t.set(name, rec);
      // The parse cache is keyed by symbol name alone; without this, createParticle would go on
      // using the replaced description.
      if (kind == dataKey_Particle) _particleXML.erase(name);
    }
  }
}

// The bytes are parsed into a local table first, so a corrupt description raises before any symbol
// of this library changes.
void Swf::mergerSwfDataBytes(const rt::ByteArray& swfDataBytes) {
  rt::Value table;
  std::string why;
  if (!readSwfDescription(swfDataBytes, table, &why)) refuse("", why);
  mergerSwfData(table);
}
