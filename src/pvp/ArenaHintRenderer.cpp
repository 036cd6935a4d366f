/*
 * Builds the row's art once in initialize and refills it from the row's data in refreshData. The
 * parts that initialize finds are kept as members, and some may stay null when the art lacks them,
 * so refreshData tests each part before it uses it. Without the main sprite a refresh does nothing
 * at all.
 */
#include "pvp/ArenaHintRenderer.h"

#include <cmath>
#include <optional>
#include <string>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "assets/VUXImageLoader.h"
#include "gpu/TextField.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

namespace {

void warnHint(const std::string& what) { CToolLog::o()->warn("ArenaHintRenderer: " + what); }

// The group id as a whole number's text; none for anything else.
std::optional<std::string> groupIdText(const rt::Value& v) {
  const double id = v.toNumber();
  // The finite test comes first, so NaN and infinity are turned away before the range and floor
  // checks. An id of 12 passes, while 2.5 and -1 give nullopt.
  if (!std::isfinite(id) || id < 0 || id != std::floor(id) || id > 4294967295.0) return std::nullopt;
  return rt::Value(id).toString();
}

}  // namespace

void ArenaHintRenderer::initialize() {
  VUXListItem::initialize();
  setItemHeight(kHeight);
  setItemWidth(kWidth);
  auto swf = StarlingSwfManager::o()->getSwf(LIBRARY);
  if (!swf || !swf->hasSprite("spr_hintItem")) {
    warnHint("no sprite spr_hintItem in the art arena; the row stays empty");
    return;
  }
  _sprite = swf->createSprite("spr_hintItem");
  addChild(_sprite);
  _sText = _sprite->getTextField("sText");
  _levelText = _sprite->getTextField("levelText");
  for (const auto& tf : {_sText, _levelText})
    if (tf) CFontUtils::setStarlingEmbeddedFonts(tf, rt::Value(tf->text()));
  _starPos = _sprite->getSprite("starPos");
  _groupPos = _sprite->getSprite("groupPos");
  auto faces = StarlingSwfManager::o()->getSwf(FACE_LIBRARY);
  if (_starPos && faces && faces->hasImage("img_lightStarBig"))
    _starPos->addChild(faces->createImage("img_lightStarBig"));
  else
    warnHint("no level star (img_lightStarBig of smallcard, or starPos)");
}

void ArenaHintRenderer::refreshData() {
  const rt::Value& row = data();
  if (!row.isObject() || !_sprite) return;
  if (_groupPos) {
    // Cleared before the id is even looked at: a second refresh would otherwise stack icons, and a
    // row with an unusable id would keep the icon of the data before it.
    _groupPos->removeChildren(0, -1, true);
    if (auto id = groupIdText(row.get("groupid"))) {
      auto faces = StarlingSwfManager::o()->getSwf(FACE_LIBRARY);
      std::shared_ptr<gpu::DisplayObject> icon;
      if (faces && faces->hasImage("img_group_" + *id)) {
        icon = faces->createImage("img_group_" + *id);
      } else {
        // Taken when the library is not loaded or has no image for this id. Both kinds of icon
        // share the scaling and the holder below.
        auto loader = std::make_shared<VUXImageLoader>();
        loader->setImageSource("group_s" + *id + ".png");
        icon = loader;
      }
      icon->setScaleX(kIconScale);
      icon->setScaleY(kIconScale);
      _groupPos->addChild(icon);
    } else {
      warnHint("group id " + row.get("groupid").toString() + " is no whole number; no icon");
    }
  }
  if (_sText)
    CFontUtils::setStarlingEmbeddedFonts(
        _sText, rt::Value(CToolLanguage::o()->getLanguageString(
                    "ARENA_HINT_SEL", rt::Value::object({{"value1", row.get("selectNum")}}))));
  if (_levelText)
    CFontUtils::setStarlingEmbeddedFonts(_levelText, rt::Value("\u00d7 " + row.get("levelTotal").toString()));
}
