// The wake-up scene, an opening a new player may see before the first guide: a particle flame fades in
// (0.3 to 1 over 2 s) over the looping opening sound "sfx_op" while the dialogue clip
// "vux.kestrove.opendialog" of "gameopening.swf" plays in four parts (frames 1-43, 43-76, 76-107,
// 107-end). Once a part has stopped, a touch that ends on the GPU stage, or 3000 ms without one,
// plays the next part; after the last part the scene goes and "CModuleFirstGuide" is entered. Taps
// while a part plays are ignored, and a tap cancels the pending automatic advance. The opening sound
// is never stopped here.
//
// The module loads the asset group "wakeUp" under the plain waiting overlay, then pushes a GPU layer
// scene holding the view; leaving takes that scene away (which disposes the view) and releases the
// group, or takes the overlay down when the files were still loading (a late load then builds nothing).
// A disposed view advances no more and takes its dialogue off the screen. A dialogue class that cannot
// be had is logged and the first guide starts at once; missing flame files are logged and the scene
// runs without the flame.
#pragma once

#include <cstdint>
#include <memory>

#include "artlib/PDParticleSystem.h"
#include "fl/MovieClip.h"
#include "gpu/Event.h"
#include "gpu/Tween.h"
#include "kernel/CModuleBase.h"
#include "ui/VUXNode.h"
#include "ui/VUXScene.h"

class WakeupView : public VUXLayer {
  KESTROVE_CLASS(WakeupView, VUXLayer, "kestrove.startup")
 public:
  static constexpr const char* kDialogClass = "vux.kestrove.opendialog";
  static constexpr const char* kDialogLibrary = "gameopening.swf";
  static constexpr const char* kSound = "sfx_op";
  static constexpr double kAutoClickMs = 3000;

  WakeupView();
  ~WakeupView() override;

  void _initView();
  void _autoClickFunction();
  // event: a touch on the GPU stage, or null for the automatic advance.
  void _onClickSelf(gpu::Event* event);
  void dispose() override;

  const std::shared_ptr<PDParticleSystem>& particle() const { return _particle; }
  const std::shared_ptr<fl::MovieClip>& dialogMC() const { return _dialogMC; }
  unsigned clickStep() const { return _clickStep; }
  bool clickable() const { return _clickable; }
  // The pending automatic advance (0 when none).
  uint32_t autoTimer() const { return _autoTimer; }

 protected:
  void initialize() override;

 private:
  void onDialogClass(const rt::ValueList& args);
  // Plays from frame `from` (go-and-play) to `to` (the clip's end when 0), stops, and then waits for
  // the next advance with _clickStep = step.
  void playPart(uint32_t from, uint32_t to, unsigned step);
  void onStageTouch(gpu::Event& e);

  std::shared_ptr<PDParticleSystem> _particle;
  std::shared_ptr<gpu::Tween> _tween;
  unsigned _clickStep = 0;
  bool _clickable = false;
  bool _autoClick = false;
  uint32_t _autoTimer = 0;
  std::shared_ptr<fl::MovieClip> _dialogMC;
  gpu::EventListener _onTouch;
  bool _touchListening = false;
  bool _disposed = false;
};

class CModuleWakeup : public CModuleBase {
  KESTROVE_CLASS(CModuleWakeup, CModuleBase, "kestrove.startup")
 public:
  static constexpr const char* kAssetGroup = "wakeUp";

  CModuleWakeup() : CModuleBase("CModuleWakeup") {}

  const std::shared_ptr<WakeupView>& view() const { return _view; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUI();
  void _loadUIComplete();

  std::shared_ptr<WakeupView> _view;
  std::shared_ptr<VUXLayerScene> _scene;
  // Counts entries, so a load that finishes after the module was left builds nothing.
};
