#include "views/BattleStarlingView.h"

#include "assets/VUXImageLoader.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/FPathUtils.h"
#include "model/BattleConsts.h"

BattleStarlingView::BattleStarlingView() : VUXLayer("BattleStarlingView") {
  rt::Value params = BattleParams::params();
  std::string name = params.isObject() ? params["bgImageName"].toString() : std::string();
  if (params.isObject() && params["bgImageName"].isNullish()) name.clear();
  if (!name.empty() && FPathUtils::isValidKey(name)) {
    _bgImageName = name;
    _bg = std::make_shared<VUXImageLoader>();
    _bg->setImageSource(name);
    addChild(_bg);
  } else if (!name.empty()) {
    CToolLog::o()->debug("battle background " + name + ": not a content name, skipped");
  }
  CEventBus::sharedBus()->addEventListener("KBattleHideStarlingLayer", _onHide);
  _listening = true;
}

BattleStarlingView::~BattleStarlingView() { detach(); }

void BattleStarlingView::detach() {
  if (!_listening) return;
  _listening = false;
  CEventBus::sharedBus()->removeEventListener("KBattleHideStarlingLayer", _onHide);
}

void BattleStarlingView::dispose() {
  detach();
  VUXLayer::dispose();
}
