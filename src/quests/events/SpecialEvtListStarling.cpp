/*
 * Keeps the event list and the selected page index, and tells the special-event module when the
 * selection moves. Turning and scrolling both end in select, which limits the index before
 * comparing it with the current one.
 */
#include "events/SpecialEvtListStarling.h"

#include <algorithm>

#include "artlib/StarlingSwfManager.h"
#include "events/CModuleSpecialEvent.h"

SpecialEvtListStarling::SpecialEvtListStarling() : VUXSprite("SpecialEvtListStarling") {}

SpecialEvtListStarling::~SpecialEvtListStarling() = default;

void SpecialEvtListStarling::RefreshListViewWithData(const rt::Value& data, bool, bool) {
  if (!data.isArray()) return;
  _data = data;
  _pageCount = static_cast<int>(data.size());
  // The page keeps its index while it fits the new count.
  _selected = std::clamp(_selected, 0, std::max(0, _pageCount - 1));
}

void SpecialEvtListStarling::select(int index) {
  int next = std::clamp(index, 0, std::max(0, _pageCount - 1));
  // On page 2 of 3 pages, turnRight asks for 3, gets 2 and stops here.
  if (next == _selected) return;
  // Stored before RUI, so the module already finds the new index if it asks getSelectIndex.
  _selected = next;
  if (auto module = CModuleSpecialEvent::registered()) module->RUI(_selected);
}

void SpecialEvtListStarling::scrollTO(const rt::Value& index) { select(index.toInt()); }
void SpecialEvtListStarling::turnLeft() { select(_selected - 1); }
void SpecialEvtListStarling::turnRight() { select(_selected + 1); }

std::shared_ptr<SpecialEvtItemStarling> SpecialEvtListStarling::itemAt(int) const { return nullptr; }

void SpecialEvtListStarling::formatSelectItem(const rt::Value&, const rt::Value& index) {
  if (!itemAt(index.toInt())) return;
}

void SpecialEvtListStarling::updateBossHPAndKiller(const rt::Value&, const rt::Value& index) {
  if (!itemAt(index.toInt())) return;
}

void SpecialEvtListStarling::dispose() {
  if (!_disposed) {
    _disposed = true;
    StarlingSwfManager::o()->disposeStarlingSwf(GPU_LIBRARY, false);
  }
  VUXSprite::dispose();
}
