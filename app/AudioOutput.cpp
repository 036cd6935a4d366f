#include "AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

namespace app {

namespace {

class MixerSink : public rt::AudioSink {
 public:
  ~MixerSink() override {
    Mix_HaltChannel(-1);
    for (auto& [id, p] : playing_) Mix_FreeChunk(p.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void start(const rt::SoundChannel& c) override {
    const auto& sound = c.sound();
    size_t first = std::min(sound->frames(), size_t(c.startTime() * rt::Sound::kRate / 1000));
    size_t frames = sound->frames() - first;
    if (frames == 0) return;
    // The chunk points into the sound's samples: the sound is held while the chunk plays.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(sound->samples().data() + first * rt::Sound::kChannels));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, Uint32(frames * rt::Sound::kChannels * sizeof(int16_t)));
    if (!chunk) return;
    int repeats = c.loops() == 2147483647 ? -1 : c.loops() - 1;
    int channel = Mix_PlayChannel(-1, chunk, repeats);
    if (channel < 0) {
      Mix_FreeChunk(chunk);
      return;
    }
    Mix_Volume(channel, int(std::clamp(c.soundTransform().volume, 0.0, 1.0) * MIX_MAX_VOLUME));
    playing_[c.id()] = {channel, chunk, sound};
  }

  void setVolume(uint64_t id, double volume) override {
    auto it = playing_.find(id);
    if (it == playing_.end() || !ours(it->second)) return;
    Mix_Volume(it->second.channel, int(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
  }

  void stop(uint64_t id) override {
    auto it = playing_.find(id);
    if (it == playing_.end()) return;
    // A mixer channel that ran out may be another sound's by now.
    if (ours(it->second)) Mix_HaltChannel(it->second.channel);
    Mix_FreeChunk(it->second.chunk);
    playing_.erase(it);
  }

 private:
  struct Playing {
    int channel;
    Mix_Chunk* chunk;
    std::shared_ptr<rt::Sound> sound;
  };
  static bool ours(const Playing& p) { return Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk; }
  std::map<uint64_t, Playing> playing_;
};

}  // namespace

std::shared_ptr<rt::AudioSink> openAudioOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (Mix_OpenAudio(rt::Sound::kRate, AUDIO_S16SYS, rt::Sound::kChannels, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(32);
  return std::make_shared<MixerSink>();
}

}  // namespace app
