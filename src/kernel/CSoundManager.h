// Background music and sound effects: one music record and one effect record, mute flags, pause and
// resume, fades (2 s out, 3 s in, tweens of the channel's volume) and the day and night music.
//
// Sounds are taken by name from the engine asset manager. Sounds loaded on demand (the background
// music, LoadAndPlaySoundByName) go through named asset groups; the asset pipeline installs them
// (installGroups) since it stands above this layer. Without them nothing is loaded on demand.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/Event.h"
#include "rt/Sound.h"

class VUXSoundLoader;

class CSoundManager : public std::enable_shared_from_this<CSoundManager> {
 public:
  static constexpr int kForever = 2147483647;
  static constexpr const char* ASSET_GROUP_BGM = "backgroundmusic";
  static constexpr const char* ASSET_GROUP_BATTLE = "battlemusic";
  static constexpr const char* ASSET_GROUP_CARDAWAKEN = "cardawakenmusic";
  static constexpr const char* ASSET_GROUP_CARDSMELT = "cardsmeltmusic";
  static constexpr const char* ASSET_GROUP_PLAYERLV = "playerlevelup";

  // The asset-group operations on-demand loading uses (files are paths in the media folder).
  struct Groups {
    std::function<void(const std::string& group, const std::string& file)> enqueue;
    std::function<void(const std::string& group, std::function<void(double)> onProgress)> loadQueue;
    std::function<void(const std::string& group)> dispose;
  };
  static void installGroups(Groups groups);

  // What is playing: "sound", "channel", "lastPos" (ms at the last pause), "vol" (as asked; playback
  // runs at full volume), "playing", and the "loops" of the last play call.
  struct Record {
    std::shared_ptr<rt::Sound> sound;
    std::shared_ptr<rt::SoundChannel> channel;
    double lastPos = 0;
    double vol = 0;
    bool playing = false;
    int loops = 0;
  };

  static CSoundManager* getInstance();

  void onSoundPlayComplete(rt::Event& event);
  std::shared_ptr<VUXSoundLoader> LoadAndPlaySoundByName(const std::string& dir, const std::string& soundName,
                                                         int loops = 1, double vol = 1);
  void LoadAndPlayBackgroundMusic(bool fadeIn = false);
  void disposeAllMusic();
  void PauseMusic(bool fadeOut = true);
  void ResumeMusic(bool fadeIn = true);
  void PauseSound(bool fadeOut = false);
  void ResumeSound(bool fadeIn = false);
  void stopMusic(bool fadeOut = true);
  void stopSound(bool fadeOut = false, double fadeTime = 2);
  void playMusicByName(const std::string& name, int loops = kForever, double vol = 1, bool fadeIn = false);
  void playMusic(const std::shared_ptr<rt::Sound>& sound, int loops = kForever, double vol = 1,
                 bool fadeIn = false);
  std::shared_ptr<rt::SoundChannel> playSoundByName(const std::string& name, int loops = 1, double vol = 1,
                                                    double startTime = 0);
  std::shared_ptr<rt::SoundChannel> playSound(const std::shared_ptr<rt::Sound>& sound, int loops = 1,
                                              double vol = 1, double startTime = 0);

  bool isSoundMute() const { return _isSoundMute; }
  void isSoundMute(bool value) { _isSoundMute = value; }
  bool isMusicMute() const { return _isMusicMute; }
  void isMusicMute(bool value);
  const Record& curMusic() const { return _curMusic; }
  void curMusic(Record r) { _curMusic = std::move(r); }
  const Record& curSound() const { return _curSound; }
  void curSound(Record r) { _curSound = std::move(r); }
  bool isSoundPause() const { return _isSoundPause; }
  void isSoundPause(bool value) { _isSoundPause = value; }
  bool isMusicPause() const { return _isMusicPause; }
  void isMusicPause(bool value) { _isMusicPause = value; }
  const std::string& currentBgmName() const { return _currentBgmName; }

  void playClickSound();
  void playOpenPanelSound();
  void playClosePanelSound();

 private:
  friend class VUXSoundLoader;
  CSoundManager();
  void stopSoundChannel(const std::shared_ptr<rt::SoundChannel>& channel, bool fadeOut = true,
                        double fadeTime = 2);
  std::shared_ptr<rt::SoundChannel> playSoundInChannel(const std::shared_ptr<rt::Sound>& sound, double startTime,
                                                       int loop, bool fadeIn = true);
  rt::EventListener completeListener();

  bool _isSoundMute = false;
  bool _isMusicMute = false;
  Record _curMusic;
  Record _curSound;
  bool _isMusicPause = false;
  bool _isSoundPause = false;
  bool _bgm0Loaded = false;
  bool _bgm1Loaded = false;
  std::string _currentBgmName;
  int _soundIndex = 0;
  rt::EventListener _onComplete;
};

// One effect loaded on demand into an asset group of its own, released when it ends or is stopped.
class VUXSoundLoader : public std::enable_shared_from_this<VUXSoundLoader> {
 public:
  bool hasLoaded = false;
  bool hasStopped = false;
  bool hasDisposed = false;
  // The playing channel: held weakly, the channel's end listener holding the loader while it plays.
  std::weak_ptr<rt::SoundChannel> soundChannel;
  std::string groupName;

  void stop();
  void dispose();
};
