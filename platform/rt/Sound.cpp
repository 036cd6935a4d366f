#include "rt/Sound.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "rt/Error.h"
#include "rt/Runtime.h"

namespace rt {

namespace {

// The current runtime's playing channels and sink. It goes with the game's objects: the channels'
// listeners belong to the game.
struct Audio : Runtime::Service {
  std::map<uint64_t, std::shared_ptr<SoundChannel>> playing;
  std::shared_ptr<AudioSink> sink;
  std::string playbackMode = "media";
  uint64_t nextId = 1;
  void tearDown() override {
    auto gone = std::move(playing);
    playing.clear();
    for (auto& [id, c] : gone) c->stop();
    sink.reset();
  }
};

Audio& audio() { return Runtime::current().service<Audio>(Runtime::Rank::Game); }

struct Mpg123 {
  mpg123_handle* h = nullptr;
  Mpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    h = mpg123_new(nullptr, nullptr);
  }
  ~Mpg123() {
    if (h) mpg123_delete(h);
  }
};

}  // namespace

const ClassInfo& Sound::cls() {
  static const ClassInfo c = ClassInfo::make<Sound>("flash.media.Sound", &EventDispatcher::cls());
  return c;
}

const ClassInfo& SoundChannel::cls() {
  static const ClassInfo c =
      ClassInfo::make<SoundChannel>("flash.media.SoundChannel", &EventDispatcher::cls());
  return c;
}

std::shared_ptr<Sound> Sound::fromMp3(const uint8_t* data, size_t size, std::string* error) {
  auto fail = [error](const std::string& why) -> std::shared_ptr<Sound> {
    if (error) *error = why;
    return nullptr;
  };
  if (!data || size == 0) return fail("no data");
  Mpg123 m;
  if (!m.h) return fail("decoder unavailable");
  // One output format whatever the stream: mono is doubled, other rates resampled.
  mpg123_param(m.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(m.h);
  mpg123_format(m.h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(m.h) != MPG123_OK) return fail("decoder unavailable");
  std::vector<int16_t> out;
  std::vector<unsigned char> buf(32768);
  const unsigned char* in = data;
  size_t left = size;
  for (;;) {
    size_t done = 0;
    size_t feed = std::min<size_t>(left, 65536);
    int rc = mpg123_decode(m.h, in, feed, buf.data(), buf.size(), &done);
    in += feed;
    left -= feed;
    if (done) {
      if (out.size() + done / 2 > kMaxFrames * kChannels) return fail("longer than ten minutes");
      size_t at = out.size();
      out.resize(at + done / 2);
      std::memcpy(out.data() + at, buf.data(), done - done % 2);
    }
    if (rc == MPG123_ERR) return fail(std::string("not an MP3 stream: ") + mpg123_strerror(m.h));
    if (rc == MPG123_NEED_MORE && left == 0) break;
    if (rc == MPG123_DONE) break;
  }
  if (out.size() < kChannels) return fail("no audio frames");
  out.resize(out.size() - out.size() % kChannels);
  return fromSamples(std::move(out));
}

bool Sound::loadCompressedDataFromByteArray(const ByteArray& bytes, size_t length, std::string* error) {
  auto decoded = fromMp3(bytes.data(), std::min(length, bytes.length()), error);
  if (!decoded) return false;
  samples_ = std::move(decoded->samples_);
  return true;
}

std::shared_ptr<Sound> Sound::fromSamples(std::vector<int16_t> interleaved) {
  auto s = std::make_shared<Sound>();
  s->samples_ = std::move(interleaved);
  return s;
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform& transform) {
  auto self = std::static_pointer_cast<Sound>(shared_from_this());
  auto channel = std::make_shared<SoundChannel>(self, std::clamp(startTime, 0.0, length()),
                                                std::max(1, loops), transform);
  channel->begin();
  return channel;
}

SoundChannel::SoundChannel(std::shared_ptr<Sound> sound, double startTime, int plays, const SoundTransform& t)
    : sound_(std::move(sound)), startTime_(startTime), plays_(plays), transform_(t) {}

SoundChannel::~SoundChannel() = default;

void SoundChannel::begin() {
  Audio& a = audio();
  id_ = a.nextId++;
  playing_ = true;
  startedAt_ = Loop::main().now();
  stoppedPos_ = startTime_;
  a.playing[id_] = std::static_pointer_cast<SoundChannel>(shared_from_this());
  double span = (sound_->length() - startTime_) * plays_;
  // The loop holds a raw this: the handle clears it when the channel goes.
  end_ = TimerHandle::timeout([this] { complete(); }, std::max(0.0, span));
  if (a.sink) a.sink->start(*this);
}

double SoundChannel::position() const {
  if (!playing_) return stoppedPos_;
  double span = sound_->length() - startTime_;
  if (span <= 0) return startTime_;
  double elapsed = Loop::main().now() - startedAt_;
  return startTime_ + std::fmod(elapsed, span);
}

void SoundChannel::setSoundTransform(const SoundTransform& t) {
  transform_ = t;
  if (!playing_) return;
  if (Audio* a = Runtime::current().find<Audio>(); a && a->sink) a->sink->setVolume(id_, t.volume);
}

void SoundChannel::finish() {
  playing_ = false;
  end_.cancel();
  Audio* a = Runtime::current().find<Audio>();
  if (!a) return;
  if (a->sink) a->sink->stop(id_);
  // Held until this call returns: the register may have been the last owner.
  auto keep = std::static_pointer_cast<SoundChannel>(shared_from_this());
  a->playing.erase(id_);
}

void SoundChannel::stop() {
  if (!playing_) return;
  stoppedPos_ = position();
  auto keep = std::static_pointer_cast<SoundChannel>(shared_from_this());
  finish();
}

void SoundChannel::complete() {
  if (!playing_) return;
  auto keep = std::static_pointer_cast<SoundChannel>(shared_from_this());
  stoppedPos_ = sound_->length();
  finish();
  Event e(SOUND_COMPLETE);
  dispatchEvent(e);
}

void setAudioSink(std::shared_ptr<AudioSink> sink) { audio().sink = std::move(sink); }

std::string audioPlaybackMode() { return audio().playbackMode; }
void setAudioPlaybackMode(const std::string& mode) { audio().playbackMode = mode; }

AudioSink* audioSink() {
  Audio* a = Runtime::current().find<Audio>();
  return a ? a->sink.get() : nullptr;
}

size_t playingChannelCount() {
  Audio* a = Runtime::current().find<Audio>();
  return a ? a->playing.size() : 0;
}

}  // namespace rt
