#include "kernel/CSoundManager.h"

#include "kernel/GameSlot.h"

CSoundManager* CSoundManager::getInstance() {
  return &GameSlot::current().single<CSoundManager>(
      [] { return std::shared_ptr<CSoundManager>(new CSoundManager()); });
}

void CSoundManager::playSound(const std::string& sound, double startTime, int loops, double vol) {
  _calls.push_back({"playSound", sound, startTime, loops, vol, false});
}

void CSoundManager::playMusic(const std::string& sound, double startTime, int loops, double vol,
                              bool fadeIn) {
  _calls.push_back({"playMusic", sound, startTime, loops, vol, fadeIn});
}

void CSoundManager::stopSound(bool fadeOut, double fadeTime) {
  _calls.push_back({"stopSound", "", fadeTime, 0, 1, fadeOut});
}

void CSoundManager::stopMusic(bool fadeOut) { _calls.push_back({"stopMusic", "", 0, 0, 1, fadeOut}); }

void CSoundManager::LoadAndPlayBackgroundMusic(bool fadeIn) {
  _calls.push_back({"LoadAndPlayBackgroundMusic", "", 0, 0, 1, fadeIn});
}
