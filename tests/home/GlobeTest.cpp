// The globe, the mountain layer, the home buttons and the background over the sample home art.
#include <cmath>
#include <numbers>

#include "HomeFixture.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "home/BgButton.h"
#include "home/MainSceneBg.h"
#include "kernel/CModuleManager.h"
#include "services/FeatureServices.h"
#include "support/RegisteredModules.h"
#include "tw/TweenLite.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

class GlobeTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadLook();
    // The dialogue module is recorded: these tests end where a drama would begin.
    RegisteredModules::record("CModuleDRAMA");
  }
  std::shared_ptr<MainSceneBg> background() {
    auto bg = std::make_shared<MainSceneBg>();
    onStage()->addChild(bg);
    return bg;
  }
  static gpu::Point centreOf(const gpu::DisplayObject& o) {
    gpu::Rectangle r = o.getBounds(nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
};

TEST_F(GlobeTest, TurnsClampAndTurnToDoesNot) {
  EXPECT_EQ(BgEarth::getMaxX(), 367.99999999999994);
  EXPECT_EQ(BgEarth::getMinX(), -360);
  struct Case {
    const char* name;
    std::function<double(MainSceneBg&)> act;
    double earthDeg, mountDeg;
  } cases[] = {
      {"turn(-10) from the start", [](MainSceneBg& b) { return b.turn(-10, false); }, -42.9996, 0.22},
      {"turn(10) from the start", [](MainSceneBg& b) { return b.turn(10, false); }, -44, 0},
      {"turnTo(368)", [](MainSceneBg& b) { return b.turnTo(368); }, -36.8, -8.096},
      {"turnTo(400)", [](MainSceneBg& b) { return b.turnTo(400); }, -40, -8.8},
      {"turnTo(-360)", [](MainSceneBg& b) { return b.turnTo(-360); }, 36, 7.92},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bg = background();
    const double answer = c.act(*bg);
    EXPECT_NEAR(answer / kDeg, c.earthDeg, 1e-3);
    EXPECT_NEAR(bg->bgEarth()->angle() / kDeg, c.earthDeg, 1e-3);
    EXPECT_NEAR(bg->bgMount()->angle() / kDeg, c.mountDeg, 1e-3);
    bg->removeFromParent(true);
  }
}

TEST_F(GlobeTest, ATweenedTurnReplacesTheRunningOne) {
  auto bg = background();
  const double first = bg->turn(-100);
  frames(100);
  // The second turn starts where the first one has got to, and ends where it says.
  const double mid = bg->bgEarth()->angle();
  ASSERT_GT(mid, BgEarth::START_ROTATION);
  ASSERT_LT(mid, first);
  const double target = bg->turn(-100);
  EXPECT_NEAR(target, mid + 100 * BgItem::rSpeed, 1e-9);
  frames(600);
  EXPECT_NEAR(bg->bgEarth()->angle(), target, 1e-9);
}

TEST_F(GlobeTest, ButtonsTakeTheirHitAreaZoomAndHide) {
  auto swf = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::crtStarlingAsset());
  ASSERT_TRUE(swf);
  struct Case {
    const char* symbol;
    const char* named;
    double w, h;
  } cases[] = {{"spr_ms_friendb", "spr_ms_friend", 180, 150},
               {"spr_ms_herob", "spr_ms_hero", 160, 180},
               {"spr_ms_friendb", "spr_ms_nothing", 78, 83},
               {"spr_ms_storyb", "", -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol + std::string(" ") + c.named);
    auto layer = std::make_shared<gpu::Sprite>();
    onStage()->addChild(layer);
    auto skin = swf->createDisplayObject(c.symbol);
    skin->setName(c.named);
    skin->setX(300);
    skin->setY(200);
    layer->addChild(skin);
    int clicks = 0;
    auto b = BgButton::make(skin, [&] { ++clicks; });
    frame();
    // Without "touchmc" the skin is the icon and gives the size.
    const double w = c.w < 0 ? skin->width() : c.w, h = c.h < 0 ? skin->height() : c.h;
    EXPECT_NEAR(b->width(), w, 1e-6);
    EXPECT_NEAR(b->height(), h, 1e-6);
    // The press zooms the skin about its pivot (the centre of its picture); the button keeps its size.
    const gpu::Point before = skin->localToGlobal({skin->pivotX(), skin->pivotY()});
    const gpu::Point at = centreOf(*b);
    press(at.x, at.y);
    EXPECT_NEAR(skin->scaleX(), 1.1, 1e-9);
    EXPECT_NEAR(b->width(), w, 1e-6);
    if (b->touchMc()) {
      const gpu::Point after = skin->localToGlobal({skin->pivotX(), skin->pivotY()});
      EXPECT_NEAR(after.x, before.x, 1e-6);
      EXPECT_NEAR(after.y, before.y, 1e-6);
      EXPECT_NE(skin->pivotX(), 0);
    }
    release(at.x, at.y);
    EXPECT_EQ(skin->scaleX(), 1);
    EXPECT_EQ(clicks, 1);
    // Hiding the button hides its skin, wherever the skin lives.
    b->setVisible(false);
    EXPECT_FALSE(skin->visible());
    b->setProperty("visible", rt::Value(true));
    EXPECT_TRUE(skin->visible());
    layer->removeFromParent(true);
  }
}

TEST_F(GlobeTest, AButtonWithoutActionZoomsAndDoesNothing) {
  auto swf = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::crtStarlingAsset());
  auto skin = swf->createDisplayObject("spr_ms_xsb");
  skin->setName("spr_ms_xs");
  onStage()->addChild(skin);
  auto b = BgButton::make(skin, nullptr);
  frame();
  const gpu::Point at = centreOf(*b);
  press(at.x, at.y);
  EXPECT_NEAR(skin->scaleX(), 1.1, 1e-9);
  release(at.x, at.y);
  EXPECT_EQ(skin->scaleX(), 1);
  ASSERT_TRUE(b->labelMc());
  EXPECT_FALSE(b->labelMc()->visible());
}

TEST_F(GlobeTest, StarsOnlyAtNightAboveTheClouds) {
  struct Case {
    int h, m;
    bool stars;
  } cases[] = {{17, 59, false}, {18, 0, true}, {5, 59, true}, {6, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m));
    setLocalTime(c.h, c.m);
    auto bg = background();
    EXPECT_EQ(bg->star() != nullptr && bg->star()->parent() == bg.get(), c.stars);
    EXPECT_FALSE(bg->clouds()->touchable());
    if (c.stars) {
      EXPECT_EQ(bg->getChildIndex(bg->star().get()), bg->getChildIndex(bg->clouds().get()) + 1);
      auto star = bg->star();
      bg->addStar();
      EXPECT_EQ(bg->star(), star);
      bg->removeStar();
      EXPECT_EQ(bg->star()->parent(), nullptr);
      bg->addStar();
      EXPECT_EQ(bg->star(), star);
    }
    bg->removeFromParent(true);
  }
}

// The friends module, recording how it is entered (the globe's button is what this test checks).
class GlobeFriendsStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(GlobeFriendsStandIn, CModuleBase, "kestrove.tests")
 public:
  GlobeFriendsStandIn() : CModuleRecordingPlaceholder("CModulFriend") {}
};

TEST_F(GlobeTest, UnlockFlagsChooseTheButtonsAndClicksTheirModules) {
  auto modules = CEngine::sharedEngine()->moduleManager();
  modules->unregister(rt::Value("CModulFriend"));
  modules->register_<GlobeFriendsStandIn>();
  auto bg = background();
  auto earth = bg->bgEarth();
  earth->setButtonVisible();
  // No flag is up: only the story entry, the boss and the friends (the mail flag starts up) show.
  EXPECT_FALSE(earth->taskBtn()->visible());
  EXPECT_FALSE(earth->fightBtn()->getSkin()->visible());
  EXPECT_TRUE(earth->activityBtn()->visible());
  EXPECT_TRUE(earth->eventBtn()->visible());
  EXPECT_TRUE(earth->friendBtn()->visible());
  EXPECT_FALSE(earth->enstrongBtn()->visible());
  EXPECT_FALSE(earth->unionBtn()->visible());
  // The friend check answered yes: the friends open with the flag, and keep it after the dot clears.
  for (const auto& s : sentTo("main.friendHandler.checkHaveUnhandleRequest")) session->reply(s.id, rt::JSON::parse(R"({"res": true})"));
  EXPECT_TRUE(earth->hasNewFriendRequest());
  EXPECT_TRUE(earth->friendBtn()->badge("reddot")->visible());
  const size_t before = entries("CModulFriend");
  earth->friendBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  earth->friendBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(entries("CModulFriend") - before, 2u);
  EXPECT_FALSE(earth->friendBtn()->badge("reddot")->visible());
  EXPECT_TRUE(earth->hasNewFriendRequest());
  // The story entry: "guidetype" 1 and guide2 below step 5 open the prelude.
  earth->activityBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_EQ(entries("CModuleWorldPrelude"), 1u);
}

TEST_F(GlobeTest, TheBossAsksTheLevelThenTheServer) {
  auto bg = background();
  auto earth = bg->bgEarth();
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 29}}));
  earth->eventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  EXPECT_TRUE(sentTo("main.bossHandler.isBossAlive").empty());
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 35}}));
  struct Case {
    const char* reply;
    const char* shown;
  } cases[] = {{R"({"isBossAlive": false})", BgEarth::NO_BOSS_TEXT},
               {R"({"isBossAlive": false, "msg": "<b>later</b>"})", "<b>later</b>"},
               {R"({"errcode": 203})", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    earth->eventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
    session->replyLast(rt::JSON::parse(c.reply));
    EXPECT_TRUE(sentTo("main.bossHandler.getDramaPlayed").empty());
  }
  // Alive, drama not played: the drama, then the server is told, then the boss.
  earth->eventBtn()->dispatchEventWith(gpu::Event::TRIGGERED);
  session->replyLast(rt::JSON::parse(R"({"isBossAlive": true})"));
  ASSERT_EQ(sentTo("main.bossHandler.getDramaPlayed").size(), 1u);
  session->replyLast(rt::JSON::parse(R"({"result": {"played": false}})"));
  EXPECT_EQ(entries("CModuleDRAMA"), 1u);
  EXPECT_EQ(entries("CModuleBoss"), 0u);
}

}  // namespace

namespace {

TEST_F(GlobeTest, TheGlobeIsBuiltOnce) {
  auto bg = std::make_shared<MainSceneBg>();
  onStage()->addChild(bg);
  auto earth = bg->bgEarth();
  // One layer sprite, one "ui", each button's skin on it once.
  EXPECT_EQ(earth->numChildren(), 1);
  EXPECT_EQ(earth->content()->numChildren(), 1);
  auto ui = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(earth->ui());
  int friends = 0;
  for (int i = 0; i < ui->numChildren(); ++i) friends += ui->getChildAt(i)->name() == "spr_ms_friend";
  EXPECT_EQ(friends, 1);
}

}  // namespace
