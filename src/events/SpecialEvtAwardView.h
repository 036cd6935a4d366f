// The special event completion award: a short full-screen clip ("mc_main" of the GPU library
// "specialEvent_cmp") over a still picture of the display-list screen, which is hidden meanwhile; the
// card-capacity prompt waits while it plays. When the clip completes the module leaves, the prompt is
// released and the entry's cb runs (the special event module's reward box).
//
// The view is removed with disposal, which gives the library and the picture back once per award. With
// no GPU half in the running scene nothing is shown: the screen stays, and the module leaves on the next
// turn and still calls cb.
#pragma once

#include <functional>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/VUXSprite.h"

class VUXTextureImage;
class SwfMovieClip;

class SpecialEvtAwardView : public VUXSprite {
 public:
  static constexpr const char* LIBRARY = "specialEvent_cmp";
  static constexpr const char* CLIP = "mc_main";
  SpecialEvtAwardView(std::shared_ptr<VUXTextureImage> screenImage, rt::Value cb);
  // Releases the art library, then the base's disposal.
  void dispose() override;
  const std::shared_ptr<SwfMovieClip>& mainMC() const { return _mainMC; }

 private:
  void _exit();
  std::shared_ptr<VUXTextureImage> _screenImage;
  std::shared_ptr<SwfMovieClip> _mainMC;
  rt::Value _cb;
  bool _disposed = false, _ended = false;
};

class CModuleSpecialEventAward : public CModuleBase {
  KESTROVE_CLASS(CModuleSpecialEventAward, CModuleBase, "kestrove.events")
 public:
  CModuleSpecialEventAward() : CModuleBase("CModuleSpecialEventAward") {}
  const std::shared_ptr<SpecialEvtAwardView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::shared_ptr<SpecialEvtAwardView> _view;
  rt::TimerHandle _leaveLater;
};
