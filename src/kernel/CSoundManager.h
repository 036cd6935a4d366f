// Music and sound effects by name. Until audio output is wired, the manager keeps what it was asked
// to play so that callers and tests can see it.
#pragma once

#include <string>
#include <vector>

class CSoundManager {
 public:
  static CSoundManager* getInstance();

  struct Call {
    std::string op;
    std::string sound;
    double startTime = 0;
    int loops = 0;
    double vol = 1;
    bool fade = false;
  };

  void playSound(const std::string& sound, double startTime = 0, int loops = 1, double vol = 1);
  void playMusic(const std::string& sound, double startTime = 0, int loops = 2147483647, double vol = 1,
                 bool fadeIn = false);
  void stopSound(bool fadeOut = false, double fadeTime = 2);
  void stopMusic(bool fadeOut = true);
  void LoadAndPlayBackgroundMusic(bool fadeIn = false);
  bool isSoundMute() const { return _soundMute; }
  bool isMusicMute() const { return _musicMute; }
  void setSoundMute(bool mute) { _soundMute = mute; }
  void setMusicMute(bool mute) { _musicMute = mute; }

  const std::vector<Call>& calls() const { return _calls; }
  void clearCalls() { _calls.clear(); }

 private:
  CSoundManager() = default;
  bool _soundMute = false;
  bool _musicMute = false;
  std::vector<Call> _calls;
};
