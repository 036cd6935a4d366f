// The battle settings panel: the first drawing from the settings, taps that store the whole record,
// closing behind the battle movie's load and a subclass with its own _initView.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "data/CSystemSetting.h"
#include "fl/MovieClip.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CModuleManager.h"
#include "model/BattleMovieAssets.h"
#include "views/BattleSettingView.h"

namespace {

// A panel whose _initView adds its own part after the base's, as the system settings view does.
class OwnArtSettingView : public BattleSettingView {
 public:
  bool ownPart = false;

 protected:
  void _initView(const std::shared_ptr<fl::SymbolClass>& cls) override {
    // The base runs first, so the subclass's part comes on top of a view that is already built.
    BattleSettingView::_initView(cls);
    ownPart = true;
  }
};

class SettingsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion inside the base set-up returns only from that function, so this one has to
    // stop by itself.
    if (HasFatalFailure()) return;
    CEngine::enterModule("CModuleSound");
    // The listener is kept in a member because removal in TearDown needs the same one. It captures
    // this, so it must be off the bus before the fixture goes.
    stored.emplace_back([this](gpu::Event& e) { announced.push_back(rt::JSON::stringify(e.data())); });
    CEventBus::sharedBus()->addEventListener(CSystemSetting::KEY, stored.back());
  }
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener(CSystemSetting::KEY, stored.back());
    FlowTest::TearDown();
  }
  // The settings module built again from the store and "xdataDic" (battle_anim_open as given).
  void freshSettings(int animOpen) {
    loadContentTable("xdataDic");
    rt::Value dic = CEngine::assetManager()->getObject("xdataDic");
    // Has to be written before init below, which builds the settings from this table.
    dic.set("battle_anim_open", animOpen);
    auto settings = CEngine::sharedEngine()->dataManager()->getDataModule("CSystemSetting");
    settings->destroy();
    settings->init();
  }
  template <class View = BattleSettingView>
  std::shared_ptr<View> openPanel() {
    auto panel = std::make_shared<View>();
    VFlashRootNode::o()->aboveLayer()->addChild(panel);
    // Waits at most 200 frames for the panel's clip. The buttons are children of that clip, so
    // tests assert on it before calling button.
    for (int i = 0; i < 200 && !panel->movieClip(); ++i) frame();
    return panel;
  }
  static std::shared_ptr<fl::DisplayObject> button(const std::shared_ptr<BattleSettingView>& p, const std::string& name) {
    return p->movieClip()->getChildByName(name);
  }
  static void click(const std::shared_ptr<fl::DisplayObject>& target) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    target->dispatchEvent(e);
  }
  // The buttons of a switch that show, of "On", "On2", "Off", "Off2".
  static std::string showing(const std::shared_ptr<BattleSettingView>& p, const std::string& kind) {
    // Names come out in the fixed order of the suffixes, joined by one space: with music off the
    // result is "musicOnBtn2 musicOffBtn2".
    std::string out;
    for (const char* suffix : {"OnBtn", "OnBtn2", "OffBtn", "OffBtn2"})
      if (button(p, kind + suffix)->visible()) out += std::string(out.empty() ? "" : " ") + kind + suffix;
    return out;
  }

  std::vector<gpu::EventListener> stored;
  std::vector<std::string> announced;
};

}  // namespace

TEST_F(SettingsTest, NothingStoredDrawsSoundAndMusicOnAndTheAnimationByTheTuningTable) {
  // Both passes share one store, so the second is only valid if the first wrote nothing; the
  // checks at the end of the loop body hold that.
  for (int anim : {1, 0}) {
    SCOPED_TRACE(anim);
    freshSettings(anim);
    auto panel = openPanel();
    ASSERT_TRUE(panel->movieClip());
    EXPECT_TRUE(panel->isSoundOpen());
    EXPECT_TRUE(panel->isMusicOpen());
    EXPECT_EQ(panel->isAnimationOpen(), anim == 1);
    EXPECT_EQ(showing(panel, "sfx"), "sfxOnBtn sfxOffBtn");
    EXPECT_EQ(showing(panel, "music"), "musicOnBtn musicOffBtn");
    // A switch that is on shows the plain pair, one that is off shows the pair ending in 2.
    EXPECT_EQ(showing(panel, "animate"), anim ? "animateOnBtn animateOffBtn" : "animateOnBtn2 animateOffBtn2");
    // Only the buttons that change the state listen.
    for (const char* name : {"musicOnBtn", "musicOffBtn2", "sfxOnBtn", "sfxOffBtn2", "animateOnBtn", "animateOffBtn2"})
      EXPECT_FALSE(button(panel, name)->hasEventListener("click")) << name;
    // Marks the movie as loaded, so that closing does not wait in the pass where the animation is
    // on.
    BattleMovieLoadController::o()->hasLoaded(true);
    click(button(panel, "closeBtn"));
    EXPECT_EQ(panel->parent(), nullptr);
    EXPECT_TRUE(announced.empty()) << "opening and closing stores nothing";
    EXPECT_TRUE(CToolDataStore::o()->loadData(CSystemSetting::KEY).isNullish());
  }
}

TEST_F(SettingsTest, ATapStoresTheWholeRecordAtOnceAndTheSoundManagerFollows) {
  freshSettings(1);
  auto panel = openPanel();
  ASSERT_TRUE(panel->movieClip());
  // Held from before the first tap, to compare by reference after the last one.
  rt::Value copy = panel->systemSettingData();
  click(button(panel, "musicOffBtn"));
  ASSERT_EQ(announced.size(), 1u);
  rt::Value saved = CToolDataStore::o()->loadData(CSystemSetting::KEY);
  // The comparison is on the whole text, so it also covers the key order and the fields that the
  // tap did not touch.
  EXPECT_EQ(rt::JSON::stringify(saved),
            R"({"sound":true,"music":false,"animation":true,"battleSpeed":1,"isFirstHelp":true})");
  EXPECT_TRUE(CSoundManager::getInstance()->isMusicMute());
  EXPECT_FALSE(CSoundManager::getInstance()->isSoundMute());
  EXPECT_EQ(showing(panel, "music"), "musicOnBtn2 musicOffBtn2");
  EXPECT_FALSE(panel->isMusicOpen());
  // Two different switches in a row: the second store must keep the sound turned off by the first,
  // so the record ends with sound false and music true.
  click(button(panel, "sfxOffBtn"));
  click(button(panel, "musicOnBtn2"));
  EXPECT_TRUE(panel->systemSettingData().sameReference(copy)) << "one copy, handed back whole";
  EXPECT_EQ(rt::JSON::stringify(CToolDataStore::o()->loadData(CSystemSetting::KEY)),
            R"({"sound":false,"music":true,"animation":true,"battleSpeed":1,"isFirstHelp":true})");
  EXPECT_FALSE(CSoundManager::getInstance()->isMusicMute());
  EXPECT_TRUE(CSoundManager::getInstance()->isSoundMute());
  // Three taps, three announcements: each store is announced exactly once.
  EXPECT_EQ(announced.size(), 3u);
}

TEST_F(SettingsTest, ClosingWithTheAnimationOnWaitsForTheMovieAssetsEvenWhenAFileFails) {
  freshSettings(1);
  auto* movie = BattleMovieLoadController::o();
  movie->hasLoaded(false);
  // The list names one file that cannot be loaded, so the close has to get through a failed load.
  movie->assets(rt::JSON::parse(R"(["B_bg_missing.atf"])"));
  auto panel = openPanel();
  ASSERT_TRUE(panel->movieClip());
  click(button(panel, "closeBtn"));
  // The loading module is up and the panel keeps its parent until the load has ended.
  EXPECT_TRUE(entered("CModuleNetworkLoading"));
  EXPECT_NE(panel->parent(), nullptr);
  click(button(panel, "closeBtn"));  // a tap meanwhile changes nothing
  // Stops as soon as the panel leaves its parent, or after 100 frames, in which case the next
  // check fails.
  for (int i = 0; i < 100 && panel->parent(); ++i) frame();
  EXPECT_EQ(panel->parent(), nullptr);
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  // A failed file still counts as finished loading, which is what lets the next panel close
  // without waiting.
  EXPECT_TRUE(movie->hasLoaded());
  // Loaded now: the next panel closes at once.
  auto again = openPanel();
  click(button(again, "closeBtn"));
  EXPECT_EQ(again->parent(), nullptr);
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
}

TEST_F(SettingsTest, ASubclassWithItsOwnInitViewKeepsTheHandlers) {
  // Starting with the animation off makes animateOnBtn2 the button that listens.
  freshSettings(0);
  auto panel = openPanel<OwnArtSettingView>();
  ASSERT_TRUE(panel->movieClip());
  EXPECT_TRUE(panel->ownPart);
  // Changes the state only if the base attached its click handlers although _initView was
  // overridden.
  click(button(panel, "animateOnBtn2"));
  EXPECT_TRUE(panel->isAnimationOpen());
  EXPECT_EQ(showing(panel, "animate"), "animateOnBtn animateOffBtn");
  // A single announcement also shows that the handler was not attached twice.
  EXPECT_EQ(announced.size(), 1u);
}

