/*
 * Makes a filter's selector items as rt::Value objects and shows or hides a bar together with its
 * click catcher. A list from numbered can go to withAll, which puts its chosen zero entry in
 * front. The bar's own visibility is the open state, with no flag kept beside it.
 */
#include "upgrade/CardFilterBar.h"

#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLanguage.h"

namespace card_filter_bar {

rt::Value item(int32_t type, const std::string& text, int value, bool selected) {
  return rt::Value::object({{"type", type}, {"text", text}, {"value", value}, {"isSelected", selected}});
}

rt::Value withAll(int32_t type, const std::string& allText, const rt::Value& more) {
  rt::Value list = rt::Value::array({item(type, allText, 0, true)});
  // Anything but an array adds nothing, so the list is then the single zero entry.
  if (more.isArray())
    for (const auto& m : more.items()) list.push(m);
  return list;
}

rt::Value numbered(int32_t type, const std::string& prefix) {
  rt::Value list = rt::Value::array();
  for (int v = 1; v <= 5; ++v)
    list.push(item(type, CToolLanguage::o()->getLanguageString(prefix + std::to_string(v)), v, false));
  return list;
}

std::shared_ptr<fl::Sprite> catcher() {
  auto* config = CApplicationConfig::o();
  auto sprite = std::make_shared<fl::Sprite>();
  sprite->addChild(std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x00000000)));
  sprite->setVisible(false);
  return sprite;
}

void toggle(const std::shared_ptr<fl::DisplayObject>& bar, const std::shared_ptr<fl::DisplayObject>& catcher) {
  if (!bar) return;
  bar->setVisible(!bar->visible());
  // Takes the bar's new state rather than flipping its own, so the two agree even if they differed
  // before.
  if (catcher) catcher->setVisible(bar->visible());
}

void close(const std::shared_ptr<fl::DisplayObject>& bar, const std::shared_ptr<fl::DisplayObject>& catcher) {
  if (catcher) catcher->setVisible(false);
  if (bar) bar->setVisible(false);
}

}  // namespace card_filter_bar
