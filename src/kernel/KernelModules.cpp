/*
 * Keeps the sound manager's mute flags in step with the player's settings while the module is
 * entered. Entry applies the stored settings and then listens for changes; exit stops listening
 * before it silences and frees the sound.
 */
#include "kernel/KernelModules.h"

#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CSoundManager.h"

namespace {

// A true value means "on".
void applySettings(const rt::Value& settings) {
  auto* sound = CSoundManager::getInstance();
  // The settings say "on" and the manager wants "mute", hence the negation.
  sound->isMusicMute(!settings["music"].truthy());
  sound->isSoundMute(!settings["sound"].truthy());
}

}  // namespace

void CModuleSound::enter(const rt::Value& params) {
  if (_isEnter) return;
  CModuleBase::enter(params);
}

void CModuleSound::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  rt::Value settings = CEngine::getData("CSystemSetting");
  if (!settings.isNullish()) applySettings(settings);
  // The listener is made once and kept across exits, so that the object removed in onExit is the
  // one added here. It is bound weakly, so it does not keep the module alive.
  if (!_listener) {
    auto self = std::static_pointer_cast<CModuleSound>(shared_from_this());
    _listener = gpu::EventListener::bindWeak(std::weak_ptr<CModuleSound>(self), &CModuleSound::_onSoundSettingChanged);
  }
  CEventBus::sharedBus()->addEventListener(CDataEventConsts::KDataSystemSetting, _listener);
}

void CModuleSound::_onSoundSettingChanged(gpu::Event& event) {
  if (!event.data().isNullish()) applySettings(event.data());
}

void CModuleSound::onExit(const rt::Value& params) {
  if (_listener) CEventBus::sharedBus()->removeEventListener(CDataEventConsts::KDataSystemSetting, _listener);
  auto* sound = CSoundManager::getInstance();
  sound->stopMusic(true);
  sound->stopSound(false);
  sound->disposeAllMusic();
  CModuleBase::onExit(params);
}
