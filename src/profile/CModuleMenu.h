// The in-game menu ("CModuleMenu"): once its art arrives it pushes a display-list scene of its own with
// the menu: system settings (after the bind-info query), card album, achievements, tutorials, redeem and
// own-code boxes, the maker's page (the setting "menu.makerPageUrl"; unset, the button only logs) and
// quitting to the login screen (menu left, connection closed without its event, stored uid and token
// cleared, then the not-logged-in state). More-apps is always hidden; without the feature switch the two
// code buttons are hidden too. The achievement badge follows the flag at build and at each return to
// the stage.
//
// Art of an entry that was left or replaced builds nothing, and leaving pops only the scene this entry
// pushed.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"
#include "ui/VFlashLayer.h"

class SystemView;
class TutorialView;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class MenuView : public VFlashLayer {
  KESTROVE_CLASS(MenuView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr const char* BIND_INFO_ROUTE = "main.bindHandler.getBindInfo";
  static constexpr const char* MAKER_PAGE_SETTING = "menu.makerPageUrl";
  explicit MenuView(std::shared_ptr<fl::MovieClip> mc);
  ~MenuView() override;
  void dispose() override;

  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }
  const std::shared_ptr<SystemView>& systemView() const { return _systemView; }
  const std::shared_ptr<TutorialView>& tutorialView() const { return _tutorialView; }

 protected:
  void onInitialize() override;
  virtual void onAddToStage(rt::Event& e);
  virtual void onCloseClick(rt::Event& e);
  virtual void onSystemClick(rt::Event& e);
  virtual void onGalleryClick(rt::Event& e);
  virtual void onAchievementClick(rt::Event& e);
  virtual void onTutorialClick(rt::Event& e);
  virtual void onDhmClick(rt::Event& e);
  virtual void onSbmClick(rt::Event& e);
  virtual void onMoreAppsClick(rt::Event&) {}
  virtual void onWeiboClick(rt::Event& e);
  virtual void onQuitClick(rt::Event& e);

 private:
  void refreshBadge();
  void onBindInfo(const rt::Value& reply);

  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<SystemView> _systemView;
  std::shared_ptr<TutorialView> _tutorialView;
  rt::EventListener _addedToStage;
};

class CModuleMenu : public CModuleBase {
  KESTROVE_CLASS(CModuleMenu, CModuleBase, "kestrove.profile")
 public:
  static constexpr const char* NAME = "CModuleMenu";
  static constexpr const char* LIBRARY = "menu.swf";
  static constexpr const char* SYMBOL = "menu.main";
  CModuleMenu();
  ~CModuleMenu() override;

  const std::shared_ptr<MenuView>& view() const { return _view; }
  const std::shared_ptr<VFlashLayerScene>& scene() const { return _scene; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUIComplete(unsigned entry, const rt::Value& cls);

  std::shared_ptr<MenuView> _view;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<VFlashLayerScene> _scene;
};
