// The home screen's module: one GPU scene for its whole life, pushed at every entry and popped at every
// exit; the look (day from 06:00 to 17:59 local time, else night) with its art library; the home view
// built for the look, and replaced with a cross-fade when the time of day has changed since the last
// check (the new view under the old one at the old rotation, the old one faded out over 3 s from 1 s
// on, then disposed and its library released completely).
//
// The replaced view stops listening as soon as the new one is in place, and an exit during a
// replacement ends the replacement first (the old view disposed, its library released), so the pop
// never meets a view or a library the fade would release again. An exit before the art arrived pops
// nothing (the scene was never pushed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "services/HomeNeighbours.h"

class MainSceneStarling;
class SwfSprite;
class VFlashStarlingScene;
namespace tw {
class TweenLite;
}

class CModuleMainSceneStarling : public CModuleBase, public IHomeScreen {
  KESTROVE_CLASS(CModuleMainSceneStarling, CModuleBase, "kestrove.home")
 public:
  static constexpr const char* NAME = "CModuleMainSceneStarling";
  static constexpr const char* DAY = "day";
  static constexpr const char* NIGHT = "night";
  static constexpr const char* NIGHT_LIBRARY = "mainSceneStarling";
  static constexpr const char* DAY_LIBRARY = "mainSceneStarling_day";
  static constexpr const char* COMMON_LIBRARY = "mainSceneStarlingCommon";
  static constexpr double FADE_DELAY_MS = 1000;
  static constexpr double FADE_SECONDS = 3;

  CModuleMainSceneStarling();
  ~CModuleMainSceneStarling() override;

  static std::string commonAsset() { return COMMON_LIBRARY; }
  // A new sprite of the common library's symbol, or (logged as "<who>: the symbol ... is missing from ...")
  // an empty one, so a widget always has something to build on.
  static std::shared_ptr<SwfSprite> commonSprite(const std::string& symbol, const std::string& who = "home");
  // "" until the first check.
  static std::string crtStarlingAsset();
  // "day", "night" or "".
  static std::string crtTime();

  // The day/night check; cb runs once the view of the current look is in place.
  void showDayOrNight(std::function<void()> cb = nullptr);
  void hideFirstChargeBtn() override;
  bool refreshButtonsAndStartGuide() override;
  void checkBuyEnergy() override;
  void showSpEnter(const rt::Value& record) override;
  void hideSpEnter() override;

  const std::shared_ptr<MainSceneStarling>& starlingView() const { return _starlingView; }
  const rt::Value& enterParam() const { return _enterParam; }
  const std::shared_ptr<VFlashStarlingScene>& scene() const { return _scene; }
  // The view being faded out, while a replacement runs.
  const std::shared_ptr<MainSceneStarling>& replacedView() const { return _oldView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  void onDestroy(const rt::Value& params) override;

 private:
  void buildView(const std::string& previousLibrary, unsigned entry);
  // Disposes the replaced view and releases its library (the end of the fade, or an exit before it).
  void endReplacement();

  std::shared_ptr<MainSceneStarling> _starlingView;
  rt::Value _enterParam;
  std::string _preTime;
  std::shared_ptr<VFlashStarlingScene> _scene;
  // The replacement under way.
  std::shared_ptr<MainSceneStarling> _oldView;
  std::string _oldLibrary;
  uint32_t _fadeTimer = 0;
  std::shared_ptr<tw::TweenLite> _fade;
  // The scene was pushed in this entry (an exit pops it only then).
  bool _pushed = false;
};
