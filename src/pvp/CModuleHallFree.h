// The free-battle lobby module: behind the network overlay it asks for the free-battle counts, then
// lays the lobby over the running scene. A failed count request leaves silently. Closing the lobby
// leaves the module entered; the next entry asks again and builds a new lobby. Leaving disposes the
// lobby; a reply that arrives after leaving is dropped.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class HallFreeIntroView;

class CModuleHallFree : public CModuleBase {
  KESTROVE_CLASS(CModuleHallFree, CModuleBase, "kestrove.pvp")
 public:
  static constexpr const char* ROUTE = "main.battleHandler.getFreeBattleTimes";
  CModuleHallFree() : CModuleBase("CModuleHallFree") {}

  const std::shared_ptr<HallFreeIntroView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _requestgetFreeTimes();

 private:
  void onTimes(const rt::Value& reply);

  std::shared_ptr<HallFreeIntroView> _view;
  bool _overlayUp = false;
};
