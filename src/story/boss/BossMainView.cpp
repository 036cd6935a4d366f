/*
 * Holds the boss art and keeps the latest progress reply and cool-down pair for its getters to
 * return.
 */
#include "boss/BossMainView.h"

#include "fl/MovieClip.h"

BossMainView::BossMainView(std::shared_ptr<fl::MovieClip> ui) : VFlashLayer(""), _ui(std::move(ui)) {
  if (_ui) addChild(_ui);
}

void BossMainView::show(const rt::Value& data) { _shown = data; }

void BossMainView::setCoolDownTime(const rt::Value& nextCD, const rt::Value& serverTime) {
  _coolDown = rt::Value::array({nextCD, serverTime});
}
