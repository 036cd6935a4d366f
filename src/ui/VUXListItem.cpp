/*
 * Turns touches and list scrolling into a selection, and property changes into redraws. The
 * setters mark the item invalid and draw later calls refreshData. touchHandler follows one touch
 * by its id, while the owner's scroll events set hasScrolled, which cancels the tap.
 */
#include "ui/VUXListItem.h"

VUXListItem::VUXListItem() {
  addEventListener(gpu::TouchEvent::TOUCH, gpu::EventListener::bind(this, &VUXListItem::touchHandler));
  addEventListener(gpu::Event::REMOVED_FROM_STAGE,
                   gpu::EventListener::bind(this, &VUXListItem::removedFromStageHandler));
}

VUXListItem::~VUXListItem() {
  // A binding made again from the same object and method stands for the listener added in the
  // constructor.
  removeEventListener(gpu::TouchEvent::TOUCH, gpu::EventListener::bind(this, &VUXListItem::touchHandler));
  removeEventListener(gpu::Event::REMOVED_FROM_STAGE,
                      gpu::EventListener::bind(this, &VUXListItem::removedFromStageHandler));
}

gpu::EventListener VUXListItem::scrollListener() {
  // shared_from_this needs a shared_ptr that already owns the item, so this must not be called
  // from the constructor or destructor. The weak binding lets the owner's listener list outlive
  // the item.
  std::weak_ptr<VUXListItem> weak = std::static_pointer_cast<VUXListItem>(shared_from_this());
  return gpu::EventListener::bindWeak(weak, &VUXListItem::owner_scrollHandler);
}

void VUXListItem::setData(const rt::Value& v) {
  if (rt::Value::strictEquals(v, _data)) return;
  _data = v;
  invalidate(INVALIDATION_FLAG_DATA);
}

void VUXListItem::setIndex(int v) {
  if (v == _index) return;
  _index = v;
  invalidate(INVALIDATION_FLAG_DATA);
}

void VUXListItem::setOwner(const std::shared_ptr<ctl::List>& v) {
  auto old = _owner.lock();
  if (old == v) return;
  // The old list goes first, or its scrolling would still cancel taps here.
  if (old) old->removeEventListener(ctl::List::SCROLL, scrollListener());
  _owner = v;
  if (v) v->addEventListener(ctl::List::SCROLL, scrollListener());
  invalidate(INVALIDATION_FLAG_DATA);
}

void VUXListItem::setIsSelected(bool v) {
  if (v == _isSelected) return;
  _isSelected = v;
  invalidate(INVALIDATION_FLAG_SELECTED);
  dispatchEventWith(gpu::Event::CHANGE);
}

void VUXListItem::draw() {
  // A selection change sets only the selected flag, so by itself it does not reach refreshData;
  // listeners learn of it through CHANGE.
  if (isInvalid(INVALIDATION_FLAG_DATA)) refreshData();
}

void VUXListItem::touchHandler(gpu::Event& e) {
  auto& te = static_cast<gpu::TouchEvent&>(e);
  // A negative id means no touch is followed. While one is, further fingers are ignored.
  if (touchPointID < 0) {
    if (const gpu::Touch* t = te.getTouch(this, gpu::Touch::BEGAN)) {
      touchPointID = t->id;
      hasScrolled = false;
    }
    return;
  }
  const gpu::Touch* tracked = nullptr;
  for (const auto& t : te.touches())
    if (t.id == touchPointID) tracked = &t;
  if (!tracked || tracked->phase != gpu::Touch::ENDED) return;
  touchPointID = -1;
  if (hasScrolled) return;
  const gpu::Point p = tracked->getLocation(*this);
  // Measured in the item's own coordinates with the far edges left out: a width of 100 takes x
  // from 0 to just under 100.
  const bool hit = p.x >= 0 && p.y >= 0 && p.x < width() && p.y < height();
  if (hit && !_isSelected) setIsSelected(true);
}

// An item taken off in mid-touch may not see the touch end, and a stale id would make it ignore
// later touches.
void VUXListItem::removedFromStageHandler(gpu::Event&) { touchPointID = -1; }

void VUXListItem::owner_scrollHandler(gpu::Event&) { hasScrolled = true; }

gpu::DisplayObject* VUXListItem::hitTest(const gpu::Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (gpu::DisplayObject* hit = ctl::FeathersControl::hitTest(local, forTouch)) return hit;
  return local.x >= 0 && local.y >= 0 && local.x < _itemWidth && local.y < _itemHeight ? this : nullptr;
}
