// One page of the special-event list: the card of one event record (784 x 472). On every new record it
// takes the module's pending fight and boss records of the same myindex and clears them there.
#pragma once

#include <memory>

#include "rt/Value.h"
#include "ui/VUXListItem.h"

class SpecialEvtItemStarling : public VUXListItem {
 public:
  static constexpr double WIDTH = 784, HEIGHT = 472;
  SpecialEvtItemStarling();

  void refreshData() override;
  // A fight record ({cardsInfo, users, myindex}) and a boss record ({left_hp, killer, myindex}).
  virtual void updateFightInfo(const rt::Value& fightInfo);
  virtual void updateBossHpAndKiller(const rt::Value& boss);

  const rt::Value& crtFightInfo() const { return _crtFightInfo; }
  const rt::Value& bossRecord() const { return _boss; }

 private:
  rt::Value _crtFightInfo;
  rt::Value _boss;
};
