/*
 * Checks MP3 loading, channel timing and the reports to the audio sink without any sound device.
 * Compressed bytes are examined when they are given but turned into samples later, when a sound is
 * first played or measured. Playing a sound yields a channel whose position follows the loop's
 * manual clock, so the tests move time with advance() and expect results exact to the millisecond.
 * Silence made from samples is used where only the timing matters.
 */
#include "rt/Sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ManualLoop.h"

namespace {

// The environment variable must be set, since a null pointer may not be made into a string. A file
// that cannot be opened gives empty text, which the callers check for before they decode.
std::string readBundle(const std::string& rel) {
  std::ifstream in(std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/" + rel, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A second of silence.
std::shared_ptr<rt::Sound> oneSecond() {
  // Two values per frame, one for each stereo channel, so kRate * 2 values last one second.
  return rt::Sound::fromSamples(std::vector<int16_t>(size_t(rt::Sound::kRate) * 2, 0));
}

// Writes each call down as text, so that order and arguments are compared in one go. Numbers are
// cut to integers and volumes written in hundredths: 0.5 on channel 1 gives "volume 1 50".
struct RecordingSink : rt::AudioSink {
  std::vector<std::string> calls;
  void start(const rt::SoundChannel& c) override {
    calls.push_back("start " + std::to_string(c.id()) + " at " + std::to_string(int(c.startTime())));
  }
  void setVolume(uint64_t id, double v) override {
    calls.push_back("volume " + std::to_string(id) + " " + std::to_string(int(v * 100)));
  }
  void stop(uint64_t id) override { calls.push_back("stop " + std::to_string(id)); }
};

using SoundTest = ManualLoopTest;

TEST_F(SoundTest, DecodesTheSampleMp3sToStereoAtTheirLength) {
  std::string bytes = readBundle("asset/media/bg_test_0.mp3");
  ASSERT_FALSE(bytes.empty());
  std::string error;
  auto s = rt::Sound::fromMp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
  ASSERT_TRUE(s) << error;
  // Six notes of 500 ms; the encoder adds a little padding at either end.
  EXPECT_NEAR(s->length(), 3000, 100);
  EXPECT_EQ(s->samples().size() % 2, 0u);
}

TEST_F(SoundTest, BytesThatAreNoMp3GiveNoSound) {
  // The run of 0xff bytes is the hard case: an MP3 frame header begins with eleven set bits, so
  // this text looks like a header at every place without being a valid one.
  for (std::string bytes : {std::string(), std::string("not audio at all"), std::string(4096, '\xff')}) {
    std::string error;
    EXPECT_FALSE(rt::Sound::fromMp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(SoundTest, ASoundFillsFromCompressedBytesInMemoryOrStaysAsItWas) {
  std::string mp3 = readBundle("asset/media/bg_test_0.mp3");
  ASSERT_FALSE(mp3.empty());
  rt::Sound s;
  // A failed load must leave the sound as it was, here empty, and the same object can then be
  // filled by a good one.
  EXPECT_FALSE(s.loadCompressedDataFromByteArray(rt::ByteArray::fromString("no audio"), 8));
  EXPECT_EQ(s.frames(), 0u);
  auto bytes = rt::ByteArray::fromString(mp3);
  EXPECT_TRUE(s.loadCompressedDataFromByteArray(bytes, bytes.length()));
  EXPECT_NEAR(s.length(), 3000, 100);
}

TEST_F(SoundTest, Mp3BytesAreCheckedAtOnceAndDecodedWhenTheSoundIsFirstPlayedOrMeasured) {
  std::string mp3 = readBundle("asset/media/bg_test_0.mp3");
  ASSERT_FALSE(mp3.empty());
  auto measured = rt::Sound::fromMp3(reinterpret_cast<const uint8_t*>(mp3.data()), mp3.size());
  ASSERT_TRUE(measured);
  EXPECT_FALSE(measured->decoded());
  EXPECT_NEAR(measured->length(), 3000, 100);
  EXPECT_TRUE(measured->decoded());

  auto played = std::make_shared<rt::Sound>();
  ASSERT_TRUE(played->loadCompressedDataFromByteArray(rt::ByteArray::fromString(mp3), mp3.size()));
  EXPECT_FALSE(played->decoded());
  auto channel = played->play(0, 1);
  EXPECT_TRUE(played->decoded());
  EXPECT_EQ(played->samples(), measured->samples());
  int completes = 0;
  channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++completes; });
  // Stops 5 ms short of the end and then steps 5 ms past it, which leaves room for a length that
  // is no whole number of milliseconds.
  advance(measured->length() - 5);
  EXPECT_EQ(completes, 0);
  advance(10);
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundTest, AStreamOfMoreThanTenMinutesIsRefusedWhenGiven) {
  // bg_test_0 is about three seconds long: 220 of it one after another run past ten minutes, 190 do not.
  std::string one = readBundle("asset/media/bg_test_0.mp3");
  ASSERT_FALSE(one.empty());
  struct Case {
    int copies;
    bool taken;
  } cases[] = {{190, true}, {220, false}};
  for (const auto& c : cases) {
    std::string bytes;
    for (int i = 0; i < c.copies; ++i) bytes += one;
    std::string error;
    auto s = rt::Sound::fromMp3(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    EXPECT_EQ(bool(s), c.taken) << c.copies << ": " << error;
    if (s) {
      // The verdict on length comes without decoding: 190 copies make about 570 seconds and pass,
      // 220 make about 660 and are refused against the limit of 600.
      EXPECT_FALSE(s->decoded());
    }
  }
}

TEST_F(SoundTest, PositionFollowsTheLoopClockAndEachRepetitionStartsAtTheStartTime) {
  // Each of the three rounds runs from 400 to 1000, so the whole takes 3 * 600 = 1800 ms. After
  // 500 ms the position is 900; 500 + 200 + 1099 = 1799 is one short of the end, and the next
  // millisecond completes it.
  auto channel = oneSecond()->play(400, 3);
  int completes = 0;
  channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++completes; });
  advance(500);
  EXPECT_DOUBLE_EQ(channel->position(), 900);
  advance(200);  // 700 ms in: the second play-through, 100 ms past 400
  EXPECT_DOUBLE_EQ(channel->position(), 500);
  advance(1099);
  EXPECT_EQ(completes, 0);
  advance(1);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(channel->playing());
  EXPECT_DOUBLE_EQ(channel->position(), 1000);
}

TEST_F(SoundTest, StopKeepsThePositionAndSendsNoComplete) {
  auto channel = oneSecond()->play();
  int completes = 0;
  channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++completes; });
  advance(250);
  channel->stop();
  advance(2000);
  // Still 250 after two more seconds: the position is fixed by stop() and no longer follows the
  // clock.
  EXPECT_DOUBLE_EQ(channel->position(), 250);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(rt::playingChannelCount(), 0u);
}

TEST_F(SoundTest, APlayingChannelOutlivesEveryOtherOwnerOfItsSound) {
  std::weak_ptr<rt::SoundChannel> weak;
  int completes = 0;
  {
    auto channel = oneSecond()->play();
    channel->addEventListener(rt::SoundChannel::SOUND_COMPLETE, [&](rt::Event&) { ++completes; });
    weak = channel;
  }
  // The test's own references went with the block, so the channel lives on through the playback
  // alone, and it is released once the end has been announced.
  EXPECT_FALSE(weak.expired());
  advance(1000);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(SoundTest, TheSinkHearsStartsVolumesAndStops) {
  auto sink = std::make_shared<RecordingSink>();
  rt::setAudioSink(sink);
  auto a = oneSecond()->play(100, 0);
  a->setSoundTransform({0.5, 0});
  a->stop();
  a->setSoundTransform({0.2, 0});  // no longer playing: the sink is not told
  auto b = oneSecond()->play();
  advance(1000);
  // Channel 2 is never stopped by the test: running to its end also tells the sink to stop. The
  // numbers 1 and 2 require that numbering starts afresh for this test.
  EXPECT_EQ(sink->calls,
            (std::vector<std::string>{"start 1 at 100", "volume 1 50", "stop 1", "start 2 at 0", "stop 2"}));
}

}  // namespace
