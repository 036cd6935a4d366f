// A scrolling list of data items on the GPU scene graph, virtual: one item size (the first renderer's),
// renderers only for the items in view, recycled before new ones are made.
//
// ListCollection holds the items (an array value). List lays them out in a line (ListLayout: vertical
// or horizontal, with a gap), gives each shown item a renderer (itemRendererFactory; a control that
// is also an IListItemRenderer) with owner, index and data, and keeps the map item -> renderer in its
// data view port (objects by reference, texts and numbers by value). A renderer's "change" to
// selected selects its item and unselects the previous one; the list sends "change" when its
// selection changes.
//
// Touch scrolling along the layout (the shared Scroller): a drag longer than List::DRAG_THRESHOLD pixels follows the finger,
// a third of the travel beyond the ends; a release throws the position (ThrowPropsPlugin, bounded by
// the scroll range, so a position left past an end comes back); a new touch stops a throw. Every
// change of a scroll position sends "scroll". The list draws and takes touches only inside its size.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ctl/FeathersControl.h"
#include "ctl/Scroller.h"
#include "rt/Value.h"

namespace ctl {

class List;

class ListCollection {
 public:
  explicit ListCollection(rt::Value data = rt::Value::array()) : data_(std::move(data)) {}
  const rt::Value& data() const { return data_; }
  void setData(rt::Value d) { data_ = std::move(d); }
  // The number of items (0 unless the data is an array).
  int length() const { return data_.isArray() ? static_cast<int>(data_.size()) : 0; }
  // The item at index; undefined outside the range.
  rt::Value getItemAt(int index) const { return index >= 0 && index < length() ? data_[index] : rt::Value(); }

 private:
  rt::Value data_;
};

// What the list asks of an item renderer (which is also a FeathersControl).
class IListItemRenderer {
 public:
  virtual ~IListItemRenderer() = default;
  virtual const rt::Value& data() const = 0;
  virtual void setData(const rt::Value& v) = 0;
  virtual int index() const = 0;
  virtual void setIndex(int v) = 0;
  virtual std::shared_ptr<List> owner() const = 0;
  virtual void setOwner(const std::shared_ptr<List>& v) = 0;
  virtual bool isSelected() const = 0;
  virtual void setIsSelected(bool v) = 0;
};

struct ListLayout {
  enum class Direction { Vertical, Horizontal };
  Direction direction = Direction::Vertical;
  double gap = 0;
  // Room inside the list's edges: before the first item and after the last along the layout, and on
  // both sides across it.
  double paddingTop = 0, paddingRight = 0, paddingBottom = 0, paddingLeft = 0;
  // Where a horizontal layout puts its items across: "top", "middle", "bottom", or "justify" (each
  // item as tall as the list within its padding).
  std::string verticalAlign = "top";
  // Horizontal paging: every item stands centred on a page of its own as wide as the list (the gap and
  // the padding then play no part).
  bool horizontalPaging = false;
};

struct ScrollPolicy {
  static constexpr const char* AUTO = "auto";  // scrolls when the content is longer than the view
  static constexpr const char* ON = "on";      // always drags (bouncing back when the content fits)
  static constexpr const char* OFF = "off";
};

// The container of the renderers, with the map from item to renderer.
class ListDataViewPort : public gpu::Sprite {
 public:
  // Objects, arrays and functions by reference; texts, numbers and Booleans by value.
  using ItemKey = std::variant<std::monostate, const void*, std::string, double, bool>;
  static ItemKey keyOf(const rt::Value& item);

  std::map<ItemKey, std::shared_ptr<FeathersControl>> rendererMap;
};

class List : public FeathersControl, private ScrollerHost {
 public:
  static constexpr const char* SCROLL = "scroll";
  // Pixels a touch travels before the list takes it as a drag.
  static constexpr double DRAG_THRESHOLD = Scroller::DRAG_THRESHOLD;
  // Throws: slow-down in pixels a second per second, and the bounds of their duration in seconds.
  static constexpr double THROW_RESISTANCE = Scroller::THROW_RESISTANCE;
  static constexpr double THROW_MIN_DURATION = Scroller::THROW_MIN_DURATION;
  static constexpr double THROW_MAX_DURATION = Scroller::THROW_MAX_DURATION;

  using RendererFactory = std::function<std::shared_ptr<FeathersControl>()>;

  List();
  ~List() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<ListCollection>& dataProvider() const { return dataProvider_; }
  // A new collection clears the selection.
  void setDataProvider(std::shared_ptr<ListCollection> d);
  const RendererFactory& itemRendererFactory() const { return factory_; }
  void setItemRendererFactory(RendererFactory f);
  const ListLayout& layout() const { return layout_; }
  void setLayout(ListLayout l);
  const std::string& horizontalScrollPolicy() const { return hPolicy_; }
  void setHorizontalScrollPolicy(const std::string& p) { hPolicy_ = p; }
  const std::string& verticalScrollPolicy() const { return vPolicy_; }
  void setVerticalScrollPolicy(const std::string& p) { vPolicy_ = p; }
  // A disabled list takes no drag (a drag under way is dropped); its rows still take their own taps.
  void setIsEnabled(bool v) override;

  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int i);
  rt::Value selectedItem() const;
  void setSelectedItem(const rt::Value& item);

  double horizontalScrollPosition() const { return hPos_; }
  void setHorizontalScrollPosition(double v);
  double verticalScrollPosition() const { return vPos_; }
  void setVerticalScrollPosition(double v);
  // The scroll range along the layout (0 to the content's overflow).
  double maxScrollPosition() const;
  bool isScrolling() const { return scroller_.isScrolling(); }
  // Whether a throw or an animated scroll moves the positions now (a drag alone does not).
  bool isMoving() const { return scroller_.isMoving(); }
  // Brings the item to the view's leading edge, as far as the range allows (animated when duration > 0).
  void scrollToDisplayIndex(int index, double duration = 0);
  void scrollToPosition(double horizontal, double vertical, double duration = 0);

  // Paging (a horizontally paged layout): the page shown now (the nearest; while a page turn moves the
  // list, the page it goes to), a scroll to a page, the
  // duration of a page turn in seconds, and whether a released drag comes to rest on a page (the next
  // or previous one when thrown, else the nearest).
  int horizontalPageIndex() const;
  void scrollToPageIndex(int horizontalPage, int verticalPage, double duration = 0);
  double pageThrowDuration() const { return pageThrowDuration_; }
  void setPageThrowDuration(double seconds) { pageThrowDuration_ = seconds; }
  bool snapToPages() const { return snapToPages_; }
  void setSnapToPages(bool v) { snapToPages_ = v; }
  // Position units a second under which a released drag snaps to the nearest page.
  static constexpr double PAGE_THROW_MIN_VELOCITY = 100;

  const std::shared_ptr<ListDataViewPort>& dataViewPort() const { return viewPort_; }
  // The renderers showing items now.
  const std::vector<std::shared_ptr<FeathersControl>>& activeRenderers() const { return active_; }

  gpu::DisplayObject* hitTest(const gpu::Point& local, bool forTouch = false) override;
  void render(cairo_t* cr, const gpu::Matrix& m, double alpha) const override;
  // Its renderers come and go as the list scrolls: none is left out as covered by another.
  bool drawsChildrenInOrder() const override { return false; }
  void dispose() override;

 protected:
  void draw() override;

 private:
  bool vertical() const { return layout_.direction == ListLayout::Direction::Vertical; }
  bool paged() const { return layout_.horizontalPaging && !vertical(); }
  double viewLength() const { return vertical() ? actualHeight() : actualWidth(); }
  double position() const { return vertical() ? vPos_ : hPos_; }
  bool canScroll() const;
  // The item's extent along the layout, measured on the first renderer (0 before).
  double pitch() const { return paged() ? actualWidth() : itemLength_ + layout_.gap; }
  // The padding before the first item and after the last, along the layout.
  double leadPadding() const { return paged() ? 0 : vertical() ? layout_.paddingTop : layout_.paddingLeft; }
  double trailPadding() const { return paged() ? 0 : vertical() ? layout_.paddingBottom : layout_.paddingRight; }
  // The y of a horizontal layout's item by the vertical alignment (a justified item gets its height).
  double crossY(FeathersControl& r) const;
  void measure();
  std::shared_ptr<FeathersControl> makeRenderer();
  void onRendererChange(gpu::Event& e);
  void onTouch(gpu::Event& e) { scroller_.onTouch(e); }
  void stopThrow();
  void syncSelection();
  // ScrollerHost: the layout's axis only, a third of the travel past an end.
  double scrollerPosition(int axis) const override { return axis == Vertical ? vPos_ : hPos_; }
  void setScrollerPosition(int axis, double v) override;
  double scrollerMin(int) const override { return 0; }
  double scrollerMax(int) const override { return maxScrollPosition(); }
  bool scrollerHasAxis(int axis) const override { return (axis == Vertical) == vertical(); }
  bool scrollerDrags(int axis) const override { return scrollerHasAxis(axis) && canScroll(); }
  double scrollerElastic(double travel) const override { return travel / 3; }
  bool scrollerSettles(const double* velocity) override;

  std::shared_ptr<ListCollection> dataProvider_;
  RendererFactory factory_;
  ListLayout layout_;
  std::string hPolicy_ = ScrollPolicy::AUTO, vPolicy_ = ScrollPolicy::AUTO;
  int selectedIndex_ = -1;
  double hPos_ = 0, vPos_ = 0;
  std::shared_ptr<ListDataViewPort> viewPort_;
  std::vector<std::shared_ptr<FeathersControl>> active_;
  std::vector<std::shared_ptr<FeathersControl>> pool_;
  double itemLength_ = 0;
  bool measured_ = false;
  int pendingIndex_ = -1;
  bool syncing_ = false;
  bool snapToPages_ = false;
  double pageThrowDuration_ = 0.5;
  int pageTarget_ = -1;
  Scroller scroller_{*this, *this, Scroller::Options{.claimsTouch = false, .announces = false, .throwReturns = true}};
};

}  // namespace ctl
