// The handbook (card album) module: each entry shows the waiting overlay, loads "handbook.swf", builds
// the screen (HandBookMainView.h) in a new layer scene and asks "main.handbookHandler.getUserHandbook";
// on the reply the overlay goes, the scene is pushed and, once the push completes, the unfiltered pages
// are shown. A failed reply (errcode other than 0, or a "cards" text the handbook record refuses) still
// pushes the scene (its close button works), shows no cells and shows the reply's errmsg, or the
// connection-failure text when it has none. Leaving (only while entered) pops the scene and forgets the
// screen; replies for an older entry are dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class HandBookData;
class HandBookMainView;
class VFlashLayerScene;

class CModuleHandbook : public CModuleBase {
  KESTROVE_CLASS(CModuleHandbook, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* ROUTE = "main.handbookHandler.getUserHandbook";
  CModuleHandbook() : CModuleBase("CModuleHandbook") {}

  // The pages for a rarity (0: all) and a race (0: all); no pages before a good reply.
  virtual rt::Value getHandbook(int32_t rarity, int32_t force);
  const std::shared_ptr<HandBookMainView>& mainView() const { return _mainView; }
  const std::shared_ptr<VFlashLayerScene>& scene() const { return _mainScence; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void onModuleUILoaded();
  virtual void onModuleRequestComplete(const rt::Value& reply);

 private:
  void hideOverlay();

  std::shared_ptr<HandBookMainView> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam = nullptr;
  std::shared_ptr<HandBookData> _handbookData;
  bool _overlayUp = false;
  bool _pushed = false;
};
