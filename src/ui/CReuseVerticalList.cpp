/*
 * Slides a run of laid-out renderers over the data. currentItems holds the items from startIndex
 * up to but not including endIndex, each placed from its neighbour's measured edge, so positions
 * have meaning only within the current run. reqFun supplies renderers and releaseFun takes them
 * back, by default through _itemPool. reload or scrollToIndex builds the run afresh; later
 * movement passes through checkItem, which trades one end for the other.
 */
#include "ui/CReuseVerticalList.h"

#include <algorithm>

CReuseVerticalList::CReuseVerticalList(int width, int height, int g, int sGap, int sX)
    : CVerticalDrag(width, height), gap(g), startX(sX) {
  startGap = sGap;
  reqFun = [this](const rt::Value& d) { return _createItem(d); };
  releaseFun = [this](const std::shared_ptr<CListItemRender>& r) { _retriveItem(r); };
}

// 7 gives 3 * 2 = 6; 1 gives 0, and then reload shows nothing.
void CReuseVerticalList::initReuseItem(int reuseItemNum) { addNum = static_cast<int>(reuseItemNum * 0.5) * 2; }

std::shared_ptr<CListItemRender> CReuseVerticalList::_createItem(const rt::Value&) {
  if (!_itemPool.empty()) {
    auto r = _itemPool.front();
    _itemPool.erase(_itemPool.begin());
    return r;
  }
  if (itemRendererFactory) return itemRendererFactory();
  if (itemRenderClass) return std::dynamic_pointer_cast<CListItemRender>(itemRenderClass->create());
  return nullptr;
}

void CReuseVerticalList::_retriveItem(const std::shared_ptr<CListItemRender>& item) {
  if (item) _itemPool.push_back(item);
}

void CReuseVerticalList::_refreshItem(const std::shared_ptr<CListItemRender>& item, const rt::Value& data) {
  item->setData(data);
  item->doRefreshData();
}

void CReuseVerticalList::releaseWindow() {
  while (!currentItems.empty()) {
    auto r = currentItems.back();
    currentItems.pop_back();
    removeChild(r);
    releaseFun(r);
  }
}

std::shared_ptr<CListItemRender> CReuseVerticalList::place(int i, double y, bool setIndex) {
  const rt::Value d = datas[i];
  auto r = reqFun(d);
  if (!r) return nullptr;
  addChild(r);
  if (setIndex) r->setIndex(i);
  _refreshItem(r, d);
  r->setY(y);
  r->setX(startX);
  return r;
}

// currentItems must be empty on entry, since endIndex is taken from its size. With startGap 0, gap
// 10 and heights of 40 and 60, the first three items start at 0, 50 and 120. A missing renderer
// ends the run early.
void CReuseVerticalList::buildWindow(int start, int end) {
  double y = startGap;
  for (int i = start; i < end; ++i) {
    auto r = place(i, y, true);
    if (!r) break;
    currentItems.push_back(r);
    y = r->y() + r->height() + gap;
  }
  startIndex = start;
  endIndex = start + static_cast<int>(currentItems.size());
}

void CReuseVerticalList::reload() {
  releaseWindow();
  buildWindow(0, std::min(addNum, dataCount()));
}

void CReuseVerticalList::scrollToIndex(int index) {
  const int count = dataCount();
  if (count == 0 || currentItems.empty()) return;
  const int i = std::clamp(index, 0, count - 1);
  releaseWindow();
  // With 20 items and addNum 6, index 5 gives items 5 to 10, while index 18 is pulled back to
  // items 14 to 19 so that the window stays full.
  const int end = std::min(i + addNum, count);
  const int start = std::max(end - addNum, 0);
  buildWindow(start, end);
  if (currentItems.empty()) return;
  const auto& last = currentItems.back();
  const double b = last->y() + last->height();
  _scrollToY(b > maskRect.height ? static_cast<int>(b - maskRect.height) : 0);
}

void CReuseVerticalList::scrollToEnd() {
  if (dataCount() > 0 && !currentItems.empty()) scrollToIndex(dataCount() - 1);
}

void CReuseVerticalList::_scrollToY(int targetY) {
  maskRect.y = targetY;
  move();
  checkItem();
}

bool CReuseVerticalList::contentBounds(double& top, double& bottom) const {
  if (currentItems.empty()) return false;
  top = currentItems.front()->y();
  bottom = currentItems.back()->y() + currentItems.back()->height();
  return true;
}

void CReuseVerticalList::move() {
  if (currentItems.empty()) return;
  const double firstY = currentItems.front()->y();
  const double lastY = currentItems.back()->y();
  const double lastBottom = lastY + currentItems.back()->height();
  const bool outside = maskRect.y < firstY || lastY + gap - firstY < maskRect.height ||
                       lastBottom < maskRect.y + maskRect.height;
  // The halving repeats on each call that finds the view beyond the run, so a speed of 8 goes to
  // 4, 2, 1; automatic rolling keeps its speed.
  if (outside && !isAutoRoll) speed *= 0.5;
  maskRect.y += speed;
  assignRect();
}

// Moves at most one item a call. The new renderer is requested before the old one is given back,
// so sliding needs one renderer more than the window holds, and a failed request leaves the window
// as it was.
void CReuseVerticalList::checkItem() {
  if (currentItems.empty()) return;
  const auto first = currentItems.front();
  const auto last = currentItems.back();
  const double lastBottom = last->y() + last->height();
  if (lastBottom <= maskRect.y + maskRect.height) {
    if (endIndex >= dataCount()) return;
    auto r = place(endIndex, lastBottom + gap, false);
    if (!r) return;
    currentItems.push_back(r);
    currentItems.erase(currentItems.begin());
    removeChild(first);
    releaseFun(first);
    ++endIndex;
    ++startIndex;
  } else if (maskRect.y < first->y() && startIndex >= 1) {
    // place can't serve here, because y depends on the height the renderer has once its data is
    // set. With the first item at 100, a height of 40 and a gap of 10, the new one goes to 50.
    auto r = reqFun(datas[startIndex - 1]);
    if (!r) return;
    --startIndex;
    addChild(r);
    _refreshItem(r, datas[startIndex]);
    r->setY(first->y() - r->height() - gap);
    r->setX(startX);
    currentItems.insert(currentItems.begin(), r);
    currentItems.pop_back();
    removeChild(last);
    releaseFun(last);
    --endIndex;
  }
}

void CReuseVerticalList::dispose() {
  stopWaitingForStage();
  releaseWindow();
  maskRect.y = 0;
  assignRect();
  VFlashNode::dispose();
}
