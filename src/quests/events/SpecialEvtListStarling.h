// The GPU half of the special-event screen: one page per event record. The selected page is the
// selected event; it stays within 0 .. page count - 1, and only a real change of it is reported to the
// module (RUI), so turning past either end or onto the current page does nothing.
//
// Records pushed to a page (fight information, boss state) reach the page's card when it is live; a
// page without a live card leaves the record pending in the module, where the card takes it on its
// next refresh. Disposing releases one reference to the art library "specialEvent_starling", once.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VUXSprite.h"

class SpecialEvtItemStarling;

class SpecialEvtListStarling : public VUXSprite {
  KESTROVE_CLASS(SpecialEvtListStarling, VUXSprite, "kestrove.events")
 public:
  static constexpr const char* GPU_LIBRARY = "specialEvent_starling";
  SpecialEvtListStarling();
  ~SpecialEvtListStarling() override;

  // Shows a new event list (null: nothing). refreshAll redraws every card, withResort with a new
  // collection; without refreshAll the data is replaced and only changed records redraw.
  void RefreshListViewWithData(const rt::Value& data, bool refreshAll = true, bool withResort = true);
  void scrollTO(const rt::Value& index);
  void turnLeft();
  void turnRight();
  int getSelectIndex() const { return _selected; }
  int pageCount() const { return _pageCount; }
  const rt::Value& data() const { return _data; }

  // Hands the record to the live card of page int(index) and clears the module's pending record;
  // without a live card nothing happens.
  void formatSelectItem(const rt::Value& fightInfo, const rt::Value& index);
  void updateBossHPAndKiller(const rt::Value& boss, const rt::Value& index);
  // The live card of a page, or null.
  virtual std::shared_ptr<SpecialEvtItemStarling> itemAt(int index) const;

  void dispose() override;
  bool disposed() const { return _disposed; }

 private:
  void select(int index);

  rt::Value _data = rt::Value::array();
  int _pageCount = 1;
  int _selected = 0;
  bool _disposed = false;
};
