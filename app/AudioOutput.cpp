/*
 * Plays runtime sound channels through the mixer of the SDL function table and passes copied text
 * to the system clipboard. Each opener fetches the table with sdl() and returns null without it.
 * The audio sink keeps one record per channel id from start until stop or its own destruction, and
 * later volume and stop calls find their mixer channel through it.
 */
#include "AudioOutput.h"

#include <algorithm>
#include <map>

#include "Sdl.h"

namespace app {

namespace {

class MixerSink : public rt::AudioSink {
 public:
  explicit MixerSink(const KestroveSdlApi* api) : api_(api) {}
  // The order matters: every channel is halted before its chunk is freed, and the sounds' samples
  // go last, when the map is destroyed after this body.
  ~MixerSink() override {
    api_->halt(-1);
    for (auto& [id, p] : playing_) api_->freeChunk(p.chunk);
    api_->closeAudio();
  }

  void start(const rt::SoundChannel& c) override {
    const auto& sound = c.sound();
    // Milliseconds become frames: at 44100 Hz a start time of 500 gives frame 22050. A start past
    // the end is clamped to the length, leaving no frames, so nothing plays.
    size_t first = std::min(sound->frames(), size_t(c.startTime() * rt::Sound::kRate / 1000));
    size_t frames = sound->frames() - first;
    if (frames == 0) return;
    // The chunk points into the sound's samples: the sound is held while the chunk plays.
    void* chunk = api_->makeChunk(sound->samples().data() + first * rt::Sound::kChannels,
                                  unsigned(frames * rt::Sound::kChannels * sizeof(int16_t)));
    if (!chunk) return;
    // The channel counts plays but the mixer counts repeats after the first, so 3 loops become 2;
    // the largest int means endless, passed as -1.
    int repeats = c.loops() == 2147483647 ? -1 : c.loops() - 1;
    int channel = api_->play(chunk, repeats);
    if (channel < 0) {
      api_->freeChunk(chunk);
      return;
    }
    api_->setVolume(channel, c.soundTransform().volume);
    playing_[c.id()] = {channel, chunk, sound};
  }

  void setVolume(uint64_t id, double volume) override {
    auto it = playing_.find(id);
    if (it == playing_.end() || !ours(it->second)) return;
    api_->setVolume(it->second.channel, volume);
  }

  void stop(uint64_t id) override {
    auto it = playing_.find(id);
    if (it == playing_.end()) return;
    // A mixer channel that ran out may be another sound's by now.
    if (ours(it->second)) api_->halt(it->second.channel);
    api_->freeChunk(it->second.chunk);
    playing_.erase(it);
  }

 private:
  struct Playing {
    int channel;
    void* chunk;
    std::shared_ptr<rt::Sound> sound;
  };
  bool ours(const Playing& p) const { return api_->playing(p.channel, p.chunk) != 0; }
  const KestroveSdlApi* api_;
  // A sound that runs out by itself keeps its entry, chunk and samples until stop() or the
  // destructor.
  std::map<uint64_t, Playing> playing_;
};

// The system clipboard through the window module.
class ClipboardOutput : public rt::ClipboardSink {
 public:
  explicit ClipboardOutput(const KestroveSdlApi* api) : api_(api) {}
  void setText(const std::string& text) override { api_->setClipboardText(text.c_str()); }

 private:
  const KestroveSdlApi* api_;
};

}  // namespace

std::shared_ptr<rt::ClipboardSink> openClipboard() {
  const KestroveSdlApi* api = sdl();
  return api ? std::make_shared<ClipboardOutput>(api) : nullptr;
}

std::shared_ptr<rt::AudioSink> openAudioOutput() {
  const KestroveSdlApi* api = sdl();
  // The device opened here is closed by the sink's destructor.
  if (!api || !api->openAudio(rt::Sound::kRate, rt::Sound::kChannels)) return nullptr;
  return std::make_shared<MixerSink>(api);
}

}  // namespace app
