// The base of the item renderers of the recycling lists: it holds the item it shows (its number and
// data) and the list that owns it, and redraws itself only when asked (refreshData). Setting a field
// stores a different value and draws nothing.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VFlashNode.h"

class CReuseScrollGrid;

class CListItemRender : public VFlashNode {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  // Adds "destroy" to the class table, so that the owning list's disposal finds it by name.
  static const rt::ClassInfo& cls();

  CListItemRender();

  const rt::Value& data() const { return _data; }
  void setData(const rt::Value& v);
  int index() const { return _index; }
  void setIndex(int v) { _index = v; }
  std::shared_ptr<CReuseScrollGrid> owner() const { return _owner.lock(); }
  void setOwner(const std::shared_ptr<CReuseScrollGrid>& o) { _owner = o; }
  bool isSelected() const { return _isSelected; }
  void setIsSelected(bool v) { _isSelected = v; }
  // Kept as a flag: the renderer asks to be drawn once and moved as a picture.
  bool cacheAsBitmap() const { return _cacheAsBitmap; }
  void setCacheAsBitmap(bool v) { _cacheAsBitmap = v; }

  void doRefreshData() { refreshData(); }
  // Subclasses redraw from data, index and owner here.
  virtual void refreshData() {}
  // Subclasses take their listeners off here; the list calls it when it disposes of the renderer.
  virtual void destroy() {}

 protected:
  std::weak_ptr<CReuseScrollGrid> _owner;
  int _index = -1;
  rt::Value _data = nullptr;
  bool _isSelected = false;
  bool _cacheAsBitmap = true;
};
