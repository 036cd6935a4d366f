// The GPU half of the special-event screen: a dimmed full-screen background under a paged list that
// shows one event card per page (784 x 472 at (97, 48), snapped to pages). The selected page is the
// selected event; a hidden page indicator keeps it within 0 .. page count - 1 and reports only a real
// change, which scrolls the list there and tells the module (RUI). A swipe moves the selection to the
// page the list comes to.
//
// Records pushed to a page (fight information, boss state) reach the page's card when it is live; a
// page without a live card leaves the record pending in the module, where the card takes it on its
// next refresh. Disposing releases one reference to the art library "specialEvent_starling", once.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VUXSprite.h"

class SpecialEvtItemStarling;
class VUXList;
class VUXImageLoader;
namespace ctl {
class PageIndicator;
}
namespace gpu {
class Event;
}

class SpecialEvtListStarling : public VUXSprite {
  KESTROVE_CLASS(SpecialEvtListStarling, VUXSprite, "kestrove.events")
 public:
  static constexpr const char* GPU_LIBRARY = "specialEvent_starling";
  static constexpr const char* BACKGROUND = "specialEvtbg.png";
  static constexpr double LIST_X = 97, LIST_Y = 48, LIST_WIDTH = 784, LIST_HEIGHT = 472, LIST_GAP = 100;
  SpecialEvtListStarling();
  ~SpecialEvtListStarling() override;

  // Shows a new event list (null: nothing). refreshAll redraws every card, withResort with a new
  // collection; without refreshAll the data is replaced and only changed records redraw.
  void RefreshListViewWithData(const rt::Value& data, bool refreshAll = true, bool withResort = true);
  void scrollTO(const rt::Value& index);
  void turnLeft();
  void turnRight();
  int getSelectIndex() const;
  int pageCount() const;

  // Hands the record to the live card of page int(index) and clears the module's pending record;
  // without a live card nothing happens.
  void formatSelectItem(const rt::Value& fightInfo, const rt::Value& index);
  void updateBossHPAndKiller(const rt::Value& boss, const rt::Value& index);
  // The live card of a page, or null.
  std::shared_ptr<SpecialEvtItemStarling> itemAt(int index) const;

  const std::shared_ptr<VUXList>& list() const { return _list; }
  const std::shared_ptr<ctl::PageIndicator>& pageIndicator() const { return _pageIndicator; }

  void dispose() override;
  bool disposed() const { return _disposed; }

 private:
  void build();
  void onPageChange(gpu::Event& e);
  void onScroll(gpu::Event& e);

  std::shared_ptr<VUXList> _list;
  std::shared_ptr<ctl::PageIndicator> _pageIndicator;
  std::shared_ptr<VUXImageLoader> _background;
  bool _built = false;
  bool _disposed = false;
};
