// The draft screen over the sample "arena" art, a small card table and the scripted session: the entry
// route and its failures, the resumed pool, the entry animation per rarity, picks and their replies,
// the hand-over to the deck editor, card taps and a short offer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "assets/JsonManager.h"
#include "ctl/List.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "game/Registrations.h"
#include "gpu/AssetManager.h"
#include "gpu/TextField.h"
#include "gpu/Tween.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "pvp/ArenaDrawView.h"
#include "pvp/CModuleArenaDraw.h"
#include "rewards/GpuCardFaces.h"
#include "rt/System.h"
#include "services/FeatureServices.h"
#include "support/ContentTables.h"
#include "support/FakeSessionClient.h"
#include "support/FixtureReads.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "support/ScriptedSession.h"
#include "ui/VUXDirector.h"
#include "ui/VUXList.h"
#include "ui/VUXScene.h"

namespace {

constexpr const char* kPlain = "main.arenaHandler.queryCardList";
constexpr const char* kElite = "main.arenaHandler.queryCardListElite";
constexpr const char* kDraw = "main.arenaHandler.draw";

// The level is an rt::Value so that a row can hold it as a string, as 302 does. The type drops the
// last digit of the id, which ties each row to one CARD_NAME_ entry in SetUp.
rt::Value drawRow(int id, int group, rt::Value level, int rarity) {
  return rt::Value::object({{"cardid", id}, {"cardtype", id / 10}, {"level", level}, {"rarity", rarity},
                            {"groupid", group}, {"groupid2", 0}, {"elementalid", 1}});
}

rt::Value ids(std::initializer_list<int> list) {
  rt::Value out = rt::Value::array();
  for (int i : list) out.push(i);
  return out;
}

// Builds the server's answer for one round: the three cards on offer, the number of picks already
// made and the ids picked so far. Leaving out drawList gives a draft that has just begun.
rt::Value round(rt::Value cardlist, int progress, rt::Value drawList = rt::Value::array()) {
  return rt::Value::object({{"cardlist", std::move(cardlist)}, {"progress", progress}, {"drawList", std::move(drawList)}});
}

// Stands where the card view would open, so a tap on a face shows up as a recorded entry whose
// parameter is the tapped card.
class DrawCardShowStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(DrawCardShowStandIn, CModuleBase, "kestrove.tests")
 public:
  DrawCardShowStandIn() : CModuleRecordingPlaceholder("CModuleCardShow") {}
};

// Takes the editor's place and only records the parameters it was entered with. It does not run
// the enterCallback among them; the test calls that itself.
class DrawEditorStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(DrawEditorStandIn, CModuleBase, "kestrove.tests")
 public:
  DrawEditorStandIn() : CModuleRecordingPlaceholder("CModuleArenaCardEdit") {}
};

// Runs the real draft module on a scripted session and replaces only the two modules it opens.
// Time passes only through frame(), so a test decides how far an animation has come before it
// looks.
class ArenaDrawTest : public GpuEngineTest, protected RegisteredModules {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    GpuCardFaces::install(GpuCardFaces::Kind::Big, nullptr);
    // The rarities pick the entry animation: 501 to 503 all have 5, 702 and 802 have 4, and the
    // others stay at 3 or below except 302. Groups 3 and 7 have the same levels as in the pool's
    // own tests, so the sums there hold here too.
    CEngine::assetManager()->addObject(
        "cardbase",
        rt::Value::array({drawRow(301, 3, 2, 3), drawRow(302, 3, "3", 5), drawRow(701, 7, 1, 2), drawRow(702, 7, 4, 4),
                          drawRow(703, 7, 2, 1), drawRow(501, 5, 1, 5), drawRow(502, 5, 2, 5), drawRow(503, 5, 3, 5),
                          drawRow(801, 8, 1, 3), drawRow(802, 8, 2, 4), drawRow(803, 8, 3, 2)}));
    CardDataManager::_reset();
    loadContentTable("lang_cn");
    rt::Value lang = JsonManager::o()->getJson("lang_cn", true);
    // The rows below are pushed onto this value, so it has to be an array even when the content
    // table gives none.
    if (!lang.isArray()) lang = rt::Value::array();
    for (int type : {30, 50, 70, 80}) {
      const std::string key = "CARD_NAME_" + std::to_string(type);
      lang.push(rt::Value::object({{"langid", key}, {"lang_cn", key}}));
    }
    CEngine::assetManager()->addObject("lang_cn", lang);
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    install<DrawCardShowStandIn>("CModuleCardShow");
    install<DrawEditorStandIn>("CModuleArenaCardEdit");
    install<CModuleArenaDraw>(CModuleArenaDraw::NAME);
  }
  void TearDown() override {
    // Some tests leave the draft themselves, so it is left here only if still entered. The frames
    // after it let the view go before its art library is disposed of.
    if (draft() && draft()->isEnter()) CEngine::exitModule(CModuleArenaDraw::NAME);
    for (int i = 0; i < 3; ++i) frame();
    StarlingSwfManager::o()->disposeStarlingSwf(ArenaDrawView::LIBRARY, true);
    forgetLoadedLibraries();
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleArenaDraw> draft() { return module<CModuleArenaDraw>(CModuleArenaDraw::NAME); }
  static std::shared_ptr<ArenaDrawView> view() { return draft() ? draft()->view() : nullptr; }
  static bool overlayUp() { return module("CModuleNetworkLoading")->isEnter(); }
  // A module that is not found gives an empty list, so a test can wait for the first entry without
  // a null check.
  static std::vector<rt::Value> entries(const std::string& name) {
    auto m = module<CModuleRecordingPlaceholder>(name);
    return m ? m->entries() : std::vector<rt::Value>{};
  }
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const { return requestsTo(*session, route); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs frames until the art has arrived and the first round is asked (at most a few seconds).
  void awaitRequest(const std::string& route, size_t count = 1) {
    // The count covers the requests of this route since the sent list was last cleared, not only
    // the new ones. The loop ends as soon as the count is reached, and 200 frames is the limit.
    for (int i = 0; i < 200 && sentTo(route).size() < count; ++i) frame();
    ASSERT_EQ(sentTo(route).size(), count) << route;
  }
  // Enters the draft, answers its first round and runs frames until picks are allowed.
  void enter(const rt::Value& params, const rt::Value& reply, const std::string& route = kPlain) {
    // Counting the earlier requests first lets a test enter the draft several times: the wait is
    // for one request more than before, not for one that was already answered.
    const size_t before = sentTo(route).size();
    if (params.isUndefined()) CEngine::enterModule(CModuleArenaDraw::NAME);
    else CEngine::enterModule(CModuleArenaDraw::NAME, params);
    awaitRequest(route, before + 1);
    session->reply(sentTo(route).back().id, reply);
    // Five frames bring up the screen but do not finish the entry animation; a test that wants to
    // pick calls untilPicks() next.
    frames(5);  // the art too
  }
  void untilPicks() {
    // A view that has gone ends the loop at once, and the assertion then reports it just like
    // picks that were never allowed.
    for (int i = 0; i < 200 && view() && !view()->allowSubmit(); ++i) frame();
    ASSERT_TRUE(view() && view()->allowSubmit());
  }
  void select(int slot) {
    // Slots count from 0 and the buttons from 1, so slot 2 presses selectBtn3.
    auto b = view()->main()->getButton("selectBtn" + std::to_string(slot + 1));
    ASSERT_TRUE(b);
    b->dispatchEventWith(gpu::Event::TRIGGERED, true);
  }
  void tapFace(int slot) { view()->face(slot)->clickLayer()->dispatchEventWith(gpu::Event::TRIGGERED, true); }
  static std::vector<double> column(const rt::Value& arr, const char* key) {
    std::vector<double> out;
    for (const auto& v : arr.items()) {
      auto c = v.as<Card>();
      out.push_back(c ? c->get(key).toNumber() : v.get(key).toNumber());
    }
    return out;
  }

  std::shared_ptr<FakeSessionClient> session;
};

TEST_F(ArenaDrawTest, TheEntryAsksTheEliteRouteOnlyForAnOwnTrueElite) {
  struct Case {
    rt::Value params;
    const char* route;
  };
  for (const Case& c : {Case{rt::Value::object({{"elite", true}}), kElite}, Case{rt::Value::object({{"elite", 1}}), kElite},
                        Case{rt::Value::object({{"elite", false}}), kPlain}, Case{rt::Value(), kPlain},
                        Case{rt::Value::object(), kPlain}}) {
    // Clearing the list per case makes the check below on the other route speak for this entry
    // alone.
    session->sent.clear();
    enter(c.params, round(ids({301, 701, 803}), 0), c.route);
    EXPECT_TRUE(view()) << rt::Value(c.route).toString();
    // This compares pointers, not text, so a case has to use the constants kPlain and kElite
    // themselves.
    EXPECT_TRUE(sentTo(c.route == kPlain ? kElite : kPlain).empty());
    CEngine::exitModule(CModuleArenaDraw::NAME);
    frames(3);
    EXPECT_FALSE(view());
  }
}

TEST_F(ArenaDrawTest, AFailedFirstRoundShowsNothingAndASecondEntryAsksAgain) {
  // A refusal, or a success without the round's offer list (none, or of the wrong type).
  for (const rt::Value& reply : {rt::Value::object({{"errcode", 0}}), rt::Value::object({{"errcode", 500}}),
                                 rt::Value::object(), rt::JSON::parse(R"({"cardlist":7,"progress":"x0","drawList":7})")}) {
    SCOPED_TRACE(rt::JSON::stringify(reply));
    auto running = VUXDirector::o()->runningScene();
    bool called = false;
    // The callback marks the moment the screen is there: a failed first round must not call it,
    // the good one at the end must.
    enter(rt::Value::object({{"enterCallback", rt::Value::function([&](const rt::ValueList&) {
                                 called = true;
                                 return rt::Value();
                               })}}),
          reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(view());
    EXPECT_FALSE(called);
    EXPECT_EQ(VUXDirector::o()->runningScene(), running);
    // The module counts as entered although nothing is shown, and the next turn of the loop enters
    // it again without leaving it first.
    EXPECT_TRUE(draft()->isEnter());
    // The entry gave its art reference back.
    EXPECT_EQ(StarlingSwfManager::o()->count(ArenaDrawView::LIBRARY), 0);
    // The player is told.
    EXPECT_EQ(fixture::openBoxTexts(), std::vector<std::string>{"未知错误"});
    auto layer = VFlashRootNode::o()->aboveLayer();
    // The children are walked from last to first, so closing a box cannot shift one still to be
    // visited. The boxes must go, or the next reply would find two texts instead of one.
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
  }
  // The lobby enters it again: the round is asked anew and the screen comes.
  bool called = false;
  enter(rt::Value::object({{"enterCallback", rt::Value::function([&](const rt::ValueList&) {
                               called = true;
                               return rt::Value();
                             })}}),
        round(ids({301, 701, 803}), 0));
  // Four failed entries and this good one make five requests, so no entry was answered from an
  // earlier round.
  EXPECT_EQ(sentTo(kPlain).size(), 5u);
  ASSERT_TRUE(view());
  EXPECT_TRUE(called);
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaDrawView::LIBRARY), 1);
}

TEST_F(ArenaDrawTest, AResumedDraftShowsItsPoolByGroupCountThenGroupThenRarity) {
  enter(rt::Value(), round(ids({801, 802, 803}), 5, ids({301, 302, 701, 702, 703})));
  ASSERT_TRUE(view());
  const auto& rows = view()->pool().rows();
  EXPECT_EQ(column(rows, "groupid"), (std::vector<double>{7, 3}));
  EXPECT_EQ(column(rows, "selectNum"), (std::vector<double>{3, 2}));
  EXPECT_EQ(column(rows, "levelTotal"), (std::vector<double>{7, 5}));
  EXPECT_EQ(column(view()->pool().strip(), "cardid"), (std::vector<double>{702, 701, 703, 302, 301}));
  // The two 12s have nothing in common: here it is the number of picks in a full draft, below it
  // is the sum of the levels, 2 + 3 + 1 + 4 + 2.
  EXPECT_EQ(view()->progressTF()->text(), "5 / 12");
  EXPECT_EQ(view()->totalLevelTF()->text(), "12");
  // The strip and the summary show the pool; the summary opens and closes on its buttons.
  EXPECT_EQ(view()->list()->dataProvider()->length(), 5);
  EXPECT_FALSE(view()->hintList()->visible());
  view()->main()->getButton("hintBtn")->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_TRUE(view()->hintList()->visible());
  // The click layer exists only while the summary is open. It goes at once on the tap, while the
  // list is checked for being hidden only after the closing run has had its frames.
  ASSERT_TRUE(view()->clickLayerHint());
  EXPECT_EQ(view()->clickLayerHint()->pivotX(), 480);
  frames(20);
  EXPECT_EQ(view()->hintPanel()->currentFrame(), 10);
  view()->clickLayerHint()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_FALSE(view()->clickLayerHint());
  frames(20);
  EXPECT_FALSE(view()->hintList()->visible());
}

TEST_F(ArenaDrawTest, RareCardsFlareAndAreRevealedAndPicksWaitForTheRightSlot) {
  // 3, 4, 2: the middle alone flares (fireA) and is revealed; the right one slides to its frame.
  enter(rt::Value(), round(ids({301, 702, 701}), 0));
  ASSERT_TRUE(view());
  frames(2);
  EXPECT_FALSE(view()->revealTween(0));
  ASSERT_TRUE(view()->revealTween(1));
  EXPECT_FALSE(view()->revealTween(2));
  EXPECT_TRUE(view()->fireA(1)->visible());
  EXPECT_FALSE(view()->fireS(1)->visible());
  EXPECT_FALSE(view()->fireA(0)->visible());
  EXPECT_EQ(view()->slide(1)->currentFrame(), ArenaDrawView::kRareFrame[1]);
  auto swf = StarlingSwfManager::o()->getSwf(ArenaDrawView::LIBRARY);
  // One rare card among the three is enough for the rare sound to be the current one.
  EXPECT_EQ(CSoundManager::getInstance()->curSound().sound, swf->assets()->getSound(ArenaDrawView::SOUND_RARE));
  untilPicks();
  // The right slot is the last to settle, so once picks are allowed it must stand on its final
  // frame.
  EXPECT_EQ(view()->slide(2)->currentFrame(), ArenaDrawView::kDealtFrame[2]);
  CEngine::exitModule(CModuleArenaDraw::NAME);
  frames(3);

  // 5, 5, 5: every slot flares (fireS) and is revealed; the picks come with the right reveal's end.
  enter(rt::Value(), round(ids({501, 502, 503}), 0));
  frames(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(view()->revealTween(i)) << i;
    EXPECT_TRUE(view()->fireS(i)->visible()) << i;
  }
  // Mid-reveal the visible strip grows upward from 620.
  frames(8);
  const double h = view()->cardviewRClipRectHeight();
  // Both limits make sure that the eight frames ended inside the reveal; at either end the clip
  // checks below would prove nothing.
  ASSERT_GT(h, 0);
  ASSERT_LT(h, ArenaDrawView::kRevealHeight);
  view()->cardviewRClipRectHeight(h + 10);
  auto rect = view()->face(2)->view()->clipRect();
  ASSERT_TRUE(rect);
  // The top edge comes from the height before the set, the height from the new value: with h =
  // 100, setting 110 gives a top of 520 and a height of 110.
  EXPECT_DOUBLE_EQ(rect->y, 620 - h);
  EXPECT_DOUBLE_EQ(rect->height, h + 10);
  EXPECT_FALSE(view()->allowSubmit());
  untilPicks();
  // The end of the reveal drops the tween and the clip rectangle, so the face is drawn whole from
  // then on.
  EXPECT_FALSE(view()->revealTween(2));
  EXPECT_FALSE(view()->face(2)->view()->clipRect());
}

TEST_F(ArenaDrawTest, PickRepliesDecideWhetherTheCardJoinsThePool) {
  enter(rt::Value(), round(ids({301, 701, 803}), 0));
  untilPicks();
  // Refused: nothing changes and picks stay allowed.
  select(0);
  ASSERT_EQ(sentTo(kDraw).size(), 1u);
  EXPECT_EQ(sentTo(kDraw)[0].msg.get("cardid").toNumber(), 301);
  session->reply(sentTo(kDraw)[0].id, rt::Value::object({{"status", 500}}));
  // A refused pick gives the choice back: the same offer can be tapped again without a new round.
  EXPECT_TRUE(view()->allowSubmit());
  EXPECT_EQ(view()->drawList().size(), 0u);
  EXPECT_FALSE(overlayUp());
  // A double tap sends two draws; the first ("200") is taken, the second refused, one id added.
  select(1);
  select(1);
  ASSERT_EQ(sentTo(kDraw).size(), 3u);
  // Index 0 is the refused pick from before, so 1 and 2 are the double tap. The refusal that comes
  // second must neither take the card back nor allow picks again.
  session->reply(sentTo(kDraw)[1].id, rt::Value::object({{"status", "200"}}));
  session->reply(sentTo(kDraw)[2].id, rt::Value::object({{"status", 500}}));
  EXPECT_FALSE(view()->allowSubmit());
  EXPECT_EQ(view()->drawList().size(), 1u);
  // After the pick run the pool has the card and the next round is asked.
  awaitRequest(kPlain, 2);
  EXPECT_EQ(column(view()->pool().strip(), "cardid"), (std::vector<double>{701}));
  EXPECT_EQ(view()->drawCount(), 1u);
  EXPECT_EQ(view()->slide(1)->currentFrame(), ArenaDrawView::kPickTo[1]);
  // Faces answer no tap after a pick.
  tapFace(0);
  EXPECT_TRUE(entries("CModuleCardShow").empty());
  session->reply(sentTo(kPlain).back().id, round(ids({501, 802, 301}), 1, ids({701})));
  untilPicks();
  EXPECT_EQ(view()->progressTF()->text(), "1 / 12");
  // Card 301 was on the left in the old offer and is on the right in this one, where 803 was, so
  // the recorded card proves that the faces were changed.
  tapFace(2);
  ASSERT_EQ(entries("CModuleCardShow").size(), 1u);
  EXPECT_EQ(entries("CModuleCardShow")[0].as<Card>()->get("cardid").toNumber(), 301);
}

TEST_F(ArenaDrawTest, TheTwelfthPickHandsTheDraftToTheEditorWhichClosesIt) {
  rt::Value eleven = ids({301, 302, 701, 702, 703, 501, 502, 503, 801, 802, 803});
  // Eleven picks are done and the offer repeats 803, which is already among them. A repeated card
  // counts as a pick of its own, so the finished list has twelve ids.
  enter(rt::Value(), round(ids({301, 701, 803}), 11, eleven));
  // Faces answer no tap during the entry animation.
  tapFace(0);
  EXPECT_TRUE(entries("CModuleCardShow").empty());
  untilPicks();
  select(2);
  session->reply(sentTo(kDraw).back().id, rt::Value::object({{"status", 200}}));
  for (int i = 0; i < 100 && entries("CModuleArenaCardEdit").empty(); ++i) frame();
  ASSERT_EQ(entries("CModuleArenaCardEdit").size(), 1u);
  // A full draft asks for no further round; the count of 12 comes from the accepted pick and not
  // from another server answer.
  EXPECT_EQ(sentTo(kPlain).size(), 1u);
  EXPECT_EQ(view()->progressTF()->text(), "12 / 12");
  const rt::Value params = entries("CModuleArenaCardEdit")[0];
  EXPECT_EQ(params.get("cardlist").size(), 12u);
  EXPECT_EQ(params.get("cardlist")[11].toNumber(), 803);
  ASSERT_TRUE(params.get("enterCallback").isFunction());
  // This plays the editor's part: the draft stays entered beneath it and closes only when this
  // callback is run.
  params.get("enterCallback").call();
  EXPECT_FALSE(draft()->isEnter());
}

TEST_F(ArenaDrawTest, AShortOfferIsNotShownAndOnlyCloseWorks) {
  // Two ids are too few for an offer, so the screen comes up without cards to choose from.
  enter(rt::Value(), round(ids({301, 701}), 0));
  ASSERT_TRUE(view());
  // Sixty frames give an entry animation time to run, so the locked picks below mean that none was
  // started.
  frames(60);
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(view()->allowSubmit());
  select(0);
  tapFace(0);
  EXPECT_TRUE(sentTo(kDraw).empty());
  EXPECT_TRUE(entries("CModuleCardShow").empty());
  view()->main()->getButton("closeBtn")->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_FALSE(draft()->isEnter());
}

TEST_F(ArenaDrawTest, LeavingReleasesTheArtAndLateRepliesDoNothing) {
  enter(rt::Value(), round(ids({301, 701, 803}), 0));
  untilPicks();
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaDrawView::LIBRARY), 1);
  select(0);
  // The id is kept before leaving, because the reply has to arrive when the view that asked is
  // gone.
  auto late = sentTo(kDraw).back().id;
  CEngine::exitModule(CModuleArenaDraw::NAME);
  frames(3);
  EXPECT_FALSE(view());
  EXPECT_EQ(StarlingSwfManager::o()->count(ArenaDrawView::LIBRARY), 0);
  session->reply(late, rt::Value::object({{"status", 200}}));
  frames(60);
  // An accepted pick would normally lead to the next round's query; the count of one shows that
  // the late reply set nothing going.
  EXPECT_TRUE(sentTo(kPlain).size() == 1u);
}

}  // namespace
