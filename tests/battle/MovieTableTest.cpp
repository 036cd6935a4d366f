// The battle movie's soldier table (look-up, typed looks) and its asset loader (the group's loads,
// the ready module's list).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "assets/AssetGroupManager.h"
#include "flow/CModuleBattleReady.h"
#include "gpu/Image.h"
#include "gpu/MovieClip.h"
#include "gpu/TextureAtlas.h"
#include "model/BattleMovieAssets.h"
#include "movie/BattleHero.h"
#include "movie/BattleSoldier.h"
#include "movie/BattleTower.h"
#include "movie/SoldierLook.h"
#include "ui/VUXAnimationSequence.h"
#include "ui/VUXNode.h"

namespace {

// Checks how soldier rows become looks, how the loader brings their atlases in and releases them,
// and which atlas names a duel asks for. Tests put their own rows under "soldieranim" with
// setTable before the first look-up, or rely on the sample table and sample atlases. A look-up by
// id feeds SoldierLook, whose names select the clips found in the loaded atlases. Loading runs
// over frames, so those tests hand callback flags to until and check them afterwards. The loader,
// the groups and the battle parameters are shared objects, so state set in them has to be reset.
class MovieTableTest : public FlowTest {
 protected:
  void TearDown() override {
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  void setTable(const char* json) { CEngine::assetManager()->addObject("soldieranim", rt::JSON::parse(json)); }
  // Frames until every flag is set (or a bound is reached).
  void until(const std::vector<const bool*>& flags) {
    // Reads through the pointers again before every frame, so flags set by callbacks during a
    // frame end the wait.
    auto all = [&] {
      for (auto* f : flags)
        if (!*f) return false;
      return true;
    };
    // Reaching 200 frames ends the wait without a failure, so callers check their flags
    // themselves.
    for (int i = 0; i < 200 && !all(); ++i) frame();
  }
};

TEST_F(MovieTableTest, KnownIdsAnswerOneRowObjectAndUnknownOnesAFreshCopyOfTheFirst) {
  // Ids are compared as text: the number 7 and the text "7" are one key, so the third row replaces
  // the first under it.
  setTable(R"([{"soldierid": 7, "animset": "a"}, {"soldierid": "8", "animset": "b"},
               {"soldierid": "7", "animset": "c"}])");
  rt::Value seven = CSoldierAnimManager::getSoldierAnimByID("7");
  EXPECT_EQ(seven["animset"].toString(), "c") << "the later row wins";
  EXPECT_TRUE(seven.sameReference(CSoldierAnimManager::getSoldierAnimByID("7")));
  EXPECT_EQ(CSoldierAnimManager::getSoldierAnimByID("8")["animset"].toString(), "b");
  // The fallback is the table's first row as written, not the row stored under its id: it shows
  // "a", although looking up "7" gives "c".
  for (const char* id : {"", "99"}) {
    rt::Value first = CSoldierAnimManager::getSoldierAnimByID(id);
    EXPECT_EQ(rt::JSON::stringify(first), R"({"soldierid":7,"animset":"a"})") << id;
    EXPECT_FALSE(first.sameReference(CSoldierAnimManager::getSoldierAnimByID(id))) << "a fresh copy";
  }
  // The dictionary is built once: a table replaced later is not read again for known ids.
  setTable(R"([{"soldierid": 7, "animset": "z"}])");
  // Identity is compared, not content, so a rebuilt dictionary would fail here even with equal
  // rows. A test must therefore install its rows before its first look-up.
  EXPECT_TRUE(seven.sameReference(CSoldierAnimManager::getSoldierAnimByID("7")));
}

TEST_F(MovieTableTest, ALookTakesTypedFieldsAndKeepsOtherKeysAsPlainValues) {
  setTable(R"([{"soldierid": 1, "animset": "first", "heroanimset": "hfirst", "dead": "d1"},
    {"soldierid": 2, "animset": "qibing", "framecount": "15", "stand": "_stand", "run": "_run",
     "comein": "_comein", "arc": "_arc", "soldiertype": 4, "step": 3, "shiny": "true", "dull": "false",
     "x": 500, "visible": "false", "_bloodValue": 9},
    {"soldierid": 3, "animset": "../evil", "heroanimset": "h 1", "liftSword": "_jujian2", "dead": "x/y"}])");
  SoldierLook two = SoldierLook::byId("2");
  EXPECT_EQ(two.animset, "qibing");
  // The row holds the text "15", and the typed field turns it into a number.
  EXPECT_EQ(two.framecount, 15);
  EXPECT_EQ(two.stand + two.run + two.comein + two.arc, "_stand_run_comein_arc");
  EXPECT_EQ(two.dead, "");
  // An absent key leaves two traces, an empty name and a cleared flag, so code can tell "no dead
  // given" without comparing texts.
  EXPECT_FALSE(two.hasDead);
  EXPECT_TRUE(two.isFlyer());
  EXPECT_EQ(two.step, 3);
  // The type is checked beside the truth value, since truthy() alone would not prove that the text
  // became a boolean.
  EXPECT_EQ(two.extras.at("shiny").type(), rt::Type::Boolean);
  EXPECT_TRUE(two.extras.at("shiny").truthy());
  EXPECT_EQ(two.extras.at("dull").type(), rt::Type::Boolean);
  EXPECT_FALSE(two.extras.at("dull").truthy());
  // Display and state names of the row stay plain values of the look.
  EXPECT_EQ(two.extras.at("x").toNumber(), 500);
  EXPECT_EQ(two.extras.at("visible").type(), rt::Type::Boolean);
  EXPECT_EQ(two.extras.at("_bloodValue").toNumber(), 9);
  // A key taken into a typed field is not repeated among the extras.
  EXPECT_EQ(two.extras.count("animset"), 0u);
  // Names that cannot make an atlas name take the first row's look.
  SoldierLook three = SoldierLook::byId("3");
  EXPECT_EQ(three.animset, "first");
  EXPECT_EQ(three.heroanimset, "hfirst");
  EXPECT_EQ(three.dead, "d1");
  // The replacement goes field by field. "../evil", "h 1" and "x/y" gave way to the first row's
  // values, while "_jujian2" is usable and stays row 3's own.
  EXPECT_EQ(three.liftSword, "_jujian2");
  EXPECT_TRUE(three.hasLiftSword);
}

TEST_F(MovieTableTest, TheSampleTableHasTheDemonstrationLooks) {
  // No setTable here: the ids are looked up in the sample table that comes with the fixture.
  SoldierLook ground = SoldierLook::byId("2"), flyer = SoldierLook::byId("13"), hero = SoldierLook::byId("1013");
  EXPECT_FALSE(ground.arc.empty());
  EXPECT_FALSE(ground.isFlyer());
  EXPECT_TRUE(flyer.isFlyer());
  EXPECT_EQ(flyer.step, 3);
  EXPECT_TRUE(hero.hasLiftSword);
  EXPECT_FALSE(SoldierLook::byId("1").hasDead);
}

TEST_F(MovieTableTest, LoadingCallsBackAtTheEndOnceLoadedAtOnceAndAgainAfterDisposal) {
  auto* movie = BattleMovieLoadController::o();
  auto* groups = AssetGroupManager::o();
  // The loader is one shared object, so a flag left by an earlier test would make loadAssets
  // answer at once.
  movie->hasLoaded(false);
  // The number and the absent background must not keep the load from reaching its end, or the
  // callbacks below would not come.
  movie->assets(rt::JSON::parse(R"(["B_others.xml", 5, "B_bg_missing.atf"])"));
  bool first = false, second = false;
  movie->loadAssets([&] { first = true; });
  EXPECT_FALSE(first);
  movie->loadAssets([&] { second = true; });  // during the load: queued again, called back too
  until({&first, &second});
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(movie->hasLoaded());
  ASSERT_TRUE(groups->loadedAsset("B_others.xml"));
  // Two loads were queued under the same group, yet the atlas names that group once.
  EXPECT_EQ(groups->loadedAsset("B_others.xml")->relationGroupName,
            std::vector<std::string>{BattleMovieLoadController::GROUP});
  bool third = false;
  // No frame runs between the call and the check, so the callback has to come from inside
  // loadAssets.
  movie->loadAssets([&] { third = true; });
  EXPECT_TRUE(third) << "loaded: at once";

  movie->disposeAssets();
  EXPECT_FALSE(movie->hasLoaded());
  EXPECT_FALSE(groups->loadedAsset("B_others.xml"));
  // All 3 entries remain, the number included, which lets the next loadAssets work without setting
  // the list again.
  EXPECT_EQ(movie->assets().size(), 3u) << "the list stays";
  bool fourth = false;
  movie->loadAssets([&] { fourth = true; });
  EXPECT_FALSE(fourth);
  until({&fourth});
  EXPECT_TRUE(fourth);
  EXPECT_TRUE(groups->loadedAsset("B_others.xml"));

  // A load the disposal overtakes never reports the released atlases loaded.
  movie->disposeAssets();
  bool stale = false;
  movie->loadAssets([&] { stale = true; });
  movie->disposeAssets();
  // Frames are run so that the overtaken load has time to finish; checking at once would prove
  // nothing.
  frames(20);
  EXPECT_FALSE(stale);
  EXPECT_FALSE(movie->hasLoaded());
  movie->assets(rt::Value::array());
  bool empty = false;
  movie->loadAssets([&] { empty = true; });
  EXPECT_TRUE(empty && movie->hasLoaded()) << "nothing to load";
}

TEST_F(MovieTableTest, TheReadyListNamesEachSidesLooksThenTheBackground) {
  setTable(R"([{"soldierid": 1, "animset": "bubing", "heroanimset": "hero1"},
    {"soldierid": 2, "animset": "qibing", "heroanimset": "hero2"},
    {"soldierid": 3, "animset": "no good", "heroanimset": "hero3"}])");
  CEngine::enterDataModule(CDataModuleDuel::NAME);
  rt::Value duel = rt::JSON::parse(R"({"duelid": "d1", "myPlayerName": "player1", "currentRound": 0,
    "player1": {"name": "player1", "cardList": [{"cardid": 1011, "soldierid": 2, "heroid": 1},
                                                {"cardid": 10011, "soldierid": "3", "heroid": 2}]},
    "player2": {"name": "player2", "cardList": [{"cardid": 10041, "soldierid": 2, "heroid": 9},
                                                {"cardid": 10051}]}})");
  CEngine::setData(CDataModuleDuel::NAME, duel);
  BattleParams::params(rt::Value::object({{"animBgName", "B_bg_1"}}));
  // Cards are walked in order, soldier before hero, with suffix 1 for player1 and 2 for player2.
  // Soldier "3" has the unusable name "no good" and becomes bubing from the first row; hero 9 is
  // unknown and becomes hero1. The last card has neither id, so both its names come from the first
  // row. B_h_hero1_2 therefore appears twice: duplicates are kept. The background comes last, with
  // .atf added to its name.
  EXPECT_EQ(rt::JSON::stringify(CModuleBattleReady::movieAssets()),
            R"(["B_s_qibing_1.xml","B_h_hero1_1.xml","B_s_bubing_1.xml","B_h_hero2_1.xml",)"
            R"("B_s_qibing_2.xml","B_h_hero1_2.xml","B_s_bubing_2.xml","B_h_hero1_2.xml","B_bg_1.atf"])");
  CEngine::exitDataModule(CDataModuleDuel::NAME);
}

TEST_F(MovieTableTest, TheSampleAtlasesGiveTheDemonstrationItsLooks) {
  auto* movie = BattleMovieLoadController::o();
  movie->hasLoaded(false);
  movie->assets(rt::JSON::parse(R"(["B_s_qibing_1.xml", "B_s_feibing_2.xml", "B_h_hero4_1.xml",
                                    "B_h_hero4_2.xml", "B_s_dead.xml", "B_minusAtlas.xml", "B_others.xml"])"));
  bool loaded = false;
  movie->loadAssets([&] { loaded = true; });
  until({&loaded});
  ASSERT_TRUE(loaded);
  auto minus = CEngine::assetManager()->getTextureAtlas("B_minusAtlas");
  ASSERT_TRUE(minus);
  EXPECT_EQ(minus->getNames("B_minus_").size(), 12u);
  ASSERT_TRUE(minus->getPivot("B_minus_07"));
  EXPECT_EQ(*minus->getPivot("B_minus_07"), (fl::Point{16, 16})) << "pivots packed into the regions";
  // The first argument picks the atlas side: 1 gives qibing_1 and 0 gives feibing_2. Towers count
  // differently, as the hero of tower 0 uses hero4_1.
  auto ground = std::make_shared<BattleSoldier>(1, 2, "");
  ground->look(SoldierLook::byId("2"));
  auto flyer = std::make_shared<BattleSoldier>(0, 2, "");
  flyer->look(SoldierLook::byId("13"));
  auto hero = std::make_shared<BattleHero>(0, 0, "1013");
  for (const auto& s : {ground, flyer}) VUXRootNode::o()->addChild(s);
  VUXRootNode::o()->addChild(hero);
  for (const auto& s : {ground, flyer}) {
    ASSERT_TRUE(s->animSeq());
    for (const char* ending : {"_stand", "_run", "_comein"})
      EXPECT_TRUE(s->animSeq()->getAnimationMovieClip(s->animSetName() + ending)) << s->animSetName() << ending;
    // With the pivot at the sequence's full height, a soldier's y is the line its lower edge
    // stands on, whatever the size of its frames.
    EXPECT_DOUBLE_EQ(s->pivotY(), s->animSeq()->height());
  }
  EXPECT_TRUE(ground->animSeq()->getAnimationMovieClip("qibing_1_arc"));
  // The death clip is stored under the bare set name, without an ending like the other clips.
  EXPECT_TRUE(ground->animSeq()->getAnimationMovieClip("qibing_1")) << "its death from B_s_dead";
  EXPECT_TRUE(flyer->animSeq()->getAnimationMovieClip("feibing_2"));
  ASSERT_TRUE(hero->heroAnim());
  EXPECT_EQ(hero->heroAnim()->currentAnimation(), "hero4_1_stand");
  EXPECT_TRUE(hero->heroAnim()->getAnimationMovieClip("hero4_1_lift"));
  EXPECT_TRUE(hero->heroAnim()->getAnimationMovieClip("hero4_1_dead"));
  // The castle's pictures, its breaking clip and flag, and every finisher's and blast's frames.
  auto tower = std::make_shared<BattleTower>(1, 0, "1013");
  VUXRootNode::o()->addChild(tower);
  EXPECT_TRUE(tower->towerImg()->texture());
  EXPECT_TRUE(tower->towerCover()->texture());
  EXPECT_EQ(tower->towerMc()->numFrames(), 8);
  EXPECT_DOUBLE_EQ(tower->towerFlag()->pivotX(), 2 + 120);
  auto others = CEngine::assetManager()->getTextureAtlas("B_others");
  ASSERT_TRUE(others);
  for (const char* animation : {"fashi2_dimianbaoz", "fashi1_baoz", "huoqiu", "shandonghuoqiu", "xiaohuoqiu",
                                "zhanshi1", "zhanshi2"})
    EXPECT_GE(others->getNames(animation).size(), 4u) << animation;
  // Names are matched by their beginning, so a longer name starting with "huoqiu" would add
  // foreign frames to this clip. "shandonghuoqiu" and "xiaohuoqiu" only end with it and do not
  // count.
  EXPECT_EQ(others->getNames("huoqiu").size(), 4u) << "no other name joins the fireball";
  tower->removeFromParent(true);
  // The environment variable has to be set when this runs, because a path cannot be built from a
  // null pointer.
  for (const char* sound : {"sb_bomb", "sb_tower", "sb_wave", "sb_hit", "sb_arc", "sb_wind"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::getenv("KESTROVE_BUNDLE_DIR")) / "asset" / "media" /
                                        (std::string(sound) + ".mp3")))
        << sound;
  // The display objects go before the atlases are disposed, so nothing on the stage still draws
  // from a released texture.
  for (const auto& s : {ground, flyer}) s->removeFromParent(true);
  hero->removeFromParent(true);
  movie->disposeAssets();
}

}  // namespace
