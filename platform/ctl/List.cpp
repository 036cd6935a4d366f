/*
 * Shows a window onto a row of equally long items, using few renderers. Setters change the data,
 * selection or scroll position and invalidate; draw() then measures the first item if needed,
 * works out which indexes are in view and gives them renderers, first those that already show the
 * item, then pooled ones, then new ones. Renderers move between active_, which is on show, and
 * pool_, which is hidden. Selection runs both ways between list and rows, with syncing_ marking
 * the list's own writes. Drags, throws and animated scrolls go through scroller_ and end in the
 * same position setters.
 */
#include "ctl/List.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tw/TweenLite.h"

namespace ctl {

namespace {

// A cast across to the interface, which FeathersControl does not derive from; null when the
// control does not implement it.
IListItemRenderer* contract(const std::shared_ptr<FeathersControl>& r) {
  return dynamic_cast<IListItemRenderer*>(r.get());
}

}  // namespace

// The variant keeps kinds apart, so the number 1 and the text "1" get different keys. Values that
// fit none of the tests share one empty key.
ListDataViewPort::ItemKey ListDataViewPort::keyOf(const rt::Value& item) {
  if (const void* id = item.identity()) return id;
  if (item.isString()) return item.asString();
  if (item.isNumber()) return item.asNumber();
  if (item.isBool()) return item.asBool();
  return std::monostate{};
}

const rt::ClassInfo& List::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<List>("feathers.controls.List", &FeathersControl::cls())
          .prop("horizontalScrollPosition", &List::horizontalScrollPosition, &List::setHorizontalScrollPosition)
          .prop("verticalScrollPosition", &List::verticalScrollPosition, &List::setVerticalScrollPosition)
          .prop("selectedIndex", &List::selectedIndex, &List::setSelectedIndex);
  return c;
}

List::List() : viewPort_(std::make_shared<ListDataViewPort>()) {
  addChild(viewPort_);
  addEventListener(gpu::TouchEvent::TOUCH, gpu::EventListener::bind(this, &List::onTouch));
}

List::~List() {
  removeEventListener(gpu::TouchEvent::TOUCH, gpu::EventListener::bind(this, &List::onTouch));
  stopThrow();
}

void List::setDataProvider(std::shared_ptr<ListCollection> d) {
  dataProvider_ = std::move(d);
  // The new collection is already in place when the event goes out, so a listener that asks for
  // the selected item gets null and not an item of the old collection.
  if (selectedIndex_ != -1) {
    selectedIndex_ = -1;
    syncSelection();
    dispatchEventWith(gpu::Event::CHANGE);
  }
  invalidate(INVALIDATION_FLAG_DATA);
}

void List::setItemRendererFactory(RendererFactory f) {
  factory_ = std::move(f);
  for (auto* list : {&active_, &pool_})
    for (const auto& r : *list) r->removeFromParent(true);
  active_.clear();
  pool_.clear();
  viewPort_->rendererMap.clear();
  // The item length came from the old renderers and has to be taken again from the new ones.
  measured_ = false;
  invalidate(INVALIDATION_FLAG_DATA);
}

void List::setLayout(ListLayout l) {
  layout_ = l;
  // The item length is a height or a width depending on the direction, so a new layout needs a new
  // measurement.
  measured_ = false;
  invalidate(INVALIDATION_FLAG_LAYOUT);
}

void List::setIsEnabled(bool v) {
  FeathersControl::setIsEnabled(v);
  if (!v) scroller_.dropTouch();
}

void List::setSelectedIndex(int i) {
  if (i == selectedIndex_) return;
  selectedIndex_ = i;
  // The rows are brought up to date before the event, so listeners see list and rows agree.
  syncSelection();
  dispatchEventWith(gpu::Event::CHANGE);
}

rt::Value List::selectedItem() const {
  return dataProvider_ && selectedIndex_ >= 0 ? dataProvider_->getItemAt(selectedIndex_) : rt::Value(nullptr);
}

// Picks the first strictly equal item; an item that is not found gives -1 and so clears the
// selection.
void List::setSelectedItem(const rt::Value& item) {
  int found = -1;
  if (dataProvider_)
    for (int i = 0; i < dataProvider_->length() && found < 0; ++i)
      if (rt::Value::strictEquals(dataProvider_->getItemAt(i), item)) found = i;
  setSelectedIndex(found);
}

void List::syncSelection() {
  // Writing a row's selection can make it send "change"; the flag tells onRendererChange() that
  // the list itself did it.
  syncing_ = true;
  for (const auto& r : active_)
    if (auto* c = contract(r)) c->setIsSelected(c->index() == selectedIndex_);
  syncing_ = false;
}

void List::setHorizontalScrollPosition(double v) {
  // Positions are not clamped here, which lets a drag go past the ends; NaN and infinite values
  // are ignored.
  if (v == hPos_ || !std::isfinite(v)) return;
  hPos_ = v;
  invalidate(INVALIDATION_FLAG_LAYOUT);
  dispatchEventWith(SCROLL);
}

void List::setVerticalScrollPosition(double v) {
  if (v == vPos_ || !std::isfinite(v)) return;
  vPos_ = v;
  invalidate(INVALIDATION_FLAG_LAYOUT);
  dispatchEventWith(SCROLL);
}

void List::setScrollerPosition(int axis, double v) {
  if (axis == Vertical)
    setVerticalScrollPosition(v);
  else
    setHorizontalScrollPosition(v);
}

// Ten items of 40 with a gap of 5 and padding of 10 at both ends make 10 + 400 + 45 + 10 = 465; in
// a view of 200 the range is 265. Five pages of 300 give 1200, as the last page still fills the
// view. Until the items are measured the range is 0.
double List::maxScrollPosition() const {
  const int n = dataProvider_ ? dataProvider_->length() : 0;
  if (n == 0 || !measured_) return 0;
  if (paged()) return std::max(0.0, (n - 1) * actualWidth());
  const double content = leadPadding() + n * itemLength_ + (n - 1) * layout_.gap + trailPadding();
  return std::max(0.0, content - viewLength());
}

// The policy of the layout's own axis decides; a text other than "on" or "off" acts like "auto".
bool List::canScroll() const {
  const std::string& policy = vertical() ? vPolicy_ : hPolicy_;
  if (policy == ScrollPolicy::OFF) return false;
  if (policy == ScrollPolicy::ON) return true;
  return maxScrollPosition() > 0;
}

void List::scrollToDisplayIndex(int index, double duration) {
  // Without an item length there is no target yet. The index waits for draw(), which then jumps
  // there without animation; a later request replaces an earlier one.
  if (!measured_) {
    pendingIndex_ = index;
    invalidate(INVALIDATION_FLAG_LAYOUT);
    return;
  }
  // With padding 10 and a pitch of 45, index 3 goes to 10 + 135 = 145. Index 0 goes to 0 and not
  // 10, so the padding before it stays in view.
  const double target = std::clamp(index > 0 ? leadPadding() + index * pitch() : 0.0, 0.0, maxScrollPosition());
  if (vertical())
    scrollToPosition(hPos_, target, duration);
  else
    scrollToPosition(target, vPos_, duration);
}

void List::scrollToPosition(double horizontal, double verticalPos, double duration) {
  // The running movement ends first, so that two do not write the positions at once.
  stopThrow();
  if (duration <= 0) {
    setHorizontalScrollPosition(horizontal);
    setVerticalScrollPosition(verticalPos);
    return;
  }
  scroller_.begin();
  // shared_from_this() requires the list to be owned by a shared_ptr. The completion callback
  // holds the list weakly and does nothing once it is gone.
  std::weak_ptr<List> weak = std::static_pointer_cast<List>(shared_from_this());
  scroller_.follow(tw::TweenLite::to(
      shared_from_this(), duration,
      tw::Vars{{"horizontalScrollPosition", horizontal}, {"verticalScrollPosition", verticalPos}}.setOnComplete(
          [weak] {
            if (auto l = weak.lock()) l->scroller_.tweenEnded();
          })));
}

int List::horizontalPageIndex() const {
  const int n = dataProvider_ ? dataProvider_->length() : 0;
  if (!paged() || n == 0 || actualWidth() <= 0) return 0;
  // During a page turn the target is reported; it is capped because the collection may have become
  // shorter meanwhile. At rest, position 460 in a width of 300 is 1.53 pages, which rounds to page
  // 2.
  if (pageTarget_ >= 0 && scroller_.isMoving()) return std::min(pageTarget_, n - 1);
  return std::clamp(static_cast<int>(std::lround(hPos_ / actualWidth())), 0, n - 1);
}

// In a paged layout the vertical page is ignored; otherwise the horizontal position stays and a
// vertical page is one list height.
void List::scrollToPageIndex(int horizontalPage, int verticalPage, double duration) {
  const double h = paged() ? horizontalPage * actualWidth() : hPos_;
  const double v = paged() ? vPos_ : verticalPage * actualHeight();
  const double to = std::clamp(h, 0.0, paged() ? maxScrollPosition() : h);
  scrollToPosition(to, v, duration);
  // Taken from the clamped position, so asking for page 9 of five measured pages records page 4.
  if (paged() && actualWidth() > 0) pageTarget_ = static_cast<int>(std::lround(to / actualWidth()));
}

// At position 390 with pages of 300 the list stands at 1.3: a velocity of 150 goes on to page 2,
// -150 goes back to page 1, and 50 settles on the nearest, page 1. False means that no page turn
// was started.
bool List::scrollerSettles(const double* velocity) {
  const int n = dataProvider_ ? dataProvider_->length() : 0;
  if (!snapToPages_ || !paged() || n == 0 || actualWidth() <= 0) return false;
  const double page = hPos_ / actualWidth();
  double target = std::round(page);
  if (velocity[Horizontal] > PAGE_THROW_MIN_VELOCITY) target = std::ceil(page);
  if (velocity[Horizontal] < -PAGE_THROW_MIN_VELOCITY) target = std::floor(page);
  target = std::clamp(target, 0.0, static_cast<double>(n - 1));
  scrollToPosition(target * actualWidth(), vPos_, pageThrowDuration_);
  pageTarget_ = static_cast<int>(target);
  return true;
}

void List::stopThrow() {
  scroller_.stop();
  scroller_.complete();
}

// Null when there is no factory or its product is not an item renderer; measure() and draw() both
// stop making rows then. The listener is bound weakly, so it does not keep the list alive.
std::shared_ptr<FeathersControl> List::makeRenderer() {
  if (!factory_) return nullptr;
  auto r = factory_();
  if (!r || !contract(r)) return nullptr;
  viewPort_->addChild(r);
  std::weak_ptr<List> weak = std::static_pointer_cast<List>(shared_from_this());
  r->addEventListener(gpu::Event::CHANGE, gpu::EventListener::bindWeak(weak, &List::onRendererChange));
  return r;
}

void List::onRendererChange(gpu::Event& e) {
  if (syncing_) return;
  auto* r = dynamic_cast<IListItemRenderer*>(e.target());
  if (!r) return;
  // A row that becomes selected takes the selection over. One that becomes unselected clears it
  // only if it held the selection, so a late event from another row changes nothing.
  if (r->isSelected())
    setSelectedIndex(r->index());
  else if (r->index() == selectedIndex_)
    setSelectedIndex(-1);
}

// Sets up a renderer with item 0 and leaves it hidden in the pool, where the next draw can pick it
// up. If there is no item or no renderer, measured_ stays false and the next draw tries again.
void List::measure() {
  if (measured_ || !dataProvider_ || dataProvider_->length() == 0) return;
  std::shared_ptr<FeathersControl> r;
  if (!pool_.empty()) {
    r = pool_.back();
  } else {
    r = makeRenderer();
    if (!r) return;
    pool_.push_back(r);
  }
  auto* c = contract(r);
  c->setOwner(std::static_pointer_cast<List>(shared_from_this()));
  c->setIndex(0);
  c->setData(dataProvider_->getItemAt(0));
  // The size is read just below, so the row has to be up to date now.
  r->validate();
  r->setVisible(false);
  // Every item takes the first one's size; an item without extent still takes a pixel.
  itemLength_ = std::max(1.0, vertical() ? r->height() : r->width());
  measured_ = true;
}

void List::draw() {
  measure();
  // Comes after measure(), which supplies the item length, and before the position is read, so the
  // jump already shows in this draw. The index is cleared first so that it is used once.
  if (pendingIndex_ >= 0 && measured_) {
    const int index = std::exchange(pendingIndex_, -1);
    scrollToDisplayIndex(index);
  }
  const int n = dataProvider_ ? dataProvider_->length() : 0;
  const double pos = position(), view = viewLength(), p = pitch();
  // This pair is an empty range. It stays so while the list has no length along its layout, since
  // draw() does not measure a size for the list itself.
  int first = 0, last = -1;
  if (n > 0 && measured_ && view > 0 && p > 0) {
    const double lead = leadPadding();
    // With pitch 45, padding 10, position 100 and a view of 200, first is floor(90 / 45) = 2 and
    // last is ceil(290 / 45) - 1 = 6. Item 6 starts at 180, inside the view; item 7 would start at
    // 225.
    first = std::max(0, static_cast<int>(std::floor((pos - lead) / p)));
    last = std::min(n - 1, static_cast<int>(std::ceil((pos - lead + view) / p)) - 1);
  }
  auto self = std::static_pointer_cast<List>(shared_from_this());
  auto old = std::move(viewPort_->rendererMap);
  // A moved-from map is valid but its content is unspecified, so it is cleared before being filled
  // again.
  viewPort_->rendererMap.clear();
  std::vector<std::shared_ptr<FeathersControl>> shown;
  std::vector<int> missing;
  auto place = [&](const std::shared_ptr<FeathersControl>& r, int i, const rt::Value& item) {
    auto* c = contract(r);
    // Owner and index go in before the data, so a renderer can already rely on them when its data
    // arrives.
    c->setOwner(self);
    c->setIndex(i);
    c->setData(item);
    syncing_ = true;
    c->setIsSelected(i == selectedIndex_);
    syncing_ = false;
    // On a page of 300 a row 120 wide is shifted by 90 to stand in the middle.
    const double at = leadPadding() + i * p - pos + (paged() ? (p - r->width()) / 2 : 0);
    if (vertical()) {
      r->setX(layout_.paddingLeft);
      r->setY(at);
    } else {
      r->setX(at);
      r->setY(crossY(*r));
    }
    r->setVisible(true);
    viewPort_->rendererMap.emplace(ListDataViewPort::keyOf(item), r);
    shown.push_back(r);
  };
  // Items that had a renderer keep it. The others wait until the rows that left the view are in
  // the pool, so that those are reused before new ones are made.
  for (int i = first; i <= last; ++i) {
    const rt::Value item = dataProvider_->getItemAt(i);
    auto it = old.find(ListDataViewPort::keyOf(item));
    if (it == old.end()) {
      missing.push_back(i);
      continue;
    }
    auto r = it->second;
    // Erasing the entry stops one renderer from serving two items; a second item with an equal key
    // counts as missing and gets another.
    old.erase(it);
    place(r, i, item);
  }
  // Renderers no longer in view wait for reuse.
  std::set<const FeathersControl*> kept;
  for (const auto& r : shown) kept.insert(r.get());
  // Walks active_ and not the old map, because items with equal keys leave just one of their
  // renderers in the map.
  for (const auto& r : active_) {
    if (kept.count(r.get())) continue;
    r->setVisible(false);
    pool_.push_back(r);
  }
  for (int i : missing) {
    std::shared_ptr<FeathersControl> r;
    if (!pool_.empty()) {
      r = pool_.back();
      pool_.pop_back();
    } else {
      r = makeRenderer();
    }
    if (!r) break;
    place(r, i, dataProvider_->getItemAt(i));
  }
  active_ = std::move(shown);
  for (const auto& r : active_) r->validate();
}

// In a height of 100 with padding of 10 above and below, the room is 80: a row 40 high goes to 30
// for "middle" and 50 for "bottom". Unknown values act like "top".
double List::crossY(FeathersControl& r) const {
  const double room = actualHeight() - layout_.paddingTop - layout_.paddingBottom;
  const std::string& align = layout_.verticalAlign;
  if (align == "justify") {
    if (room > 0) r.setHeight(room);
    return layout_.paddingTop;
  }
  if (align == "middle") return layout_.paddingTop + (room - r.height()) / 2;
  if (align == "bottom") return layout_.paddingTop + room - r.height();
  return layout_.paddingTop;
}

gpu::DisplayObject* List::hitTest(const gpu::Point& local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  if (local.x < 0 || local.y < 0 || local.x >= actualWidth() || local.y >= actualHeight()) return nullptr;
  gpu::DisplayObject* hit = FeathersControl::hitTest(local, forTouch);
  // A point between or beside the rows hits the list itself, so a drag can begin there too.
  return hit ? hit : this;
}

void List::render(cairo_t* cr, const gpu::Matrix& m, double alpha) const {
  // Saving and restoring the cairo state keeps the clip from affecting what is drawn after the
  // list.
  cairo_save(cr);
  gpu::clipToRect(cr, m, gpu::Rectangle{0, 0, actualWidth(), actualHeight()});
  FeathersControl::render(cr, m, alpha);
  cairo_restore(cr);
}

void List::dispose() {
  // The scroll is stopped first, so that it does not go on moving a disposed list.
  stopThrow();
  FeathersControl::dispose();
}

}  // namespace ctl
