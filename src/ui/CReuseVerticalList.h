// A vertical list of data items of varying height shown through a window of at most addNum recycled
// renderers (CListItemRender) that slides one item a step as the viewport moves; it can jump to any
// item, the window's last item then ending at the viewport's bottom. Renderers given back wait in a
// pool and are taken from it (and leave it) before new ones are made.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "rt/Object.h"
#include "ui/CListItemRender.h"
#include "ui/CVerticalScroller.h"

class CReuseVerticalList : public CVerticalDrag {
 public:
  using RendererFactory = std::function<std::shared_ptr<CListItemRender>()>;

  explicit CReuseVerticalList(int width = 100, int height = 100, int gap = 10, int startGap = 0, int startX = 0);

  // The window size: n rounded down to an even number. No renderer is made here.
  void initReuseItem(int reuseItemNum);
  const rt::Value& dataProvider() const { return datas; }
  void setDataProvider(rt::Value v) { datas = std::move(v); }
  void reload();
  void scrollToIndex(int index);
  void scrollToEnd();
  void dispose() override;

  std::vector<std::shared_ptr<CListItemRender>> currentItems;
  rt::Value datas = nullptr;
  int startIndex = 0, endIndex = 0;
  std::function<std::shared_ptr<CListItemRender>(const rt::Value&)> reqFun;
  std::function<void(const std::shared_ptr<CListItemRender>&)> releaseFun;
  int addNum = 0;
  int gap;
  int startX;
  const rt::ClassInfo* itemRenderClass = nullptr;
  RendererFactory itemRendererFactory;
  std::vector<std::shared_ptr<CListItemRender>> _itemPool;

 protected:
  void move() override;
  bool contentBounds(double& top, double& bottom) const override;
  void afterMove() override { checkItem(); }
  void checkItem();

 private:
  std::shared_ptr<CListItemRender> _createItem(const rt::Value& data);
  void _retriveItem(const std::shared_ptr<CListItemRender>& item);
  void _refreshItem(const std::shared_ptr<CListItemRender>& item, const rt::Value& data);
  void _scrollToY(int targetY);
  int dataCount() const { return datas.isArray() ? static_cast<int>(datas.size()) : 0; }
  // Gives every window item back, from the last.
  void releaseWindow();
  // Makes the window for the items from start to end - 1, laid out from startGap.
  void buildWindow(int start, int end);
  std::shared_ptr<CListItemRender> place(int i, double y, bool setIndex);
};
