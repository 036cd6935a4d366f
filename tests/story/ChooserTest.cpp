// The difficulty chooser and the stage challenge: entries by passed difficulty and player level, chests,
// title, hint, badges, energy bar, drama button, guide pointer; one request per press, the replies, the
// retry and the fight-again flag around it.
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "data/ButtonService.h"
#include "data/CDataDigInfo.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"
#include "rt/Json.h"
#include "guide/DramasHelper.h"
#include "guide/GuideManager.h"
#include "support/GuideProbe.h"
#include "services/StoryNeighbours.h"
#include "guide/TipEffectManager.h"
#include "story/ChooseHardView.h"
#include "story/CModuleHardChoose.h"
#include "story/DifficultyLevelItem.h"
#include "story/StoryData.h"
#include "story/StoryModules.h"
#include "ui/ShopServices.h"

namespace {

class ChooserTest : public StoryTest {
 protected:
  // The base fixture comes first because the bundle, the content tables and the module manager
  // used here belong to it. The battle module is unregistered before the recorder takes its name.
  // The default user is level 10 with 30 energy, which is above the level lock that the entry
  // table checks at 6 and 7.
  void SetUp() override {
    StoryTest::SetUp();
    bundle->copySample("difficultChoosed.swf");
    loadContentTable("drama");
    loadContentTable("dramaMap");
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleBattle"));
    battle = std::make_shared<BattleRecorder>();
    manager->register_(rt::Value(battle));
    shop = recordModule("CModuleShop");
    cards = recordModule("CModuleCardGroup");
    // Installing null starts a fresh recorder, so energyCalls() counts from here; the refusal test
    // installs again for each case to empty the list.
    CEnergyManager::install(nullptr);
    ShopMainMenuTip::data(rt::Value::object());
    TipEffectManager::removeAllTipEffects();
    ButtonService::inst()->init();
    user(10, 30);
    onLoadFail = gpu::EventListener([this](gpu::Event&) { ++loadFails; });
    CEventBus::sharedBus()->addEventListener("KEvent_Battle_Loading_Fail", onLoadFail);
    // The flag is static and outlives a test, so one left set by an earlier test would otherwise
    // carry over into this one.
    BattleAccountFlags::isChallengeAgine(false);
  }
  // The listener captures this, so it has to leave the shared bus before the fixture is destroyed.
  // The chooser is exited while the base fixture is still up.
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener("KEvent_Battle_Loading_Fail", onLoadFail);
    CEngine::exitModule(CModuleHardChoose::NAME);
    TipEffectManager::removeAllTipEffects();
    StoryTest::TearDown();
  }
  static void user(int level, int energy) {
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", level}, {"energy", energy}}));
  }
  static std::shared_ptr<CModuleHardChoose> chooser() { return module<CModuleHardChoose>(CModuleHardChoose::NAME); }
  static std::shared_ptr<ChooseHardView> view() { return chooser()->mainView(); }
  // Enters the chooser with the three values the map passes, then lets 20 ms run so that the art
  // loads and the view is built. The ASSERT ends only this helper, not the calling test, so a
  // caller that goes on after a failed opening works with a null view.
  void open(int chapter, int stage, int passed) {
    CEngine::enterModule(CModuleHardChoose::NAME,
                         rt::Value::object({{"currentStage", chapter}, {"pickedStageLevel", stage},
                                            {"currentDifficult", passed}}));
    advance(20);
    ASSERT_TRUE(view());
  }
  // Maps 1 to easy and 2 to normal; any other number gives hard, so callers keep to 1 to 3.
  static std::shared_ptr<DifficultyLevelItem> entry(int difficulty) {
    return difficulty == 1 ? view()->easyBtn() : difficulty == 2 ? view()->normalBtn() : view()->hardBtn();
  }
  // An entry counts as enabled only if it takes the mouse, lets its children take it and carries
  // no filter. One of the three failing is enough for false, so an EXPECT_FALSE on this does not
  // tell which one it was.
  static bool enabled(int difficulty) {
    auto main = entry(difficulty)->main();
    return main->mouseEnabled() && main->mouseChildren() && main->filters().empty();
  }
  // Chest frame of a story row, whose id joins the three numbers with underscores: chapter 2,
  // stage 4, difficulty 1 reads row 2_4_1.
  static int boxOf(int chapter, int stage, int difficulty) {
    std::string id = std::to_string(chapter) + "_" + std::to_string(stage) + "_" + std::to_string(difficulty);
    return static_cast<int>(story::storyData()->getConfig(id).get("box").toNumber());
  }
  // Picks the challenge requests out of everything sent, oldest first, so back() is the latest.
  // They are compared as JSON text, which makes the order of the keys part of the check.
  std::vector<std::string> challenges() const {
    std::vector<std::string> out;
    for (const auto& s : session->sent)
      if (s.route == DifficultyLevelItem::CHALLENGE_ROUTE) out.push_back(rt::JSON::stringify(s.msg));
    return out;
  }
  std::vector<std::string> energyCalls() const { return CEnergyManager::recorder()->calls; }

  // Records the battle's entries and whether the chooser was still open at each.
  class BattleRecorder : public StoryRecordingModule {
   public:
    BattleRecorder() : StoryRecordingModule("CModuleBattle") {}
    std::vector<bool> chooserOpen;

   protected:
    // The chooser's state is read at the moment of entry, before the base class records the
    // parameters. A check made after the reply could not tell whether the chooser was left before
    // or after the battle was entered.
    void onEnter(const rt::Value& params) override {
      chooserOpen.push_back(chooser()->isEnter());
      StoryRecordingModule::onEnter(params);
    }
  };

  std::shared_ptr<BattleRecorder> battle;
  std::shared_ptr<StoryRecordingModule> shop, cards;
  // Kept as a member because TearDown must hand the bus the same listener that SetUp added.
  gpu::EventListener onLoadFail;
  int loadFails = 0;
};

// One row of the entry table: the opening values, the player's level, and what is expected.
// enabled is indexed by difficulty minus one; locks holds for the normal and hard marks together.
struct EntryCase {
  const char* name;
  int chapter, stage, passed, level;
  bool enabled[3];
  bool locks;
};

class ChooserEntryTest : public ChooserTest, public ::testing::WithParamInterface<EntryCase> {};

// The rule behind the table: easy is open throughout, while normal and hard need level 7 and the
// difficulty below them passed. With 1 passed at level 10, normal opens and hard does not; with 2
// passed at level 6, both stay shut and show their locks. At level 7 with nothing passed they are
// shut without a lock, so a lock tells of the level alone.
TEST_P(ChooserEntryTest, EntriesFollowThePassedDifficultyAndThePlayerLevel) {
  const EntryCase& c = GetParam();
  user(c.level, 30);
  open(c.chapter, c.stage, c.passed);
  for (int d = 1; d <= 3; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(enabled(d), c.enabled[d - 1]);
    // A passed difficulty shows the opened chest, the others their row's chest.
    EXPECT_EQ(entry(d)->boxMC()->currentFrame(), c.passed >= d ? 1 : boxOf(c.chapter, c.stage, d));
    EXPECT_EQ(entry(d)->descTxt()->text(), story::storyData()->getBarrierCond(c.chapter, c.stage, d));
    // isPassed in the entry's data means that the entry may be played, not that it was beaten:
    // with nothing passed, easy still carries true while nowPass is 0.
    const auto& data = entry(d)->data();
    EXPECT_EQ(rt::JSON::stringify(data),
              rt::JSON::stringify(rt::Value::object({{"chapter", c.chapter}, {"level", c.stage},
                                                     {"isPassed", c.enabled[d - 1]}, {"difficulty", d},
                                                     {"nowPass", c.passed}})));
  }
  EXPECT_EQ(view()->lockMark(2)->visible(), c.locks);
  EXPECT_EQ(view()->lockMark(3)->visible(), c.locks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserEntryTest,
    ::testing::Values(EntryCase{"EasyPassedLevel10", 2, 4, 1, 10, {true, true, false}, false},
                      // Below level 7 normal and hard are locked, whatever was passed.
                      EntryCase{"EasyPassedLevel6", 2, 4, 1, 6, {true, false, false}, true},
                      EntryCase{"NormalPassedLevel6", 2, 4, 2, 6, {true, false, false}, true},
                      EntryCase{"NothingPassedLevel7", 1, 9, 0, 7, {true, false, false}, false},
                      EntryCase{"NormalPassedLevel7", 1, 8, 2, 7, {true, true, true}, false},
                      EntryCase{"AllPassed", 2, 4, 3, 10, {true, true, true}, false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(ChooserTest, OpensOnTheCurrentSceneAboveLayerWithTitleAndHint) {
  open(2, 4, 1);
  EXPECT_FALSE(overlayUp());
  auto above = base->aboveLayer();
  EXPECT_EQ(view()->parent(), above.get());
  EXPECT_TRUE(above->mouseChildren());
  EXPECT_TRUE(above->mouseEnabled());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));  // no scene of its own
  EXPECT_EQ(view()->levelName()->text(), "2-4  " + CToolLanguage::o()->getLanguageString("STAGE_LEVEL_TITLE_2_4"));
  EXPECT_TRUE(view()->hideMsgMC()->visible());
  EXPECT_EQ(view()->hideMsgTxt()->text(), CToolLanguage::o()->getLanguageString("STAGE_LEVEL_HIDE_CONDITION_2_4"));
  EXPECT_TRUE(session->sent.empty());  // no request on entry

  // Leaving removes the view; a second exit changes nothing.
  auto shown = view();
  CEngine::exitModule(CModuleHardChoose::NAME);
  EXPECT_FALSE(chooser()->mainView());
  EXPECT_FALSE(shown->parent());
  CEngine::exitModule(CModuleHardChoose::NAME);

  // A hint of "NULL", and a stage with no hint at all, stay hidden.
  for (int stage : {10, 3}) {
    open(1, stage, 0);
    EXPECT_FALSE(view()->hideMsgMC()->visible()) << stage;
    CEngine::exitModule(CModuleHardChoose::NAME);
  }
}

TEST_F(ChooserTest, BossStagesUseTheirOwnSymbolAndALateLoadBuildsNothing) {
  EXPECT_EQ(CModuleHardChoose::symbolFor(2, 3), "difficultChoose2");
  EXPECT_EQ(CModuleHardChoose::symbolFor(2, 4), "difficultChoose");
  open(2, 3, 0);
  EXPECT_TRUE(view()->ui()->getChildByName("panel"));
  CEngine::exitModule(CModuleHardChoose::NAME);

  // Left before its art arrived: nothing is built later.
  forgetLoadedLibraries();
  // Enters directly instead of through open(), which would let time run and demand a view. The
  // overlay shows that the load is still out, and the exit has to take it down itself.
  CEngine::enterModule(CModuleHardChoose::NAME, rt::Value::object({{"currentStage", 1}, {"pickedStageLevel", 2}}));
  EXPECT_TRUE(overlayUp());
  CEngine::exitModule(CModuleHardChoose::NAME);
  EXPECT_FALSE(overlayUp());
  // The same 20 ms that open() allows for a load, so a view built by a late arrival would be there
  // by now.
  advance(20);
  EXPECT_FALSE(chooser()->mainView());
  EXPECT_EQ(base->aboveLayer()->numChildren(), 0);
}

// The tips are set before the first opening, so the badges are hidden there because of the guide
// step and not for want of data.
TEST_F(ChooserTest, ShopButtonAndBadgesOnlyOnceTheShopGuideBegan) {
  ShopMainMenuTip::data(rt::Value::object({{"payback", true}, {"discount", true}}));
  open(1, 2, 1);
  EXPECT_FALSE(view()->shopBtn()->visible());
  EXPECT_FALSE(view()->paybackTip()->visible());
  EXPECT_FALSE(view()->discountTip()->visible());
  EXPECT_FALSE(view()->myCardBtn()->visible());  // cards not open
  CEngine::exitModule(CModuleHardChoose::NAME);

  guideStep("gudie_shop", 1);
  guideStep("guide_card", 1);
  ButtonService::inst()->unlockButton();
  struct Case {
    rt::Value tips;
    bool payback, discount;
  };
  // Payback wins over discount: with both set only the payback badge shows, and discount shows
  // only when it stands alone.
  for (const Case& c : {Case{rt::Value::object({{"payback", true}, {"discount", true}}), true, false},
                        Case{rt::Value::object({{"discount", true}}), false, true}, Case{rt::Value::object(), false, false}}) {
    ShopMainMenuTip::data(c.tips);
    open(1, 2, 1);
    EXPECT_TRUE(view()->shopBtn()->visible());
    EXPECT_EQ(view()->paybackTip()->visible(), c.payback);
    EXPECT_EQ(view()->discountTip()->visible(), c.discount);
    EXPECT_TRUE(view()->myCardBtn()->visible());
    EXPECT_FALSE(std::dynamic_pointer_cast<fl::InteractiveObject>(view()->paybackTip())->mouseEnabled());
    CEngine::exitModule(CModuleHardChoose::NAME);
  }

  // The shop press moves the shop guide on once and keeps the chooser; the deck press enters the deck.
  open(1, 2, 1);
  tapOn(view()->shopBtn());
  // The first press moves the guide from step 1 to 2. The second press still enters the shop but
  // must leave the guide short of step 3.
  EXPECT_TRUE(GuideService::inst()->isGuide("gudie_shop", 2));
  tapOn(view()->shopBtn());
  EXPECT_FALSE(GuideService::inst()->isGuide("gudie_shop", 3));
  EXPECT_EQ(shop->entered.size(), 2u);
  EXPECT_TRUE(chooser()->isEnter());
  TipEffectManager::addTipEffect(view()->myCardBtn(), nullptr, 2);
  tapOn(view()->myCardBtn());
  EXPECT_EQ(cards->entered.size(), 1u);
  EXPECT_TRUE(TipEffectManager::entries().empty());
}

TEST_F(ChooserTest, EnergyBarFollowsTheUserRecordAndItsButtonAsksToBuy) {
  open(1, 2, 1);
  EXPECT_EQ(view()->actionTxt()->text(), "30/50");
  struct Case {
    int energy;
    double width;
  };
  // The bar is 220 wide at the full 50, so 25 gives 25 / 50 x 220 = 110. The width is held between
  // 0 and 220, while the text shows the raw number, as in 80/50 or -3/50. The view stays open
  // throughout, so this also checks that it follows changes to the user record.
  for (const Case& c : {Case{0, 0}, Case{25, 110}, Case{50, 220}, Case{80, 220}, Case{-3, 0}}) {
    user(10, c.energy);
    EXPECT_DOUBLE_EQ(view()->energyBar()->width(), c.width) << c.energy;
    EXPECT_EQ(view()->actionTxt()->text(), std::to_string(c.energy) + "/50");
  }
  tapOn(view()->addEnergyBtn());
  EXPECT_EQ(energyCalls(), (std::vector<std::string>{"popBuyEnergy "}));
}

TEST_F(ChooserTest, TheDramaButtonClosesAndReopensWithTheSameValues) {
  open(2, 4, 1);
  TipEffectManager::addTipEffect(view()->shopBtn(), nullptr, 2);
  tapOn(view()->dramaBtn());
  EXPECT_FALSE(chooser()->isEnter());
  EXPECT_FALSE(chooser()->mainView());
  EXPECT_TRUE(TipEffectManager::entries().empty());
  auto drama = module<DramaStandIn>("CModuleDRAMA");
  ASSERT_EQ(drama->entries().size(), 1u);
  EXPECT_EQ(drama->entries()[0].get("dramaID").toString(), "122");
  advance(DramaStandIn::standInMs() + 20);
  ASSERT_TRUE(chooser()->isEnter());
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->levelName()->text().substr(0, 5), "2-4  ");
  EXPECT_TRUE(enabled(2));
  EXPECT_FALSE(enabled(3));
  EXPECT_EQ(entry(1)->boxMC()->currentFrame(), 1);

  // A stage without a drama reopens at once (logged).
  CEngine::exitModule(CModuleHardChoose::NAME);
  // Empties the drama map and resets the helper, so that the lookup for this stage finds nothing.
  // The drama module's entry count must then stay at 1.
  CEngine::assetManager()->addObject("dramaMap", rt::Value::array());
  DramasHelper::_reset();
  open(3, 17, 0);
  view()->showDrama();
  advance(20);
  EXPECT_TRUE(mentions("no drama story_3_17"));
  EXPECT_EQ(drama->entries().size(), 1u);
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->levelName()->text().substr(0, 6), "3-17  ");
}

TEST_F(ChooserTest, ThePointerShowsOnEasyOnlyEarlyInChapterOne) {
  struct Case {
    int chapter, stage, passed;
    bool pointed;
  };
  // The pointer needs chapter 1, a stage up to 5 and nothing passed. Each of the last three rows
  // breaks just one of these conditions.
  for (const Case& c : {Case{1, 5, 0, true}, Case{1, 1, 0, true}, Case{1, 6, 0, false}, Case{1, 5, 1, false},
                        Case{2, 5, 0, false}}) {
    GuideProbe::hand(1).hide();  // a hand shown after the opening is the chooser's
    open(c.chapter, c.stage, c.passed);
    ASSERT_EQ(GuideProbe::handShown(1), c.pointed) << c.chapter << "-" << c.stage << " " << c.passed;
    if (c.pointed) {
      // On the easy row's challenge button, its fingertip at the middle of the button's right edge (the
      // way of pointing 4), without a ring, beside the row.
      const auto button = view()->easyBtn()->challengeBtn();
      EXPECT_EQ(GuideProbe::hand(1).target().lock(), button);
      const fl::Rectangle b = button->getBounds(&GuideProbe::hand(1));
      EXPECT_EQ(GuideProbe::handPlace(1), (fl::Point{b.x + b.width, b.y + b.height / 2}));
      EXPECT_FALSE(GuideProbe::ringDrawn(1));
      EXPECT_EQ(GuideProbe::handParent(1), view()->easyBtn()->parent());
    }
    CEngine::exitModule(CModuleHardChoose::NAME);
  }
}

TEST_F(ChooserTest, OnePressSendsOneRequestOnButtonOrBody) {
  // With difficulty 1 passed, easy and normal take presses and hard does not, which the last step
  // relies on.
  open(3, 5, 1);
  tapOn(entry(2)->challengeBtn());
  EXPECT_EQ(challenges(), (std::vector<std::string>{R"({"chapterId":3,"levelId":5,"hardType":2})"}));
  EXPECT_TRUE(overlayUp());
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 2003}}));
  // A press on the body beside the button.
  auto body = entry(1)->main()->getBounds(fl::Stage::main().get());
  tapAt(body.x + 5, body.y + 5);
  advance(1);
  EXPECT_EQ(challenges(), (std::vector<std::string>{R"({"chapterId":3,"levelId":5,"hardType":2})",
                                                     R"({"chapterId":3,"levelId":5,"hardType":1})"}));
  // A second press while one is out (the overlay aside) sends another; each reply is handled.
  fl::MouseEvent click(fl::MouseEvent::CLICK);
  // Dispatched straight to the button because the overlay from the request still out would stop a
  // real tap.
  entry(2)->challengeBtn()->dispatchEvent(click);
  EXPECT_EQ(challenges().size(), 3u);
  // Answers the older of the two open requests by its id, and the next line answers the other.
  // With the first press that makes three refusals and so three energy offers; the overlay must be
  // gone after the last.
  session->reply(session->sent[session->sent.size() - 2].id, rt::Value::object({{"errcode", 2003}}));
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 2003}}));
  EXPECT_EQ(energyCalls().size(), 3u);
  EXPECT_FALSE(overlayUp());
  // A disabled entry takes no press.
  tapOn(entry(3)->challengeBtn());
  EXPECT_EQ(challenges().size(), 3u);
}

TEST_F(ChooserTest, RepliesRefusalsAndSuccess) {
  open(3, 5, 1);
  // What each reply must lead to: the message texts shown, how many load-failure events are sent,
  // and the energy calls. Code 2003 offers energy and sends no failure event; the other refusals
  // show one box and send one event. A numeric errmsg is shown as text, and a reply that is not an
  // object counts as an unknown error.
  struct Case {
    rt::Value reply;
    std::vector<std::string> boxes;
    int fails;
    std::vector<std::string> energy;
  };
  const Case cases[] = {
      {rt::Value::object({{"errcode", 2003}, {"errmsg", "体力不足"}}), {}, 0, {"popBuyEnergy NO_ENERGY_TIP"}},
      {rt::Value::object({{"errcode", 500}, {"errmsg", "<b>拒绝</b>"}}), {"<b>拒绝</b>"}, 1, {}},
      {rt::Value::object({{"errcode", 201}, {"errmsg", 201}}), {"201"}, 1, {}},
      // Without a text (the channel's own 201 to 203 carry none) the standard connection-failure text.
      {rt::Value::object({{"errcode", 203}}), {"连接服务器失败，请检查网络后重试。"}, 1, {}},
      {rt::Value::object({{"errcode", 500}}), {"未知错误"}, 1, {}},
      {rt::Value(7), {"未知错误"}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.reply));
    CEnergyManager::install(nullptr);
    MessageBox::popWithData("x")->close();
    advance(1);
    // loadFails runs on through the whole test, so each case compares the growth from here.
    int fails = loadFails;
    tapOn(entry(2)->challengeBtn());
    answer(DifficultyLevelItem::CHALLENGE_ROUTE, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(loadFails - fails, c.fails);
    EXPECT_EQ(energyCalls(), c.energy);
    // A refusal leaves the chooser open and the battle unentered, which is also what lets the next
    // case press the same entry.
    EXPECT_TRUE(chooser()->isEnter());
    EXPECT_TRUE(battle->entered.empty());
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs from the top down, so a box that leaves the layer on closing does not shift the indexes
    // still to be visited.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
    advance(1);
  }

  // Success: the guide picture off its parent, the chooser left before the battle is entered.
  auto guide5 = GuideManager::inst()->getGuideAsset("guide5");
  ASSERT_TRUE(guide5);
  // Gives the picture a parent, so that the check after the reply can see it being taken off.
  base->normalLayer()->addChild(guide5);
  tapOn(entry(2)->challengeBtn());
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 0}}));
  EXPECT_EQ(battle->chooserOpen, (std::vector<bool>{false}));
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(guide5->parent());
  EXPECT_FALSE(view());
  ASSERT_EQ(battle->entered.size(), 1u);
  const rt::Value& p = battle->entered[0];
  EXPECT_EQ(p.get("level").toString(), "3-5-2");
  EXPECT_EQ(p.get("battleType").toNumber(), 1);
  EXPECT_EQ(p.get("bgid").toString(), story::storyData()->getBgid(3, 5, 2));
  EXPECT_TRUE(p.get("onRetry").isFunction());
  // Compares the names in order, so an added, missing or reordered parameter fails here.
  std::vector<std::string> keys;
  for (const auto& k : p.keys()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "battleType", "onRetry", "bgid"}));
}

TEST_F(ChooserTest, TheRetrySendsTheSameValuesAndLooksTheBackgroundUpAnew) {
  open(3, 5, 1);
  tapOn(entry(2)->challengeBtn());
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 0}}));
  ASSERT_EQ(battle->entered.size(), 1u);
  // Taken from the first battle's parameters and called after the chooser is gone, so the retry
  // has to work without the view.
  rt::Value retry = battle->entered[0].get("onRetry");

  // The story table changes its background before the retry.
  rt::Value rows = CEngine::assetManager()->getObject("story");
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].get("id").toString() == "3_5_2") rows[i].set("bgid", "9");
  // Leaving and entering the data module makes it read the changed table. A background remembered
  // from the first press would still show the old value in the second battle, not 9.
  CEngine::exitDataModule("CDataStory");
  CEngine::enterDataModule("CDataStory");

  retry.call({});
  EXPECT_TRUE(overlayUp());
  EXPECT_EQ(challenges().back(), R"({"chapterId":3,"levelId":5,"hardType":2})");
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 0}}));
  ASSERT_EQ(battle->entered.size(), 2u);
  EXPECT_EQ(battle->entered[1].get("level").toString(), "3-5-2");
  EXPECT_EQ(battle->entered[1].get("bgid").toString(), "9");
  EXPECT_EQ(battle->chooserOpen, (std::vector<bool>{false, false}));

  // The retry's refusals take the same roads as a first press.
  battle->entered[1].get("onRetry").call({});
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 2003}}));
  EXPECT_EQ(energyCalls(), (std::vector<std::string>{"popBuyEnergy NO_ENERGY_TIP"}));
  // The first battle's retry is called a second time here, so it must not be used up by one call.
  retry.call({});
  answer(DifficultyLevelItem::CHALLENGE_ROUTE, rt::Value::object({{"errcode", 202}, {"errmsg", "断开"}}));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"断开"}));
  // Only the 202 refusal counts as a load failure; the 2003 before it did not.
  EXPECT_EQ(loadFails, 1);
  EXPECT_EQ(battle->entered.size(), 2u);
  // Four requests in all: the press, the first retry, the second battle's retry, and the first
  // retry again. Only the first two succeeded, hence two battle entries.
  EXPECT_EQ(challenges().size(), 4u);
}

}  // namespace
