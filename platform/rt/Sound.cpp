/*
 * Turns MP3 bytes into PCM and runs playing channels whose end comes from a loop timer, not from
 * the sink. Both MP3 entry points pass mp3Problem() before keeping any bytes, and samples() later
 * hands those bytes to decodeMp3(); play() sets that off by asking for the length. begin() enters
 * a channel in the runtime's Audio service, arms its end timer and tells the sink. stop() and
 * complete() both undo this through finish(), and playing_ lets only the first of them act.
 */
#include "rt/Sound.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "rt/Error.h"
#include "rt/ExtensionContext.h"
#include "rt/Runtime.h"

namespace rt {

namespace {

// The current runtime's playing channels and sink. It goes with the game's objects: the channels'
// listeners belong to the game.
struct Audio : Runtime::Service {
  std::map<uint64_t, std::shared_ptr<SoundChannel>> playing;
  std::shared_ptr<AudioSink> sink;
  std::string playbackMode = "media";
  // Starts at 1, so a channel whose id is still 0 has not begun.
  uint64_t nextId = 1;
  void tearDown() override {
    // stop() leads to finish(), which erases from playing; walking a moved-out map keeps this
    // loop's iterator valid and the channels alive. The sink goes last so that it can still be
    // told of each stop.
    auto gone = std::move(playing);
    playing.clear();
    for (auto& [id, c] : gone) c->stop();
    sink.reset();
  }
};

Audio& audio() { return Runtime::current().service<Audio>(Runtime::Rank::Game); }

// Owns one decoder handle for a scope. The handle can be null when creation fails, so users test h
// first.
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

namespace {

// One output format whatever the stream: mono is doubled, other rates resampled.
bool openFeed(mpg123_handle* h) {
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Emptying the accepted formats first leaves the one added next as the only possible output.
  mpg123_format_none(h);
  mpg123_format(h, Sound::kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return mpg123_open_feed(h) == MPG123_OK;
}

// Walks the stream's frames without decoding them: what decoding would refuse (no frame of audio, a
// stream the decoder cannot read, more than ten minutes once resampled), or the empty text.
std::string mp3Problem(const uint8_t* data, size_t size) {
  if (!data || size == 0) return "no data";
  Mpg123 m;
  // All the data is fed at once, so a later request for more input means the end of the stream,
  // not a failure.
  if (!m.h || !openFeed(m.h) || mpg123_feed(m.h, data, size) != MPG123_OK) return "decoder unavailable";
  size_t frames = 0;
  for (;;) {
    int rc = mpg123_framebyframe_next(m.h);
    if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
      ++frames;
      continue;
    }
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    return std::string("not an MP3 stream: ") + mpg123_strerror(m.h);
  }
  mpg123_frameinfo info{};
  if (frames == 0 || mpg123_info(m.h, &info) != MPG123_OK || info.rate <= 0 || mpg123_spf(m.h) <= 0)
    return "no audio frames";
  // Converts the stream's own sample count to output frames before comparing with the limit: 1000
  // frames of 1152 samples at 48000 Hz give 1152000 * 44100 / 48000 = 1058400, or 24 seconds.
  double out = double(frames) * mpg123_spf(m.h) * Sound::kRate / double(info.rate);
  if (out > double(Sound::kMaxFrames)) return "longer than ten minutes";
  return {};
}

// Decodes into out (whole stereo frames, at most ten minutes); false and why where the stream broke
// off, out holding what came before.
bool decodeMp3(const uint8_t* data, size_t size, std::vector<int16_t>& out, std::string& why) {
  out.clear();
  Mpg123 m;
  if (!m.h || !openFeed(m.h)) {
    why = "decoder unavailable";
    return false;
  }
  std::vector<unsigned char> buf(32768);
  const unsigned char* in = data;
  size_t left = size;
  bool whole = true;
  // Each pass feeds at most 64 KB and takes out at most 32 KB of PCM. Once the input is used up,
  // passes with an empty feed drain what the decoder still holds.
  for (;;) {
    size_t done = 0;
    size_t feed = std::min<size_t>(left, 65536);
    int rc = mpg123_decode(m.h, in, feed, buf.data(), buf.size(), &done);
    in += feed;
    left -= feed;
    // Output is stored before rc is looked at, so samples delivered along with an error or an end
    // are kept. done counts bytes, while room and take count 16-bit values: a full buffer of 32768
    // bytes is 16384 values, or 8192 stereo frames.
    if (done) {
      size_t room = Sound::kMaxFrames * Sound::kChannels - out.size();
      size_t take = std::min(done / 2, room);
      size_t at = out.size();
      out.resize(at + take);
      std::memcpy(out.data() + at, buf.data(), take * 2);
      if (take < done / 2) {
        why = "longer than ten minutes";
        whole = false;
        break;
      }
    }
    if (rc == MPG123_ERR) {
      why = std::string("not an MP3 stream: ") + mpg123_strerror(m.h);
      whole = false;
      break;
    }
    // A request for more input ends the loop only when nothing is left to feed; otherwise the next
    // pass supplies it.
    if (rc == MPG123_NEED_MORE && left == 0) break;
    if (rc == MPG123_DONE) break;
  }
  // Drops a trailing half frame, so 7 values become 6 and left and right stay paired.
  out.resize(out.size() - out.size() % Sound::kChannels);
  return whole;
}

}  // namespace

std::shared_ptr<Sound> Sound::fromMp3(const uint8_t* data, size_t size, std::string* error) {
  if (std::string why = mp3Problem(data, size); !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  auto s = std::make_shared<Sound>();
  s->mp3_ = std::make_unique<std::vector<uint8_t>>(data, data + size);
  return s;
}

bool Sound::loadCompressedDataFromByteArray(const ByteArray& bytes, size_t length, std::string* error) {
  // A length past the end of the array is cut to what the array holds.
  size_t size = std::min(length, bytes.length());
  if (std::string why = mp3Problem(bytes.data(), size); !why.empty()) {
    if (error) *error = why;
    return false;
  }
  // Reached only after the check passed, so a refusal leaves the old sound intact. A non-null mp3_
  // is what makes samples() decode again.
  samples_.clear();
  mp3_ = std::make_unique<std::vector<uint8_t>>(bytes.data(), bytes.data() + size);
  return true;
}

const std::vector<int16_t>& Sound::samples() const {
  if (mp3_) {
    // Moving the bytes out leaves mp3_ null, so decoding is tried once even if it breaks off, and
    // the compressed copy is freed on return.
    auto mp3 = std::move(mp3_);
    std::string why;
    if (!decodeMp3(mp3->data(), mp3->size(), samples_, why) || samples_.empty())
      trace("WARN", "Sound: its MP3 data broke off while decoding (" + (why.empty() ? "no audio" : why) +
                        "); the first " + std::to_string(samples_.size() / kChannels * 1000 / kRate) +
                        " ms are kept");
  }
  return samples_;
}

std::shared_ptr<Sound> Sound::fromSamples(std::vector<int16_t> interleaved) {
  auto s = std::make_shared<Sound>();
  s->samples_ = std::move(interleaved);
  return s;
}

// The sound must be owned by a shared_ptr, since the channel shares it. A start past the end is
// clamped to the length: 5000 in a 3000 ms sound becomes 3000, which leaves a span of 0.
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
  // The whole playing time: a 3000 ms sound started at 1000 with 2 plays lasts (3000 - 1000) * 2 =
  // 4000 ms.
  double span = (sound_->length() - startTime_) * plays_;
  // The loop holds a raw this: the handle clears it when the channel goes.
  end_ = TimerHandle::timeout([this] { complete(); }, std::max(0.0, span));
  if (a.sink) a.sink->start(*this);
}

// Each repetition restarts at startTime_, so elapsed time wraps by the span: with a start at 1000
// in a 3000 ms sound, 2500 ms elapsed gives 1000 + 2500 mod 2000 = 1500. An empty span returns
// early because fmod by 0 gives NaN.
double SoundChannel::position() const {
  if (!playing_) return stoppedPos_;
  double span = sound_->length() - startTime_;
  if (span <= 0) return startTime_;
  double elapsed = Loop::main().now() - startedAt_;
  return startTime_ + std::fmod(elapsed, span);
}

// The transform is kept even when the channel is not playing; a live change passes only the volume
// to the sink.
void SoundChannel::setSoundTransform(const SoundTransform& t) {
  transform_ = t;
  if (!playing_) return;
  if (Audio* a = Runtime::current().find<Audio>(); a && a->sink) a->sink->setVolume(id_, t.volume);
}

// Shared end of stop() and complete(). Both set stoppedPos_ beforehand, because position() returns
// it as soon as playing_ is false.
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
  // Keeps the channel alive past its removal from the register, until the listeners have run.
  auto keep = std::static_pointer_cast<SoundChannel>(shared_from_this());
  // Set outright, because position() would have wrapped back to startTime_ at the exact end of a
  // repetition.
  stoppedPos_ = sound_->length();
  finish();
  Event e(SOUND_COMPLETE);
  dispatchEvent(e);
}

// Only channels that begin afterwards are started on the new sink; those already playing reach it
// through setVolume() and stop() alone, with ids it has not seen.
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
