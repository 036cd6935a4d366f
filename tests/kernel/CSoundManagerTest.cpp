/*
 * Tests music, sound effects, on-demand loading and the sound module against silent sounds of
 * known length, with time moved by hand. Loading goes through replaceable group hooks; the fake
 * ones write a journal, so the tests can check which files were requested and when a group was
 * released. The manager keeps a record of the current music apart from the channel that plays it,
 * and much of the behaviour here follows from that: muting drops the channel but keeps the record,
 * and unmuting plays whatever the record then names.
 */
#include "kernel/CSoundManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/Event.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/KernelModules.h"
#include "rt/Sound.h"
#include "rt/System.h"
#include "support/LogCapture.h"

namespace {

// Silence of the given length, with two values for each frame: seconds(10) holds kRate * 10 * 2
// zeros.
std::shared_ptr<rt::Sound> seconds(double s) {
  return rt::Sound::fromSamples(std::vector<int16_t>(size_t(rt::Sound::kRate * s) * 2, 0));
}

// Asset groups that "load" a file by adding a ten-second sound under its short name on the next turn.
struct FakeGroups {
  std::map<std::string, std::vector<std::string>> queued;
  std::vector<std::string> journal;
  // The returned functions hold a pointer to this object, so they must be uninstalled before it is
  // destroyed.
  CSoundManager::Groups install() {
    return {[this](const std::string& g, const std::string& f) {
              queued[g].push_back(f);
              journal.push_back("enqueue " + g + " " + f);
            },
            [this](const std::string& g, std::function<void(double)> done) {
              journal.push_back("load " + g);
              // Copied and cleared before the timer is set, so the pending load owns its list and
              // files queued later belong to the next load.
              auto files = queued[g];
              queued.erase(g);
              rt::setTimeout(
                  [files, done] {
                    for (const auto& f : files) CEngine::assetManager()->addSound(f.substr(0, f.find('.')), seconds(10));
                    done(1);
                  },
                  0);
            },
            [this](const std::string& g) { journal.push_back("dispose " + g); }};
  }
};

class SoundManagerTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    CSoundManager::installGroups(groups.install());
    sm = CSoundManager::getInstance();
    CEngine::assetManager()->addSound("bgm", bgm);
    CEngine::assetManager()->addSound("other", other);
    CEngine::assetManager()->addSound("s_click", click);
  }
  void TearDown() override {
    // The installed hooks point into groups, which dies with this fixture, while the manager can
    // be reached from later tests.
    CSoundManager::installGroups({});
    rt::setWallClock(nullptr);
    LogCaptureTest::TearDown();
  }
  FakeGroups groups;
  CSoundManager* sm = nullptr;
  std::shared_ptr<rt::Sound> bgm = seconds(10), other = seconds(10), click = seconds(1);
};

TEST_F(SoundManagerTest, TheSameMusicTwiceKeepsOneChannel) {
  sm->playMusic(bgm);
  auto first = sm->curMusic().channel;
  advance(1000);
  sm->playMusicByName("bgm");
  // The same channel at 1000 ms means that the second request neither restarted the music nor
  // began a fade.
  EXPECT_EQ(sm->curMusic().channel, first);
  EXPECT_EQ(rt::playingChannelCount(), 1u);
  EXPECT_NEAR(first->position(), 1000, 1e-6);
}

TEST_F(SoundManagerTest, ASwitchCrossFadesOutOverTwoSecondsAndInOverThree) {
  sm->playMusic(bgm);
  auto old = sm->curMusic().channel;
  sm->playMusic(other);
  auto now = sm->curMusic().channel;
  EXPECT_DOUBLE_EQ(now->soundTransform().volume, 0);
  // After 1000 ms the old music is at 1 - 1000/2000 = 0.5 and the new one at 1000/3000, a third.
  // By 2100 ms the old channel has stopped, and by 3100 ms the new one is at full volume.
  advance(1000);
  EXPECT_NEAR(old->soundTransform().volume, 0.5, 0.02);
  EXPECT_NEAR(now->soundTransform().volume, 1.0 / 3, 0.02);
  advance(1100);
  EXPECT_FALSE(old->playing());
  advance(1000);
  EXPECT_DOUBLE_EQ(now->soundTransform().volume, 1);
}

TEST_F(SoundManagerTest, MuteStopsAtOnceAndUnmuteRestartsFromTheBeginning) {
  sm->playMusic(bgm);
  auto first = sm->curMusic().channel;
  advance(3000);
  sm->isMusicMute(true);
  EXPECT_FALSE(first->playing());
  // The channel goes but the sound stays on record, since unmuting needs to know what to start.
  // Music chosen while muted replaces that record, so other is what plays below.
  EXPECT_FALSE(sm->curMusic().channel);
  EXPECT_EQ(sm->curMusic().sound, bgm);
  sm->playMusic(other);  // muted: recorded, not played
  EXPECT_EQ(rt::playingChannelCount(), 0u);
  sm->isMusicMute(false);
  ASSERT_TRUE(sm->curMusic().channel);
  EXPECT_EQ(sm->curMusic().channel->sound(), other);
  EXPECT_DOUBLE_EQ(sm->curMusic().channel->position(), 0);
  EXPECT_DOUBLE_EQ(sm->curMusic().channel->soundTransform().volume, 1);
}

TEST_F(SoundManagerTest, AResumedMusicPlaysOnceFromWhereItWasThenLoopsFromTheBeginning) {
  sm->playMusic(bgm);
  advance(4000);
  sm->PauseMusic();
  EXPECT_TRUE(sm->isMusicPause());
  EXPECT_DOUBLE_EQ(sm->curMusic().lastPos, 4000);
  // Time spent paused must not count: the music resumes at 4000, not at 7000.
  advance(3000);
  sm->ResumeMusic(true);
  auto resumed = sm->curMusic().channel;
  EXPECT_DOUBLE_EQ(resumed->position(), 4000);
  EXPECT_EQ(resumed->loops(), 1);
  // 4000 + 6000 reaches the end of the sound. The resumed channel plays a single time because a
  // loop on it would start from 4000 again; when it completes, a new endless channel starts from
  // 0.
  advance(6000);  // the rest of the ten seconds
  EXPECT_FALSE(resumed->playing());
  auto looping = sm->curMusic().channel;
  ASSERT_NE(looping, resumed);
  EXPECT_TRUE(looping->playing());
  EXPECT_EQ(looping->loops(), CSoundManager::kForever);
  EXPECT_DOUBLE_EQ(looping->position(), 0);
}

TEST_F(SoundManagerTest, AResumedMusicEndingDuringItsFadeOutStartsNothing) {
  // Resumed 1 s before its end, then switched (or stopped): the old channel ends while it fades.
  for (bool stop : {false, true}) {
    sm->playMusic(bgm);
    advance(9000);
    sm->PauseMusic(false);
    sm->ResumeMusic(true);
    auto resumed = sm->curMusic().channel;
    if (stop)
      sm->stopMusic(true);
    else
      sm->playMusic(other);
    auto after = sm->curMusic().channel;
    // The resumed channel has 1000 ms left, so it reaches its end inside the 2000 ms fade. Its
    // completion would normally start the looping channel, which must not happen once the music
    // has been switched or stopped.
    advance(1500);
    EXPECT_FALSE(resumed->playing());
    EXPECT_EQ(sm->curMusic().channel, after) << stop;
    EXPECT_EQ(rt::playingChannelCount(), stop ? 0u : 1u) << stop;
    sm->stopMusic(false);
    // Lets the remaining fades run out so that the second round does not count channels from the
    // first.
    advance(3000);
  }
}

TEST_F(SoundManagerTest, EffectsWhileMutedOrPausedAnswerNullAndChangeNoRecord) {
  sm->isSoundMute(true);
  EXPECT_FALSE(sm->playSound(click));
  // A refused effect must not be entered as the current sound, so the record is still empty here.
  EXPECT_FALSE(sm->curSound().sound);
  sm->isSoundMute(false);
  auto a = sm->playSoundByName("s_click");
  auto b = sm->playSound(click, 1, 0.4);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->playing());  // a new effect does not stop the previous one
  EXPECT_EQ(sm->curSound().channel, b);
  EXPECT_DOUBLE_EQ(sm->curSound().vol, 0.4);
  EXPECT_DOUBLE_EQ(b->soundTransform().volume, 1);
  EXPECT_FALSE(sm->playSoundByName("no_such_sound"));
}

// The day is split at 18:00: 17:59 selects bg_test_0 and 18:00 selects bg_test_1.
TEST_F(SoundManagerTest, BackgroundMusicFollowsTheHalfOfTheDay) {
  rt::setWallClock([] { return rt::localTimeMs(2026, 0, 5, 17, 59); });
  sm->LoadAndPlayBackgroundMusic();
  // The fake load finishes in a zero-delay timer, so the clock has to move before there is a sound
  // to play.
  advance(1);
  ASSERT_TRUE(sm->curMusic().sound);
  EXPECT_EQ(sm->curMusic().sound, CEngine::assetManager()->getSound("bg_test_0"));
  EXPECT_EQ(sm->currentBgmName(), "bg_test_0");
  // The journal stays at the two entries of the first load, one enqueue and one load.
  sm->LoadAndPlayBackgroundMusic();  // same half: kept, nothing loaded
  EXPECT_EQ(groups.journal.size(), 2u);

  rt::setWallClock([] { return rt::localTimeMs(2026, 0, 5, 18, 0); });
  sm->LoadAndPlayBackgroundMusic(true);
  advance(1);
  // The old group is disposed of before the new file is queued; both halves of the day use the
  // same group name.
  EXPECT_EQ(groups.journal, (std::vector<std::string>{"enqueue backgroundmusic bg_test_0.mp3", "load backgroundmusic",
                                                      "dispose backgroundmusic", "enqueue backgroundmusic bg_test_1.mp3",
                                                      "load backgroundmusic"}));
  EXPECT_EQ(sm->curMusic().sound, CEngine::assetManager()->getSound("bg_test_1"));
  EXPECT_TRUE(sm->curMusic().playing);
}

TEST_F(SoundManagerTest, ALoaderStoppedBeforeLoadingNeverPlaysAndReleasesItsGroup) {
  auto loader = sm->LoadAndPlaySoundByName("sound/", "sfx_op");
  EXPECT_EQ(loader->groupName, "sfx_op_0");
  // The load is already under way and cannot be called back, so stop() has to be remembered until
  // it completes. The group is then released without playing.
  loader->stop();
  advance(1);
  EXPECT_FALSE(loader->hasLoaded);
  EXPECT_EQ(rt::playingChannelCount(), 0u);
  EXPECT_EQ(groups.journal, (std::vector<std::string>{"enqueue sfx_op_0 sound/sfx_op.mp3", "load sfx_op_0",
                                                      "dispose sfx_op_0"}));
}

TEST_F(SoundManagerTest, ALoaderPlaysThenReleasesItsGroupAtTheEnd) {
  std::weak_ptr<VUXSoundLoader> weak;
  {
    auto loader = sm->LoadAndPlaySoundByName("", "sfx_op");
    // Leaving the scope drops the test's own reference, so the later lock() succeeds only if
    // something else keeps the loader alive.
    weak = loader;
  }
  advance(1);
  auto loader = weak.lock();
  ASSERT_TRUE(loader);  // held by its playing channel
  EXPECT_TRUE(loader->hasLoaded);
  EXPECT_FALSE(loader->hasDisposed);
  advance(10000);
  EXPECT_TRUE(loader->hasDisposed);
  EXPECT_EQ(groups.journal.back(), "dispose sfx_op_0");
  sm->isSoundMute(true);
  // While muted, the caller still gets a loader object, not null, recognisable by its empty group
  // name.
  EXPECT_TRUE(sm->LoadAndPlaySoundByName("", "sfx_op")->groupName.empty());
}

// Stands in for the system settings, with music off and sound on, so the two mute flags must come
// out different. The flags are the reverse of the settings: music false means muted.
class Settings : public CDataModuleBase {
  KESTROVE_CLASS(Settings, CDataModuleBase, "test")
 public:
  Settings() : CDataModuleBase("CSystemSetting") {}
  rt::Value getData(const rt::Value&) override { return rt::Value::object({{"music", false}, {"sound", true}}); }
};

TEST_F(SoundManagerTest, TheSoundModuleAppliesTheSettingsOnceAndStopsTheMusicWhenLeft) {
  CEngine::sharedEngine()->dataManager()->register_<Settings>();
  auto module = std::make_shared<CModuleSound>();
  module->enter();
  // Entering again must not repeat the work, which the single log entry counted below confirms.
  module->enter();
  EXPECT_TRUE(sm->isMusicMute());
  EXPECT_FALSE(sm->isSoundMute());
  size_t entries = 0;
  for (const auto& l : lines) entries += l.find("进入模块 CModuleSound") != std::string::npos;
  EXPECT_EQ(entries, 1u);

  gpu::Event changed(CDataEventConsts::KDataSystemSetting, false, rt::Value::object({{"music", true}, {"sound", false}}));
  // The event that follows turns the music on, and the sound recorded here is what starts playing.
  sm->playMusic(bgm);  // muted: recorded only
  CEventBus::sharedBus()->dispatchEvent(changed);
  EXPECT_FALSE(sm->isMusicMute());
  EXPECT_TRUE(sm->isSoundMute());
  ASSERT_TRUE(sm->curMusic().playing);

  module->exit();
  EXPECT_FALSE(sm->curMusic().sound);
  EXPECT_EQ(groups.journal.back(), "dispose backgroundmusic");
  // This event would mute the music if the module still listened, so the flag staying false shows
  // that exit() removed the listener.
  gpu::Event again(CDataEventConsts::KDataSystemSetting, false, rt::Value::object({{"music", false}, {"sound", true}}));
  CEventBus::sharedBus()->dispatchEvent(again);
  EXPECT_FALSE(sm->isMusicMute());  // no longer listening
}

}  // namespace
