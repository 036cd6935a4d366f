// The base of the game's GPU list item renderers: it reports the fixed size given to itemWidth and
// itemHeight, redraws through refreshData once per validation after its data, index or owner changed,
// and selects itself when a touch that began on it ends on it while its list did not scroll in between
// (a second tap does not deselect).
#pragma once

#include <memory>

#include "ctl/FeathersControl.h"
#include "ctl/List.h"
#include "gpu/Touch.h"

class VUXListItem : public ctl::FeathersControl, public ctl::IListItemRenderer {
 public:
  VUXListItem();
  ~VUXListItem() override;

  const rt::Value& data() const override { return _data; }
  void setData(const rt::Value& v) override;
  int index() const override { return _index; }
  void setIndex(int v) override;
  std::shared_ptr<ctl::List> owner() const override { return _owner.lock(); }
  void setOwner(const std::shared_ptr<ctl::List>& v) override;
  bool isSelected() const override { return _isSelected; }
  void setIsSelected(bool v) override;

  void setItemWidth(double w) {
    _itemWidth = w;
    setSizeInternal(_itemWidth, _itemHeight);
  }
  void setItemHeight(double h) {
    _itemHeight = h;
    setSizeInternal(_itemWidth, _itemHeight);
  }
  double width() const override { return _itemWidth; }
  double height() const override { return _itemHeight; }

  // Touches anywhere on its size reach it (its children first).
  gpu::DisplayObject* hitTest(const gpu::Point& local, bool forTouch = false) override;

  // Subclasses redraw from data, index and owner here.
  virtual void refreshData() {}

  int touchPointID = -1;
  bool hasScrolled = false;

 protected:
  void draw() override;

 private:
  void touchHandler(gpu::Event& e);
  void removedFromStageHandler(gpu::Event& e);
  void owner_scrollHandler(gpu::Event& e);
  gpu::EventListener scrollListener();

  std::weak_ptr<ctl::List> _owner;
  int _index = -1;
  rt::Value _data = nullptr;
  bool _isSelected = false;
  double _itemWidth = 0, _itemHeight = 0;
};
