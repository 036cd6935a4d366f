// The reward screen of a finished arena run over the sample "arena_reward" art, small reward tables and
// the scripted session: the row and its staging, the packs' opening and card sequence with its skip,
// the summary and share, the package's flip, and the capacity check's hold on failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/JsonManager.h"
#include "common/RewardBoxItem.h"
#include "data/Card.h"
#include "data/CardCountsCheckService.h"
#include "data/CardDataManager.h"
#include "fl/Bitmap.h"
#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "pvp/ArenaRewardView.h"
#include "pvp/CModuleArenaReward.h"
#include "rewards/BigCardTextures.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/FixtureReads.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashScene.h"
#include "ui/VUX3DImage.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

// Drives the arena reward module through its whole run in an engine stepped frame by frame, with
// the server scripted and the card show, shop and share modules replaced by recorders. A test
// writes its reward table first, enters the screen, presses a button through openPacks() or
// openPackage(), and then supplies the server's answer with answerReward(). From there it plays
// the replaced modules' parts itself: leaveCardShow() and skip() send the bus events, and the
// callback handed to the shop is called by hand. Results are read from the view, from the
// parameters the recorders were entered with, and from the ordered list of holds and releases of
// the capacity check.
constexpr const char* kRewardRoute = ArenaRewardView::REWARD_ROUTE;

// The type is the id without its last digit, so 101 to 104 all become type 10. That is the type
// whose name and description keys SetUp adds to the language table; a card of another type needs
// its own keys there.
rt::Value cardRow(int id, int rarity) {
  return rt::Value::object({{"cardid", id},
                            {"cardtype", id / 10},
                            {"level", 1},
                            {"rarity", rarity},
                            {"groupid", 1},
                            {"groupid2", 0},
                            {"elementalid", 1}});
}

// The capacity check, recording what it is told.
class BlockRecorder : public CModuleBase, public CardCountsCheckService::Blocker {
 public:
  // Takes the real check's module name, so a lookup by that name reaches this recorder once SetUp
  // has registered it.
  BlockRecorder() : CModuleBase("CModuleCardCountsCheck") {}
  void toBlock(bool v) override { calls.push_back(v); }
  // One entry per call in order: true holds the check, false lets it go. Tests compare the whole
  // list, so a doubled or missing release shows up as well as a wrong value.
  std::vector<bool> calls;
};

class ArenaRewardTest : public GpuEngineTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  // Order matters here: the base fixture and the engine come first, then the session and bundle,
  // then the tables, then the modules, and last a lobby scene for the reward screen to cover.
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    // Done here and in TearDown, so that a test does not start with libraries an earlier one
    // loaded.
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    BigCardTextures::install(nullptr);
    // The rarities 5, 2, 4 and 3 are relied on by the share check, which needs 101 and 103 to
    // count as rare and 102 not to. The table goes in before the card manager is reset.
    CEngine::assetManager()->addObject(
        "cardbase", rt::Value::array({cardRow(101, 5), cardRow(102, 2), cardRow(103, 4), cardRow(104, 3)}));
    CardDataManager::_reset();
    for (const char* name : {"lang_cn", "arenaM", "arenaE", "cardLevelup"}) loadContentTable(name);
    rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
    // The extended table must be stored before CToolLanguage is reset and initialised below, so
    // that the tool starts with these two keys in it.
    for (const char* key : {"CARD_NAME_10", "CARD_TYPE_DESP_10"})
      lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
    CEngine::assetManager()->addObject("lang_cn", lang);
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    // These modules would open their own screens. As recorders they just keep their entry
    // parameters, and the test decides when a card show ends or the shop calls back.
    for (const char* name : {"CModuleCardShow", "CModuleShop", "CModuleShareWeibo"})
      recorders.push_back(record(name));
    auto manager = CEngine::sharedEngine()->moduleManager();
    // The name is freed first because the recorder registers under the same one.
    manager->unregister(rt::Value("CModuleCardCountsCheck"));
    blocker = std::make_shared<BlockRecorder>();
    manager->register_(rt::Value(std::static_pointer_cast<rt::Object>(blocker)));
    install<CModuleArenaReward>(CModuleArenaReward::NAME);
    // Gives the director a running scene below the reward screen, so tests can check that it is
    // hidden on entry and shown again on leaving.
    lobby = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(lobby, nullptr, false);
    frames(3);
  }
  // Leaves a screen that a test left open before the library is disposed, with a few frames for
  // the exit to finish, so the art is not removed from under a live view.
  void TearDown() override {
    if (reward() && reward()->isEnter()) CEngine::exitModule(CModuleArenaReward::NAME);
    frames(3);
    StarlingSwfManager::o()->disposeStarlingSwf(ArenaRewardView::LIBRARY, true);
    forgetLoadedLibraries();
    BigCardTextures::install(nullptr);
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleArenaReward> reward() {
    return module<CModuleArenaReward>(CModuleArenaReward::NAME);
  }
  // Null until the art has arrived and the view is built, and null again after leaving; the wait
  // loops and the leaving tests depend on both.
  static std::shared_ptr<ArenaRewardView> view() { return reward() ? reward()->view() : nullptr; }
  std::shared_ptr<RecordingModule> recorder(const std::string& name) const {
    for (const auto& r : recorders)
      if (r->name() == name) return r;
    return nullptr;
  }
  // Lists card ids in the order the card show was entered. An entry without a card gives -1 rather
  // than being dropped, so the count still matches the number of entries.
  std::vector<int> shownCards() const {
    std::vector<int> out;
    for (const auto& p : recorder("CModuleCardShow")->entered) {
      auto card = p.get("card").as<Card>();
      out.push_back(card ? card->get("cardid").toInt() : -1);
    }
    return out;
  }
  std::string log() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Replaces a reward table by the given rows.
  static void table(const char* name, const char* rows) {
    CEngine::assetManager()->addObject(name, rt::JSON::parse(rows));
  }
  // Enters with the record and runs frames until the screen stands and its open buttons are live.
  void enter(const rt::Value& info) {
    CEngine::enterModule(CModuleArenaReward::NAME, rt::Value::object({{"info", info}}));
    for (int i = 0; i < 200 && !view(); ++i) frame();
    ASSERT_TRUE(view()) << log();
    for (int i = 0; i < 200 && !view()->clickLayer(); ++i) frame();
    // The package has a touch layer of its own that may come later than the packs' layer, so it is
    // waited for separately.
    if (view()->hasSpPackage())
      for (int i = 0; i < 200 && !view()->clickLayerSp(); ++i) frame();
  }
  void openPacks() {
    ASSERT_TRUE(view()->openBtn());
    view()->openBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
    frames(30);  // the opening
  }
  // Runs no frames: the request goes out during the press itself, so answerReward() can follow
  // directly.
  void openPackage() {
    ASSERT_TRUE(view()->openBtn2());
    view()->openBtn2()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    return requestsTo(*session, route);
  }
  // Answers the newest request on the route, which matters when a failed first attempt was
  // followed by a second one. It needs just the session, so it also works after the screen has
  // been left.
  void answerReward(const rt::Value& reply) {
    ASSERT_FALSE(sentTo(kRewardRoute).empty());
    session->reply(sentTo(kRewardRoute).back().id, reply);
    frames(2);
  }
  // Stands for the player closing the shown card. The recorder never sends this event itself, so
  // the sequence stays on its current card until a test calls this.
  static void leaveCardShow() {
    CEventBus::sharedBus()->dispatchEventWith(ArenaRewardView::CARD_SHOW_EXIT, false, nullptr);
  }
  static void skip() { CEventBus::sharedBus()->dispatchEventWith(ArenaRewardView::SKIP, false, nullptr); }
  // Answers the award faces asked so far with a plain texture; answers their ids.
  std::vector<std::string> answerFaces() {
    std::vector<std::string> ids;
    auto* r = BigCardTextures::recorder();
    if (!r) return ids;
    // The pending calls are moved out before any callback runs, so a callback that asks for
    // another face adds to the recorder's list and not to the one being walked. The clear() makes
    // the moved-from list certainly empty.
    auto calls = std::move(r->calls);
    r->calls.clear();
    for (auto& c : calls) {
      ids.push_back(c.cardid.toString());
      EXPECT_DOUBLE_EQ(c.scale, ArenaRewardView::kAwardScaleX);
      EXPECT_DOUBLE_EQ(c.scaleY, ArenaRewardView::kAwardScaleY);
      c.callback(gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(274, 374, true, 0xFF808080)));
    }
    return ids;
  }

  std::shared_ptr<FakeSessionClient> session;
  std::vector<std::shared_ptr<RecordingModule>> recorders;
  std::shared_ptr<BlockRecorder> blocker;
  std::shared_ptr<VFlashLayerScene> lobby;
};

TEST_F(ArenaRewardTest, TheRowIsTheFirstWhoseWinIsTheWinCountAsTextElseTheOneBelow) {
  // The first row holds the number 7 and is passed over for the text "7" after it, even when the
  // record's win is a number; of the two text rows the earlier one is taken.
  table("arenaM", R"([{"win":7,"prize1":"p1-9"},{"win":"7","prize1":"p1-1"},{"win":"7","prize1":"p1-2"}])");
  table("arenaE", R"([{"win":"0","prize1":"p2-3"},{"win":"7","prize1":"p2-4"}])");
  struct Case {
    const char* info;
    const char* prize1;  // null: no row
  };
  // Type 0, as number or text, reads arenaM, while 1 and 2 read arenaE. A missing win counts as 0,
  // so {"type":1} finds p2-3. In arenaE a win of 5 falls to row "0" and 12 to row "7"; in arenaM a
  // win of 3 lies below the lowest row and finds none.
  for (const Case& c : {Case{R"({"type":0,"win":7})", "p1-1"}, Case{R"({"type":0,"win":"7"})", "p1-1"},
                        Case{R"({"type":"0","win":7})", "p1-1"}, Case{R"({"type":1})", "p2-3"},
                        Case{R"({"type":2,"win":0})", "p2-3"}, Case{R"({"type":1,"win":7})", "p2-4"},
                        Case{R"({"type":0,"win":3})", nullptr},
                        // Between two rows: the row below (the tables hold the rows the rules pop-up
                        // shows, each from its win count on).
                        Case{R"({"type":1,"win":5})", "p2-3"}, Case{R"({"type":1,"win":"12"})", "p2-4"},
                        Case{R"({"type":0,"win":"x"})", nullptr}}) {
    rt::Value row = ArenaRewardView::rewardRow(rt::JSON::parse(c.info));
    if (c.prize1)
      EXPECT_EQ(row.get("prize1").toString(), c.prize1) << c.info;
    else
      EXPECT_TRUE(row.isNull() || row.isUndefined()) << c.info;
  }
}

TEST_F(ArenaRewardTest, PacksPrizesAndLabelsAreStagedByTheRow) {
  struct Case {
    const char* sp;
    int cardFrame;
  };
  // The same three packs are staged without and with a package, which selects frame 2 or 7 of the
  // card clip.
  for (const Case& c : {Case{"0", 2}, Case{"1", 7}}) {
    SCOPED_TRACE(c.sp);
    table("arenaM", (std::string(R"([{"win":"3","prize1":"p2-3","prize2":"coin-500","prize3":"0","sp":")") +
                     c.sp + R"("}])")
                        .c_str());
    ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":3})")));
    auto main = view()->main();
    auto item1 = main->getMovie("item1"), item2 = main->getMovie("item2"), label = main->getMovie("labelMC");
    // The number after the dash in "p2-3" is the pack count.
    EXPECT_EQ(view()->packNum(), 3u);
    EXPECT_EQ(label->currentFrame(), 1);
    EXPECT_EQ(view()->cardMC()->currentFrame(), c.cardFrame);
    // prize2 "coin-500" splits into the frame label "coin" and the amount 500. prize3 "0" means no
    // prize, so the second item is hidden.
    EXPECT_EQ(item1->currentLabel().value_or(""), "coin");
    EXPECT_EQ(item1->getTextField("valueTF")->text(), "× 500");
    EXPECT_FALSE(item2->visible());
    // With one item instead of two, the item and the label both move right by 70 to stay centred:
    // 420 becomes 490 and 230 becomes 300.
    EXPECT_DOUBLE_EQ(item1->x(), 420 + 70);
    EXPECT_DOUBLE_EQ(label->x(), 230 + 70);
    // Three packs came in, each with its picture.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view()->cardMC()->getMovie("card" + std::to_string(i))) << i;
    EXPECT_TRUE(view()->shineMC()->visible());
    if (c.sp == std::string("1")) {
      ASSERT_TRUE(view()->openBtnMC2());
      EXPECT_DOUBLE_EQ(view()->openBtnMC2()->x(), 671);
      // The packs' touch area narrowed and moved left once the second button played in.
      EXPECT_DOUBLE_EQ(view()->clickLayer()->x(), 475 - 180);
      EXPECT_LT(view()->clickLayer()->width(), view()->cardMC()->width() * 0.9);
      ASSERT_TRUE(view()->shineMC2());
      // The package's shine must lie below the packs' shine in the display order.
      EXPECT_LT(main->getChildIndex(view()->shineMC2().get()), main->getChildIndex(view()->shineMC().get()));
    } else {
      EXPECT_FALSE(view()->openBtnMC2());
      EXPECT_DOUBLE_EQ(view()->clickLayer()->x(), 475);
    }
    CEngine::exitModule(CModuleArenaReward::NAME);
    frames(3);
    // The library's reference must be given back on each exit, so the next pass starts from zero
    // again.
    EXPECT_EQ(StarlingSwfManager::o()->count(ArenaRewardView::LIBRARY), 0);
  }
}

TEST_F(ArenaRewardTest, AMissingOrUnreadableRowLeavesOnlyTheCloseButton) {
  // Three ways to have nothing to open: no row at or below win 3, a pack kind "p3" that is not
  // accepted, and a pack count of 0.
  for (const char* rows :
       {R"([{"win":"5","prize1":"p1-1","sp":"0"}])", R"([{"win":"3","prize1":"p3-2","sp":"0"}])",
        R"([{"win":"3","prize1":"p1-0","sp":"0"}])"}) {
    SCOPED_TRACE(rows);
    table("arenaM", rows);
    // Entered by hand, because enter() would spend its 200 frames waiting for a touch layer that
    // does not come here.
    CEngine::enterModule(CModuleArenaReward::NAME,
                         rt::Value::object({{"info", rt::JSON::parse(R"({"type":0,"win":3})")}}));
    for (int i = 0; i < 200 && !view(); ++i) frame();
    ASSERT_TRUE(view());
    frames(40);
    EXPECT_FALSE(view()->clickLayer());
    EXPECT_FALSE(view()->main()->getMovie("openBtnMC")->visible());
    EXPECT_FALSE(view()->main()->getMovie("mcX")->visible());
    EXPECT_TRUE(view()->main()->getButton("closeBtn")->visible());
    view()->main()->getButton("closeBtn")->dispatchEventWith(gpu::Event::TRIGGERED, true);
    frames(3);
    EXPECT_FALSE(reward()->isEnter());
  }
}

TEST_F(ArenaRewardTest, CardsShowOneByOneASkipTakesTheRestAndTheSummaryFollowsTheOpenScreen) {
  table("arenaM", R"([{"win":"2","prize1":"p1-2","prize2":"0","sp":"0"}])");
  // Both passes must end in the same summary; they differ just in how many cards are shown on the
  // way. The records are cleared per pass because the fixture lives through both.
  for (bool skipping : {false, true}) {
    SCOPED_TRACE(skipping);
    for (const auto& r : recorders) r->entered.clear();
    blocker->calls.clear();
    session->sent.clear();
    ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
    openPacks();
    ASSERT_EQ(sentTo(kRewardRoute).size(), 1u);
    // The check is held from the request on, before any reply has arrived, and let go when the
    // summary opens.
    EXPECT_EQ(blocker->calls, std::vector<bool>{true});
    answerReward(rt::JSON::parse(R"({"cardlist":[101,102,103],"sp":{}})"));
    EXPECT_EQ(shownCards(), std::vector<int>{101});
    auto first = recorder("CModuleCardShow")->entered[0];
    EXPECT_FALSE(first.get("tweenEnable").truthy());
    EXPECT_TRUE(first.get("inShop").truthy());
    if (skipping) {
      // The skip alone opens nothing: card 101 is still on screen, and the summary waits for its
      // exit event. Cards 102 and 103 are then never shown singly but still appear in the summary.
      skip();
      EXPECT_EQ(shownCards(), std::vector<int>{101});
      EXPECT_TRUE(recorder("CModuleShop")->entered.empty());
      leaveCardShow();
    } else {
      leaveCardShow();
      EXPECT_EQ(shownCards(), (std::vector<int>{101, 102}));
      leaveCardShow();
      EXPECT_EQ(shownCards(), (std::vector<int>{101, 102, 103}));
      EXPECT_TRUE(recorder("CModuleShop")->entered.empty());
      leaveCardShow();
    }
    // The summary: every dealt card in the shop; the last rare one (rarities 5, 2, 4) is the share.
    ASSERT_EQ(recorder("CModuleShop")->entered.size(), 1u);
    rt::Value shop = recorder("CModuleShop")->entered[0];
    EXPECT_EQ(shop.get("showAfter").size(), 3u);
    EXPECT_TRUE(shop.get("exitim").truthy());
    ASSERT_TRUE(view()->shareCardInfo());
    EXPECT_EQ(view()->shareCardInfo()->get("cardid").toInt(), 103);
    EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false}));
    // Another exit event after the summary does nothing.
    leaveCardShow();
    EXPECT_EQ(recorder("CModuleShop")->entered.size(), 1u);
    // The shop's call closes the screen (no package).
    shop.get("showBefore").call();
    frames(3);
    EXPECT_FALSE(reward()->isEnter());
    // The share opens some frames after the screen has closed, hence the bounded wait.
    for (int i = 0; i < 100 && recorder("CModuleShareWeibo")->entered.empty(); ++i) frame();
    ASSERT_EQ(recorder("CModuleShareWeibo")->entered.size(), 1u);
    EXPECT_EQ(recorder("CModuleShareWeibo")->entered[0].get("style").toInt(), 3);
  }
}

TEST_F(ArenaRewardTest, AnEmptyRewardLeavesAtOnceWithoutAPackage) {
  table("arenaM", R"([{"win":"2","prize1":"p1-1","prize2":"0","sp":"0"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
  openPacks();
  // With no card to show and no package left to open, nothing would keep the player here, so the
  // screen leaves by itself without a card show or a summary.
  answerReward(rt::JSON::parse(R"({"cardlist":[],"sp":{}})"));
  frames(3);
  EXPECT_TRUE(recorder("CModuleCardShow")->entered.empty());
  EXPECT_TRUE(recorder("CModuleShop")->entered.empty());
  EXPECT_FALSE(reward()->isEnter());
}

TEST_F(ArenaRewardTest, AFailedRewardRequestLetsTheCapacityCheckGoAndLeavesOnlyClose) {
  table("arenaM", R"([{"win":"2","prize1":"p1-2","prize2":"0","sp":"1"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
  openPackage();
  answerReward(rt::JSON::parse(R"({"errcode":1,"errmsg":"no"})"));
  // A failed request must release the hold it took, or the check would stay blocked. The package
  // stays closed with its button visible.
  EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false}));
  EXPECT_FALSE(view()->backFace());
  EXPECT_TRUE(view()->openBtn2()->visible());  // another try
  openPacks();
  // A failed reply is not kept, so pressing the packs asks again. A successful reply would have
  // been reused without a second request.
  ASSERT_EQ(sentTo(kRewardRoute).size(), 2u);
  // A zero errcode without a card list also counts as a failure and ends the second hold, giving
  // hold, release, hold, release.
  answerReward(rt::JSON::parse(R"({"errcode":0})"));
  EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(recorder("CModuleCardShow")->entered.empty());
  EXPECT_FALSE(view()->openBtn()->visible());
  EXPECT_TRUE(reward()->isEnter());
}

TEST_F(ArenaRewardTest, AFailedOrEmptyRewardReplyTellsThePlayerAndShowsNoCard) {
  // The server's own message is shown when there is one. Code 203 without a message gives the
  // connection text, and a reply with no usable card list gives the general unknown-error text.
  struct Case {
    const char* reply;
    const char* told;
  } cases[] = {
      {R"({"errcode":1,"errmsg":"没有可领的奖励"})", "没有可领的奖励"},
      {R"({"errcode":203})", "连接服务器失败，请检查网络后重试。"},
      // A success without the card list, or with one of the wrong type.
      {R"({})", "未知错误"},
      {R"({"cardlist":7,"sp":7})", "未知错误"},
  };
  table("arenaM", R"([{"win":"2","prize1":"p1-1","prize2":"0","sp":"0"}])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
    openPacks();
    answerReward(rt::JSON::parse(c.reply));
    frames(3);
    EXPECT_EQ(fixture::openBoxTexts(), std::vector<std::string>{c.told});
    EXPECT_TRUE(recorder("CModuleCardShow")->entered.empty());
    EXPECT_TRUE(recorder("CModuleShop")->entered.empty());
    EXPECT_TRUE(reward()->isEnter());  // its close button still leaves
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Walks from the top down, because closing a box can take it off the layer and shift the
    // indices above it. A box left open would add a second text to the next pass.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
    CEngine::exitModule("CModuleArenaReward");
    frames(3);
  }
}

TEST_F(ArenaRewardTest, ThePackageFirstThenThePacksAskOnceAndThePackageFlipsToItsAward) {
  // sp is the number 0 here, not the text "0" that stands for no package in the arenaM rows, and
  // the screen does have a package.
  table("arenaE", R"([{"win":"7","prize1":"p2-3","prize2":"0","sp":0}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":1,"win":7})")));
  ASSERT_TRUE(view()->hasSpPackage());
  openPackage();
  answerReward(rt::JSON::parse(R"({"cardlist":[104],"sp":{"ticket":2}})"));
  ASSERT_TRUE(view()->backFace());
  EXPECT_FALSE(view()->openBtn2()->visible());
  // The award {"ticket":2} is asked for as the face "ldticket:2". The front face is built when
  // that texture is delivered, so it cannot exist before answerFaces().
  EXPECT_EQ(answerFaces(), std::vector<std::string>{"ldticket:2"});
  ASSERT_TRUE(view()->frontFace());
  // The front waits edge-on at -90 degrees while the back turns away, then turns to 0; showing it
  // earlier would put both faces on screen at once.
  EXPECT_DOUBLE_EQ(view()->frontFace()->rotationY(), -90);
  frames(20);  // the back turns away (0.5 s)
  EXPECT_FALSE(view()->backFace()->visible());
  frames(30);
  EXPECT_NEAR(view()->frontFace()->rotationY(), 0, 1e-9);
  EXPECT_NE(std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog()), nullptr);

  // Three packs with a package: every pack fades and the cards follow, with the reply held.
  openPacks();
  // Package and packs share one request. The reply that came for the package already holds the
  // card list, and the packs take card 104 from it.
  EXPECT_EQ(sentTo(kRewardRoute).size(), 1u);
  EXPECT_EQ(shownCards(), std::vector<int>{104});
  leaveCardShow();
  ASSERT_EQ(recorder("CModuleShop")->entered.size(), 1u);
  // With a package the shop's call keeps the screen.
  recorder("CModuleShop")->entered[0].get("showBefore").call();
  EXPECT_TRUE(reward()->isEnter());
}

TEST_F(ArenaRewardTest, ClosingAfterThePackageAloneLetsTheCheckGoAndShowsTheDealtCards) {
  table("arenaM", R"([{"win":"2","prize1":"p1-3","prize2":"0","sp":"1"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
  openPackage();
  answerReward(rt::JSON::parse(R"({"cardlist":[101,102,103],"sp":{"coin":100}})"));
  answerFaces();
  frames(60);
  // After the package's flip the check is still held, because the dealt cards have not been shown
  // yet.
  EXPECT_EQ(blocker->calls, std::vector<bool>{true});
  // The packs were never opened, yet their three cards are already dealt. Closing must therefore
  // both release the check and pass them to the summary, or the player would not see them.
  view()->main()->getButton("closeBtn")->dispatchEventWith(gpu::Event::TRIGGERED, true);
  frames(30);
  EXPECT_FALSE(reward()->isEnter());
  // The capacity check is free again, and the three dealt cards are shown in the shop's summary.
  EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false}));
  ASSERT_EQ(recorder("CModuleShop")->entered.size(), 1u);
  rt::Value shop = recorder("CModuleShop")->entered[0];
  ASSERT_EQ(shop.get("showAfter").size(), 3u);
  EXPECT_EQ(shop.get("showAfter")[2].as<Card>()->get("cardid").toInt(), 103);
  EXPECT_TRUE(shop.get("exitim").truthy());
}

TEST_F(ArenaRewardTest, LeavingWhileTheCheckIsHeldLetsItGoOnce) {
  table("arenaM", R"([{"win":"2","prize1":"p1-2","prize2":"0","sp":"1"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
  openPackage();
  answerReward(rt::JSON::parse(R"({"cardlist":[101],"sp":{"coin":100}})"));
  EXPECT_EQ(blocker->calls, std::vector<bool>{true});
  // Left by the module (the back key's way), not by the close button.
  CEngine::exitModule(CModuleArenaReward::NAME);
  frames(30);
  EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false}));
}

TEST_F(ArenaRewardTest, AnAwardOfKnownKindsTakesTheLastAndUnknownKindsStopAfterTheBack) {
  // Unknown kinds such as "other" are passed over, and of the known ones the last wins: coin then
  // fragment gives "fragment:3". An amount may be text. With no known kind the id is empty.
  EXPECT_EQ(ArenaRewardView::awardCardId(rt::JSON::parse(R"({"coin":5,"other":1,"fragment":"3"})")),
            "fragment:3");
  EXPECT_EQ(ArenaRewardView::awardCardId(rt::JSON::parse(R"({"diamond":4,"ticket":1})")), "ldticket:1");
  EXPECT_EQ(ArenaRewardView::awardCardId(rt::JSON::parse(R"({"exp":4})")), "");

  table("arenaM", R"([{"win":"1","prize1":"p1-1","prize2":"0","sp":"1"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":1})")));
  openPackage();
  answerReward(rt::JSON::parse(R"({"cardlist":[],"sp":{"exp":10}})"));
  // The empty id still turns the package to its back, but no texture is asked for and so no front
  // face ever appears.
  EXPECT_TRUE(view()->backFace());
  EXPECT_FALSE(view()->openBtn2()->visible());
  EXPECT_FALSE(view()->cardMC()->getMovie("cardsp")->visible());
  EXPECT_TRUE(BigCardTextures::recorder()->calls.empty());
  frames(30);
  EXPECT_FALSE(view()->frontFace());
}

TEST_F(ArenaRewardTest, TheScreenStandsOverTheHiddenLobbyAndLeavingShowsItAgain) {
  table("arenaM", R"([{"win":"1","prize1":"p1-1","prize2":"0","sp":"0"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":1})")));
  EXPECT_FALSE(lobby->visible());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(reward()->scene()));
  // One reference while the screen stands and none after leaving; a count that stayed at 1 would
  // keep the art loaded.
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaRewardView::LIBRARY), 1);
  view()->main()->getButton("closeBtn")->dispatchEventWith(gpu::Event::TRIGGERED, true);
  frames(30);
  EXPECT_FALSE(reward()->isEnter());
  EXPECT_FALSE(view());
  EXPECT_TRUE(lobby->visible());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(lobby));
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaRewardView::LIBRARY), 0);

  // Left before the art arrives: nothing is pushed and the reference goes back.
  CEngine::enterModule(CModuleArenaReward::NAME,
                       rt::Value::object({{"info", rt::JSON::parse(R"({"type":0,"win":1})")}}));
  // Enter and exit follow each other without a frame between them, so the load is still pending.
  // The 30 frames let it finish, and its late arrival must not push a scene over the lobby.
  CEngine::exitModule(CModuleArenaReward::NAME);
  frames(30);
  EXPECT_FALSE(view());
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaRewardView::LIBRARY), 0);
  EXPECT_TRUE(lobby->visible());
}

TEST_F(ArenaRewardTest, ARewardAnsweredAfterLeavingShowsNothingAndLetsTheCheckGo) {
  table("arenaM", R"([{"win":"2","prize1":"p1-2","prize2":"0","sp":"0"}])");
  ASSERT_NO_FATAL_FAILURE(enter(rt::JSON::parse(R"({"type":0,"win":2})")));
  openPacks();
  ASSERT_EQ(sentTo(kRewardRoute).size(), 1u);
  // Leaves with the request still unanswered. The late reply must not open a card show over the
  // lobby, but it still has to end with the loading module closed and the check released once.
  CEngine::exitModule(CModuleArenaReward::NAME);
  frames(3);
  answerReward(rt::JSON::parse(R"({"cardlist":[101],"sp":{}})"));
  EXPECT_TRUE(recorder("CModuleCardShow")->entered.empty());
  EXPECT_FALSE(module("CModuleNetworkLoading")->isEnter());
  EXPECT_EQ(blocker->calls, (std::vector<bool>{true, false}));
}

}  // namespace
