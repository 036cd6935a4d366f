// The game's GPU list: the toolkit list with access to the renderers it shows now.
#pragma once

#include <memory>
#include <vector>

#include "ctl/List.h"
#include "ui/VUXListItem.h"

class VUXList : public ctl::List {
 public:
  // The renderer showing the item at index now; null when it is off screen, or without data.
  std::shared_ptr<VUXListItem> getItemRendererAtIndex(int index) const;
  // Every renderer in the item map.
  std::vector<std::shared_ptr<VUXListItem>> displayItemRenders() const;
  // Makes every shown renderer redraw on the next validation, its data unchanged.
  void refreshAll();
};
