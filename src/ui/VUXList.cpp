/*
 * Reads the toolkit's renderer map, which is keyed by item and not by index, so an index is first
 * turned into its item and then into a key.
 */
#include "ui/VUXList.h"

std::shared_ptr<VUXListItem> VUXList::getItemRendererAtIndex(int index) const {
  if (!dataProvider()) return nullptr;
  const rt::Value item = dataProvider()->getItemAt(index);
  if (item.isUndefined()) return nullptr;
  const auto& map = dataViewPort()->rendererMap;
  auto it = map.find(ctl::ListDataViewPort::keyOf(item));
  return it == map.end() ? nullptr : std::dynamic_pointer_cast<VUXListItem>(it->second);
}

std::vector<std::shared_ptr<VUXListItem>> VUXList::displayItemRenders() const {
  std::vector<std::shared_ptr<VUXListItem>> out;
  for (const auto& [key, r] : dataViewPort()->rendererMap)
    if (auto item = std::dynamic_pointer_cast<VUXListItem>(r)) out.push_back(item);
  return out;
}

void VUXList::refreshAll() {
  // Sets the data flag directly, because setData with an equal value would return without a
  // redraw.
  for (const auto& [key, r] : dataViewPort()->rendererMap) r->invalidate(ctl::FeathersControl::INVALIDATION_FLAG_DATA);
}
