// The starter hero choice, entered as "CModuleChooseHero" with {cb}: loads "chooseHero.swf" and
// "cardshow.swf" behind the wait overlay, asks "main.guideHandler.getHeroList", then pushes a scene with
// the carousel (ChooseHeroView). A list reply with an errcode (the channel's failures among them) or
// without a non-empty heroList list pushes nothing: it is logged, its errmsg (else "LOGIN_CONNECT_FAIL")
// shows in the message box, and that box's confirm asks for the list again. Confirm sends "main.guideHandler.chooseHero" with the centre hero's
// cardid as received. A reply with a non-empty err_msg shows it in the message box and keeps the screen;
// a reply with a non-zero errcode (the request channel's 201-203 among them) is a failure too and shows
// "LOGIN_CONNECT_FAIL". A success advances the local guide "guide7" and leaves the module, which pops its
// scene and then calls cb once.
//
// The hero routes' texts are shown as plain text; cardid only looks up the card table. Replies and loads
// of an earlier entry, or after the module was left, do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"

class ChooseHeroView;
class VFlashLayerScene;

class CModuleChooseHero : public CModuleBase {
  KESTROVE_CLASS(CModuleChooseHero, CModuleBase, "vuxt.game.module.guide")
 public:
  static constexpr const char* ENTER_ROUTE = "main.guideHandler.getHeroList";
  static constexpr const char* CHOOSE_ROUTE = "main.guideHandler.chooseHero";
  static constexpr const char* MAIN_VIEW = "vux.game.view.chooseHero.MainView";
  CModuleChooseHero() : CModuleBase("CModuleChooseHero") {}

  const rt::Value& enterParam() const { return _enterParam; }
  const std::shared_ptr<ChooseHeroView>& mainView() const { return _mainView; }
  // Sends the choice; then runs next on a success.
  virtual void chooseHero(const rt::Value& cardid, std::function<void()> next);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void moduleUI();
  virtual void onModuleUILoaded();
  virtual void moduleRequest(std::function<void(const rt::Value&)> callback);
  virtual void onModuleRequestComplete(const rt::Value& data);
  // The overlay in or out (once each).
  void overlay(bool up);
  std::weak_ptr<CModuleChooseHero> weakSelf();

  std::shared_ptr<ChooseHeroView> _mainView;
  std::shared_ptr<VFlashLayerScene> _mainScence;
  rt::Value _enterParam = nullptr;
  bool _overlayUp = false, _pushed = false, _active = false;
};
