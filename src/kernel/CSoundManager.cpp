/*
 * Plays one background music and short effects, keeping one record for the current music and one
 * for the latest effect. Files that must be loaded first go through optional group hooks: a file
 * is queued, its group loaded, and the progress callback starts playback at 1. Starting, pausing
 * and resuming share a pair of helpers that can fade a channel's volume. The records' playing
 * flags and the pause and mute flags decide what may start, so they must change together with the
 * channel.
 */
#include "kernel/CSoundManager.h"

#include "kernel/CEngine.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "tw/TweenLite.h"

namespace {

CSoundManager::Groups& groups() {
  static CSoundManager::Groups g;
  return g;
}

void enqueueFile(const std::string& group, const std::string& file) {
  if (groups().enqueue) groups().enqueue(group, file);
}

// Without asset groups nothing loads: the queue is done at once.
void loadGroup(const std::string& group, std::function<void(double)> onProgress) {
  if (groups().loadQueue)
    groups().loadQueue(group, std::move(onProgress));
  else
    onProgress(1);
}

void disposeGroup(const std::string& group) {
  if (groups().dispose) groups().dispose(group);
}

std::shared_ptr<rt::Sound> soundNamed(const std::string& name) { return CEngine::assetManager()->getSound(name); }

}  // namespace

void CSoundManager::installGroups(Groups g) { groups() = std::move(g); }

CSoundManager* CSoundManager::getInstance() {
  return &GameSlot::current().single<CSoundManager>(
      [] { return std::shared_ptr<CSoundManager>(new CSoundManager()); });
}

CSoundManager::CSoundManager() { tw::TweenPlugin::activate({&tw::VolumePlugin::plugin()}); }

// Made on first use, since weak_from_this() is still empty in the constructor. The same listener
// is returned afterwards, so removal matches what was added.
rt::EventListener CSoundManager::completeListener() {
  if (!_onComplete) _onComplete = rt::EventListener::bindWeak(weak_from_this(), &CSoundManager::onSoundPlayComplete);
  return _onComplete;
}

void CSoundManager::stopSoundChannel(const std::shared_ptr<rt::SoundChannel>& channel, bool fadeOut,
                                     double fadeTime) {
  if (!channel) return;
  if (!fadeOut) {
    channel->stop();
    return;
  }
  // The callback keeps the channel alive, so the fade ends in a stop even after the caller has
  // reset its record.
  tw::TweenLite::to(channel, fadeTime,
                    tw::Vars{{"volume", 0}}.setEase(&tw::Linear::easeNone).setOnComplete([channel] { channel->stop(); }));
}

std::shared_ptr<rt::SoundChannel> CSoundManager::playSoundInChannel(const std::shared_ptr<rt::Sound>& sound,
                                                                    double startTime, int loop, bool fadeIn) {
  if (!fadeIn) return sound->play(startTime, loop, {1, 0});
  std::shared_ptr<rt::SoundChannel> channel;
  // Looping is split here: music paused at position 42000 plays once from 42000, and its
  // completion starts the endless loop at 0. Without a fade the sound gets position and loop count
  // directly.
  if (startTime != 0 && loop == kForever) {
    // Once from where it was, then onSoundPlayComplete loops it from the beginning.
    channel = sound->play(startTime, 1, {0, 0});
    channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, completeListener());
  } else {
    channel = sound->play(startTime, loop, {0, 0});
  }
  tw::TweenLite::to(channel, 3, tw::Vars{{"volume", 1}}.setEase(&tw::Linear::easeNone));
  return channel;
}

void CSoundManager::onSoundPlayComplete(rt::Event& event) {
  auto* ended = event.target();
  if (ended) ended->removeEventListener(rt::SoundChannel::SOUND_COMPLETE, completeListener());
  // A resumed music that was switched, stopped or paused while it faded out is no longer the record's:
  // its end starts nothing.
  if (!ended || ended != _curMusic.channel.get() || !_curMusic.playing || !_curMusic.sound) return;
  _curMusic.channel = _curMusic.sound->play(0, kForever, {1, 0});
}

std::shared_ptr<VUXSoundLoader> CSoundManager::LoadAndPlaySoundByName(const std::string& dir,
                                                                       const std::string& soundName, int loops,
                                                                       double vol) {
  auto loader = std::make_shared<VUXSoundLoader>();
  // While effects are muted or paused the caller still gets a loader, but with an empty groupName,
  // so its stop() releases nothing.
  if (_isSoundMute || _isSoundPause) return loader;
  // The index keeps two loads of one sound apart: at index 7 "s_click" gets group "s_click_7", the
  // next load "s_click_8", and disposing one leaves the other's group.
  loader->groupName = soundName + "_" + std::to_string(_soundIndex);
  ++_soundIndex;
  enqueueFile(loader->groupName, dir + soundName + ".mp3");
  std::weak_ptr<CSoundManager> self = weak_from_this();
  loadGroup(loader->groupName, [self, loader, soundName, loops, vol](double progress) {
    if (progress != 1) return;
    auto manager = self.lock();
    if (!manager || loader->hasStopped) return;
    auto channel = manager->playSoundByName(soundName, loops, vol);
    if (!channel) {
      loader->dispose();
      return;
    }
    loader->hasLoaded = true;
    loader->soundChannel = channel;
    // The listener holds the loader while the channel plays.
    channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [loader](rt::Event&) { loader->dispose(); });
  });
  return loader;
}

void CSoundManager::LoadAndPlayBackgroundMusic(bool fadeIn) {
  bool night = CToolDate::isCurrentTimeAtNight();
  std::string name;
  // Switches between the day and night tracks, which share one group. At nightfall _bgm0Loaded is
  // true: the day track fades out, the group is disposed, bg_test_1.mp3 is queued and name is set.
  // On a second night call neither test holds, name stays empty and the track already queued is
  // played without another load.
  auto take = [&](bool& other, bool& mine, const char* file, const char* asset) {
    if (other) {
      stopMusic(true);
      disposeGroup(ASSET_GROUP_BGM);
      other = false;
    }
    if (!mine) {
      enqueueFile(ASSET_GROUP_BGM, file);
      mine = true;
      name = asset;
      _currentBgmName = name;
    }
  };
  if (night)
    take(_bgm0Loaded, _bgm1Loaded, "bg_test_1.mp3", "bg_test_1");
  else
    take(_bgm1Loaded, _bgm0Loaded, "bg_test_0.mp3", "bg_test_0");
  if (name.empty()) {
    playMusic(soundNamed(_currentBgmName), kForever, 1, fadeIn);
    return;
  }
  std::weak_ptr<CSoundManager> self = weak_from_this();
  loadGroup(ASSET_GROUP_BGM, [self, name, fadeIn](double progress) {
    if (progress != 1) return;
    if (auto manager = self.lock()) manager->playMusic(soundNamed(name), kForever, 1, fadeIn);
  });
}

void CSoundManager::disposeAllMusic() {
  stopMusic(true);
  disposeGroup(ASSET_GROUP_BGM);
  _bgm0Loaded = false;
  _bgm1Loaded = false;
  _isMusicPause = false;
}

void CSoundManager::PauseMusic(bool fadeOut) {
  if (!_curMusic.channel) return;
  // The position is read before the channel is stopped, and playing is cleared first so that a
  // completion arriving during the fade does not restart the music.
  _curMusic.lastPos = _curMusic.channel->position();
  _curMusic.playing = false;
  stopSoundChannel(_curMusic.channel, fadeOut);
  _isMusicPause = true;
}

void CSoundManager::ResumeMusic(bool fadeIn) {
  if (!_isMusicPause || !_curMusic.sound || _isMusicMute) return;
  _curMusic.channel = playSoundInChannel(_curMusic.sound, _curMusic.lastPos, kForever, fadeIn);
  _isMusicPause = false;
  _curMusic.playing = true;
}

void CSoundManager::PauseSound(bool fadeOut) {
  if (!_curSound.channel) return;
  _curSound.lastPos = _curSound.channel->position();
  _curSound.playing = false;
  stopSoundChannel(_curSound.channel, fadeOut);
  // This flag also keeps playSound from starting new effects until ResumeSound clears it.
  _isSoundPause = true;
}

void CSoundManager::ResumeSound(bool fadeIn) {
  if (!_isSoundPause || !_curSound.sound || _isSoundMute) return;
  _curSound.channel = playSoundInChannel(_curSound.sound, _curSound.lastPos, 0, fadeIn);
  _isSoundPause = false;
  _curSound.playing = true;
}

void CSoundManager::stopMusic(bool fadeOut) {
  if (!_curMusic.channel || !_curMusic.playing) return;
  stopSoundChannel(_curMusic.channel, fadeOut, 2);
  // An empty record has no sound, so neither ResumeMusic nor unmuting brings this music back.
  _curMusic = Record();
}

void CSoundManager::stopSound(bool fadeOut, double fadeTime) {
  if (!_curSound.channel || !_curSound.playing) return;
  stopSoundChannel(_curSound.channel, fadeOut, fadeTime);
  _curSound = Record();
}

void CSoundManager::playMusicByName(const std::string& name, int loops, double vol, bool fadeIn) {
  CToolLog::o()->debug(rt::Value("[ play music ] : " + name));
  playMusic(soundNamed(name), loops, vol, fadeIn);
}

void CSoundManager::playMusic(const std::shared_ptr<rt::Sound>& sound, int loops, double vol, bool fadeIn) {
  if (!sound) return;
  if (_curMusic.playing && _curMusic.sound == sound) return;
  bool wasPlaying = false;
  if (_curMusic.playing) {
    stopSoundChannel(_curMusic.channel, true);
    // A replaced track fades out while the new one fades in, even if fadeIn is false.
    wasPlaying = true;
  }
  _curMusic.sound = sound;
  _curMusic.loops = loops;
  _curMusic.vol = vol;
  // The record is filled before this test so that unmuting can start the music chosen while muted.
  if (_isMusicMute) return;
  _curMusic.channel = playSoundInChannel(sound, 0, loops, wasPlaying || fadeIn);
  _curMusic.playing = true;
}

std::shared_ptr<rt::SoundChannel> CSoundManager::playSoundByName(const std::string& name, int loops, double vol,
                                                                 double startTime) {
  return playSound(soundNamed(name), loops, vol, startTime);
}

std::shared_ptr<rt::SoundChannel> CSoundManager::playSound(const std::shared_ptr<rt::Sound>& sound, int loops,
                                                           double vol, double startTime) {
  if (!sound || _isSoundMute || _isSoundPause) return nullptr;
  _curSound.vol = vol;
  _curSound.loops = loops;
  _curSound.channel = playSoundInChannel(sound, startTime, loops, false);
  _curSound.sound = sound;
  _curSound.playing = true;
  return _curSound.channel;
}

void CSoundManager::isMusicMute(bool value) {
  if (value) {
    _isMusicMute = true;
    if (_curMusic.playing) {
      stopSoundChannel(_curMusic.channel, false);
      _curMusic.channel = nullptr;
      // Sound, loops and vol stay for unmuting; playing must be false, or playMusic would take the
      // same sound as still running and return.
      _curMusic.playing = false;
    }
    return;
  }
  _isMusicMute = false;
  // Restarts from the beginning; with no music recorded, the null sound makes this do nothing.
  playMusic(_curMusic.sound, _curMusic.loops, _curMusic.vol, false);
}

void CSoundManager::playClickSound() { playSoundByName("s_click"); }
void CSoundManager::playOpenPanelSound() { playSoundByName("s_open"); }
void CSoundManager::playClosePanelSound() { playSoundByName("s_close"); }

void VUXSoundLoader::stop() {
  if (hasStopped) return;
  // Set before anything else: if the load is still under way there is no channel yet, and the load
  // callback sees the flag and starts nothing.
  hasStopped = true;
  if (auto channel = soundChannel.lock()) channel->stop();
  dispose();
}

// Releases the group once, whether reached by stop(), by the channel's completion or by a failed
// start. An empty groupName means nothing was queued.
void VUXSoundLoader::dispose() {
  if (hasDisposed || groupName.empty()) return;
  hasDisposed = true;
  disposeGroup(groupName);
}
