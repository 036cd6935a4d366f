/*
 * Builds the background and the list once, in that order so the list draws over the quad; later
 * changes only swap the list's collection.
 */
#include "achievement/AchievementViewStarling.h"

#include "achievement/AchItemRendererStarling.h"
#include "artlib/StarlingSwfManager.h"
#include "ctl/List.h"
#include "gpu/Image.h"
#include "ui/VUXList.h"

AchievementViewStarling::AchievementViewStarling() : VUXSprite("AchievementViewStarling") { _initView(); }

AchievementViewStarling::~AchievementViewStarling() = default;

void AchievementViewStarling::_initView() {
  _background = std::make_shared<gpu::Quad>(kBgWidth, kBgHeight, kBgColour);
  _background->setX(kX);
  _background->setY(kY);
  addChild(_background);
  _list = std::make_shared<VUXList>();
  _list->setX(kX);
  _list->setY(kY);
  _list->setSize(kListWidth, kListHeight);
  ctl::ListLayout layout;
  layout.direction = ctl::ListLayout::Direction::Vertical;
  layout.gap = kGap;
  _list->setLayout(layout);
  _list->setItemRendererFactory([] { return std::make_shared<AchItemRendererStarling>(); });
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(rt::Value::array()));
  addChild(_list);
}

// The collection is replaced as a whole, never edited in place. Data that is no array gives an
// empty list.
void AchievementViewStarling::RefreshListViewWithData(const rt::Value& data) {
  _list->setDataProvider(std::make_shared<ctl::ListCollection>(data.isArray() ? data : rt::Value::array()));
}

void AchievementViewStarling::dispose() {
  VUXSprite::dispose();
  // _released lets the art reference go back only once, even if dispose is called again; a second
  // release could take the art from another holder.
  if (_released) return;
  _released = true;
  StarlingSwfManager::o()->disposeStarlingSwf(AchItemRendererStarling::LIBRARY);
}
