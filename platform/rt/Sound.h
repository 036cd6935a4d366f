// Sounds and their playing channels.
//
// A Sound holds decoded samples (MP3 through libmpg123, always as 44100 Hz stereo 16-bit). MP3 bytes
// are checked when they are given (their frames are walked, not decoded: what holds no audio, or more
// than ten minutes of it, is refused then) and kept; they are decoded when the samples are first needed
// (length, frames, samples, play). Data damaged past what the check sees decodes up to the damage,
// with a warning on the runtime's trace. play answers a SoundChannel: one playing instance, with its
// position, a live volume and stop. The channel keeps its sound, so it plays on when the sound's owner
// lets go of it.
//
// Time is kept on the main loop's clock: a channel's position is the loop time since it started, and
// "soundComplete" comes on the loop turn that reaches the end of its last repetition. What is heard
// is the business of the current runtime's audio sink (setAudioSink): none by default (the silent back
// end), the application's device when it has one. A playing channel is held by the runtime until it
// stops or completes.
//
//   auto channel = sound->play(0, 1);
//   channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [](rt::Event&) { ... });
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rt/ByteArray.h"
#include "rt/Event.h"
#include "rt/Loop.h"

namespace rt {

struct SoundTransform {
  double volume = 1;
  double pan = 0;
};

class SoundChannel;

class Sound : public EventDispatcher {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  // The most samples (per channel) a sound may decode to: ten minutes.
  static constexpr size_t kMaxFrames = size_t(kRate) * 600;

  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // A sound of MP3 bytes (copied); null (and the reason in *error) when they hold no audio or too much.
  static std::shared_ptr<Sound> fromMp3(const uint8_t* data, size_t size, std::string* error = nullptr);
  // Fills this sound from the first length bytes of compressed (MP3) data, from memory; false (and
  // the sound left as it was) when they hold no audio or too much.
  bool loadCompressedDataFromByteArray(const ByteArray& bytes, size_t length, std::string* error = nullptr);
  // A sound of the given interleaved stereo samples (tests and generated sounds).
  static std::shared_ptr<Sound> fromSamples(std::vector<int16_t> interleaved);

  // Length in milliseconds.
  double length() const { return double(frames()) * 1000 / kRate; }
  size_t frames() const { return samples().size() / kChannels; }
  const std::vector<int16_t>& samples() const;
  // Whether the samples are decoded: false while MP3 bytes wait for their first use.
  bool decoded() const { return !mp3_; }

  // Starts playing at startTime ms; loops is the number of times the sound plays from startTime
  // (0 and 1 both play once; 2147483647 repeats for ever).
  std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0,
                                     const SoundTransform& transform = SoundTransform());

 private:
  mutable std::vector<int16_t> samples_;
  mutable std::unique_ptr<std::vector<uint8_t>> mp3_;  // MP3 bytes still to decode
};

class SoundChannel : public EventDispatcher {
 public:
  static constexpr const char* SOUND_COMPLETE = "soundComplete";

  const ClassInfo& classInfo() const override { return cls(); }
  static const ClassInfo& cls();

  // Milliseconds into the sound; it stays where it was once the channel stopped or completed.
  double position() const;
  void stop();
  SoundTransform soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& t);
  bool playing() const { return playing_; }
  const std::shared_ptr<Sound>& sound() const { return sound_; }
  uint64_t id() const { return id_; }
  double startTime() const { return startTime_; }
  int loops() const { return plays_; }

  SoundChannel(std::shared_ptr<Sound> sound, double startTime, int plays, const SoundTransform& t);
  ~SoundChannel() override;

 private:
  friend class Sound;
  void begin();
  void complete();
  void finish();

  std::shared_ptr<Sound> sound_;
  double startTime_;
  int plays_;
  SoundTransform transform_;
  uint64_t id_ = 0;
  double startedAt_ = 0;
  double stoppedPos_ = 0;
  bool playing_ = false;
  TimerHandle end_;
};

// Where channels are heard. Every call names the channel by its id.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void start(const SoundChannel& channel) = 0;
  virtual void setVolume(uint64_t id, double volume) = 0;
  virtual void stop(uint64_t id) = 0;
};

// The runtime's audio playback mode: "media" (the default) or "ambient" (mixes with the device's other
// audio). Kept for the game to set; it does not change the output here.
std::string audioPlaybackMode();
void setAudioPlaybackMode(const std::string& mode);

// The current runtime's sink; null (the default) is the silent back end.
void setAudioSink(std::shared_ptr<AudioSink> sink);
AudioSink* audioSink();
// Channels playing now in the current runtime (tests).
size_t playingChannelCount();

}  // namespace rt
