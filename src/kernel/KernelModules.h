// The kernel subsystem's modules, registered by name.
#pragma once

#include "gpu/Event.h"
#include "kernel/CModuleBase.h"

// While entered, the player's music and sound switches (the "CSystemSetting" data module and its
// "KDataSystemSetting" announcements) set the sound manager's mute flags; leaving stops all music.
class CModuleSound : public CModuleBase {
  KESTROVE_CLASS(CModuleSound, CModuleBase, "kestrove.kernel")
 public:
  CModuleSound() : CModuleBase("CModuleSound") {}
  // A second entry while entered does nothing.
  void enter(const rt::Value& params = nullptr) override;

 protected:
  void onInit(const rt::Value&) override {}
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _onSoundSettingChanged(gpu::Event& event);
  gpu::EventListener _listener;
};
