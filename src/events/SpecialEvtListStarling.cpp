/*
 * Keeps one value as the selection, the page indicator's selected index. The arrow turns, scrollTO
 * and the end of a swipe only write that index; its CHANGE event then scrolls the list and informs
 * the module, so all three share one path. A new event list travels through the list's collection,
 * while a record for a single page goes straight to the item renderer found by its index. The
 * children are created on first use by build(), which the refreshing and turning methods call
 * before touching them.
 */
#include "events/SpecialEvtListStarling.h"

#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "assets/VUXImageLoader.h"
#include "ctl/PageIndicator.h"
#include "events/CModuleSpecialEvent.h"
#include "events/SpecialEvtItemStarling.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "ui/VUXList.h"
#include "ui/VUXTextureImage.h"

namespace {
// Gives the indicator a symbol to lay out that cannot be seen. Each call makes a new quad, because
// a display object can sit in only one place in the tree.
std::shared_ptr<gpu::DisplayObject> invisibleSymbol() {
  auto q = std::make_shared<gpu::Quad>(1, 1, 0xFFFFFF);
  q->setAlpha(0);
  return q;
}
}  // namespace

SpecialEvtListStarling::SpecialEvtListStarling() : VUXSprite("SpecialEvtListStarling") {}

SpecialEvtListStarling::~SpecialEvtListStarling() = default;

void SpecialEvtListStarling::build() {
  // Several public methods call this first, so repeated calls must do nothing. It cannot move into
  // the constructor: shared_from_this() needs an object that a shared_ptr already owns.
  if (_built) return;
  _built = true;
  // The view owns the objects that hold these handlers, so a strong pointer in them would form a
  // cycle and keep the view alive.
  std::weak_ptr<SpecialEvtListStarling> me = std::static_pointer_cast<SpecialEvtListStarling>(shared_from_this());
  fl::Sprite dim;
  dim.graphics().beginFill(0x000000, 0.5);
  dim.graphics().drawRect(0, 0, 960, 640);
  dim.graphics().endFill();
  if (auto image = CToolStarlingImage::drawFlashToImage(dim)) addChildAt(image, 0);
  _background = std::make_shared<VUXImageLoader>();
  // Also inserted at index 0, which pushes the dimming image up to index 1: the picture lies below
  // and the half-transparent black above it.
  addChildAt(_background, 0);
  _background->setImageSource(BACKGROUND);

  _pageIndicator = std::make_shared<ctl::PageIndicator>();
  _pageIndicator->setPageCount(1);
  _pageIndicator->setDirection(ctl::PageIndicator::DIRECTION_HORIZONTAL);
  _pageIndicator->setNormalSymbolFactory(invisibleSymbol);
  _pageIndicator->setSelectedSymbolFactory(invisibleSymbol);
  _pageIndicator->addEventListener(gpu::Event::CHANGE, gpu::EventListener::bindWeak(me, &SpecialEvtListStarling::onPageChange));
  addChild(_pageIndicator);

  _list = std::make_shared<VUXList>();
  _list->setSize(LIST_WIDTH, LIST_HEIGHT);
  _list->setX(LIST_X);
  _list->setY(LIST_Y);
  _list->setSnapToPages(true);
  _list->setHorizontalScrollPolicy(ctl::ScrollPolicy::ON);
  _list->setVerticalScrollPolicy(ctl::ScrollPolicy::OFF);
  ctl::ListLayout layout{ctl::ListLayout::Direction::Horizontal, LIST_GAP};
  layout.horizontalPaging = true;
  layout.verticalAlign = "middle";
  _list->setLayout(layout);
  _list->addEventListener(ctl::List::SCROLL, gpu::EventListener::bindWeak(me, &SpecialEvtListStarling::onScroll));
  _list->setItemRendererFactory([] { return std::make_shared<SpecialEvtItemStarling>(); });
  // The empty collection gives RefreshListViewWithData something to call setData on when its first
  // call asks for no new collection.
  _list->setDataProvider(std::make_shared<ctl::ListCollection>());
  addChild(_list);
}

void SpecialEvtListStarling::RefreshListViewWithData(const rt::Value& data, bool refreshAll, bool withResort) {
  build();
  // Anything but an array leaves the cards and the page count as they were, though the children
  // have been built by now.
  if (!data.isArray()) return;
  // One page per record: an array of three gives pages 0 to 2.
  _pageIndicator->setPageCount(static_cast<int>(data.size()));
  // Both flags are needed for a new collection. With refreshAll alone the existing collection
  // takes the data and the cards are still redrawn below; withResort alone has no effect.
  if (refreshAll && withResort)
    _list->setDataProvider(std::make_shared<ctl::ListCollection>(data));
  else
    _list->dataProvider()->setData(data);
  _list->invalidate(ctl::FeathersControl::INVALIDATION_FLAG_DATA);
  if (refreshAll) _list->refreshAll();
}

// Before the build there is no indicator, and the answers are selection 0 and, below, a count of
// 1, the same count build() starts with.
int SpecialEvtListStarling::getSelectIndex() const { return _pageIndicator ? _pageIndicator->selectedIndex() : 0; }

int SpecialEvtListStarling::pageCount() const { return _pageIndicator ? _pageIndicator->pageCount() : 1; }

void SpecialEvtListStarling::scrollTO(const rt::Value& index) {
  build();
  _pageIndicator->setSelectedIndex(index.toInt());
}

void SpecialEvtListStarling::turnLeft() {
  build();
  // No check for the ends is made here: on page 0 this asks for -1, and the indicator brings it
  // back to 0, so nothing changes and nothing scrolls.
  _pageIndicator->setSelectedIndex(_pageIndicator->selectedIndex() - 1);
}

void SpecialEvtListStarling::turnRight() {
  build();
  _pageIndicator->setSelectedIndex(_pageIndicator->selectedIndex() + 1);
}

void SpecialEvtListStarling::onPageChange(gpu::Event&) {
  int sel = _pageIndicator->selectedIndex();
  // The module hears of the new page right after the scroll is started, not when it has finished.
  _list->scrollToPageIndex(sel, 0, _list->pageThrowDuration());
  if (auto module = CModuleSpecialEvent::registered()) module->RUI(sel);
}

void SpecialEvtListStarling::onScroll(gpu::Event&) {
  // A finger dragging the list selects nothing; the page it is thrown to does.
  if (_list->isScrolling() && !_list->isMoving()) return;
  // A different index comes back through onPageChange, so a swipe informs the module just as an
  // arrow does.
  _pageIndicator->setSelectedIndex(_list->horizontalPageIndex());
}

std::shared_ptr<SpecialEvtItemStarling> SpecialEvtListStarling::itemAt(int index) const {
  // Null before the build, for a page without a renderer, and for a renderer of another type.
  return _list ? std::dynamic_pointer_cast<SpecialEvtItemStarling>(_list->getItemRendererAtIndex(index)) : nullptr;
}

void SpecialEvtListStarling::formatSelectItem(const rt::Value& fightInfo, const rt::Value& index) {
  auto item = itemAt(index.toInt());
  if (!item) return;
  item->updateFightInfo(fightInfo);
  if (auto module = CModuleSpecialEvent::registered()) module->crtFigthInfo = nullptr;
}

// Works like formatSelectItem but clears its own pending field, so delivering a boss record does
// not drop a waiting fight record.
void SpecialEvtListStarling::updateBossHPAndKiller(const rt::Value& boss, const rt::Value& index) {
  auto item = itemAt(index.toInt());
  if (!item) return;
  item->updateBossHpAndKiller(boss);
  if (auto module = CModuleSpecialEvent::registered()) module->crtBossHpAndKiller = nullptr;
}

void SpecialEvtListStarling::dispose() {
  // Guards the library release against a second dispose, which would give back a reference this
  // view no longer holds. The base class is still called each time.
  if (!_disposed) {
    _disposed = true;
    // The list leaves the tree first: a list that had not drawn yet (the module left right after its
    // entry) would otherwise build its first card at the next frame, from the art released here.
    if (_list) _list->removeFromParent(true);
    StarlingSwfManager::o()->disposeStarlingSwf(GPU_LIBRARY, false);
  }
  VUXSprite::dispose();
}
