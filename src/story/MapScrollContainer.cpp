/*
 * Owns the map picture's texture and looks up animation rows by stage. A new texture goes to the
 * existing image, or to one made on first use, and the replaced texture is disposed here.
 * StoryHeroAnimConfig fills its map once, on construction, and later lookups only read it.
 */
#include "story/MapScrollContainer.h"

#include "assets/JsonManager.h"
#include "gpu/Image.h"
#include "gpu/Texture.h"
#include "kernel/GameSlot.h"
#include "rt/Error.h"

MapScrollContainer::MapScrollContainer() {
  setSize(960, 640);
  setVerticalScrollPolicy("off");
}

void MapScrollContainer::texture(std::shared_ptr<gpu::Texture> value) {
  // Setting the same texture again must stop here, or the texture still on show would be disposed
  // as the old one.
  if (value == _texture) return;
  auto old = std::move(_texture);
  _texture = std::move(value);
  if (_image) {
    _image->setTexture(_texture);
    _image->readjustSize();
  } else {
    _image = std::make_shared<gpu::Image>(_texture);
    addChild(_image);
  }
  if (old) old->dispose();
  invalidate();
}

void MapScrollContainer::dispose() {
  if (_texture) _texture->dispose();
  _texture = nullptr;
  ctl::ScrollContainer::dispose();
}

namespace {
// The constructor sets made before instance is assigned, so an object built without inst() counts
// too.
struct HeroAnimSlot {
  std::shared_ptr<StoryHeroAnimConfig> instance;
  bool made = false;
};
HeroAnimSlot& heroAnimSlot() {
  return GameSlot::current().single<HeroAnimSlot>([] { return std::make_shared<HeroAnimSlot>(); });
}
}  // namespace

StoryHeroAnimConfig::StoryHeroAnimConfig() {
  auto& slot = heroAnimSlot();
  if (slot.made) throw rt::Error("Siglenton Error!");
  slot.made = true;
  init();
}

StoryHeroAnimConfig* StoryHeroAnimConfig::inst() {
  auto& slot = heroAnimSlot();
  if (!slot.instance) slot.instance = std::make_shared<StoryHeroAnimConfig>();
  return slot.instance.get();
}

void StoryHeroAnimConfig::init() {
  _animCfgMap = rt::Value::object();
  rt::Value rows = JsonManager::o()->getJson("stagelevelconfig");
  if (!rows.isArray()) return;
  for (const auto& row : rows.items())
    if (row.isObject() && row.get("currentstagelevelid").isString())
      _animCfgMap.set(row.get("currentstagelevelid").asString(), row);
}

rt::Value StoryHeroAnimConfig::getHeroAnimConfig(int stageId, int levelId) const {
  // Stage 3 and level 12 give "STAGE_LEVEL_3_12".
  std::string key = "STAGE_LEVEL_" + std::to_string(stageId) + "_" + std::to_string(levelId);
  return _animCfgMap.has(key) ? _animCfgMap.get(key) : rt::Value();
}
