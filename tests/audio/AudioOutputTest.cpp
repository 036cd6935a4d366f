#include "AudioOutput.h"

#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <cstdlib>
#include <vector>

#include "Sdl.h"
#include "support/ManualLoop.h"

namespace {

class AudioOutputTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::setSdlModulePath(KESTROVE_SDL_MODULE);
    ManualLoopTest::SetUp();
  }
};

TEST_F(AudioOutputTest, ChannelsPlayOnTheMixerAndStopThere) {
  auto sink = app::openAudioOutput();
  ASSERT_TRUE(sink);
  rt::setAudioSink(sink);
  auto sound = rt::Sound::fromSamples(std::vector<int16_t>(rt::Sound::kRate * 2 * 5, 100));
  auto a = sound->play(0, 2147483647, {0.5, 0});
  auto b = sound->play(4000, 1);
  EXPECT_EQ(Mix_Playing(-1), 2);
  a->setSoundTransform({0.25, 0});
  a->stop();
  EXPECT_EQ(Mix_Playing(-1), 1);
  // The loop clock ends b; the mixer channel is let go even when the device ran it out first.
  advance(1000);
  EXPECT_FALSE(b->playing());
  EXPECT_EQ(Mix_Playing(-1), 0);
  auto past = sound->play(5000, 1);  // nothing left to hear: nothing is started
  EXPECT_EQ(Mix_Playing(-1), 0);
  runtime.reset();  // the sink closes the device with the runtime
  sink.reset();
}

}  // namespace
