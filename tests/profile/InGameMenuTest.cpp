// The in-game menu over the sample menu art: its scene, buttons, badge, the bind-info query, the maker's
// page, the quit order, and a menu left before its art.
#include "data/AchDataManager.h"
#include "profile/CModuleMenu.h"
#include "profile/SystemView.h"
#include "profile/TutorialView.h"
#include "rt/Http.h"
#include "rt/System.h"
#include "session/CDataAuth.h"
#include "ui/ShopServices.h"
#include "ui/common/BreakFruitManager.h"
#include "ProfileFixture.h"

namespace {

// Stands in for the login state: records what held when it was entered.
class NotLoginStandIn : public CStateBase {
  KESTROVE_CLASS(NotLoginStandIn, CStateBase, "kestrove.tests")
 public:
  NotLoginStandIn() : CStateBase("CStateNotLogin") {}
  std::vector<std::string> seen;

 protected:
  // Reads the menu and the login at the moment of entry, so seen shows what quitting had already
  // done before it switched states, not merely how things ended up.
  void onEnter(const rt::Value& params) override {
    CStateBase::onEnter(params);
    auto menu = CEngine::sharedEngine()->moduleManager()->getModule("CModuleMenu");
    seen.push_back(std::string("menu ") + (menu && menu->isEnter() ? "entered" : "left"));
    seen.push_back("uid " + AuthManager::getUid() + ", token " + rt::JSON::stringify(AuthManager::getToken()));
  }
};

class InGameMenuTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    bundle->copySample("menu.swf");
    // Libraries kept from an earlier test are forgotten, so the menu art has to be loaded again
    // and openMenu must let the clock run before a view exists.
    forgetLoadedLibraries();
    gifts = std::make_shared<GiftBoxes::Recorder>();
    GiftBoxes::install(gifts);
    handbook = record("CModuleHandbook");
    achievements = record("CModuleAchViewerStarling");
    // These flags are static and outlive a test, so SetUp gives them known values and TearDown
    // puts them back to false.
    BreakFruitManager::isValid = true;
    AchDataManager::hasNewAch(false);
  }
  void TearDown() override {
    // The quit test and the early-exit test have already left the menu by now, hence the check.
    if (entered(CModuleMenu::NAME)) CEngine::exitModule(CModuleMenu::NAME);
    GiftBoxes::install(nullptr);
    BreakFruitManager::isValid = false;
    AchDataManager::hasNewAch(false);
    rt::Settings::o().unset(MenuView::MAKER_PAGE_SETTING);
    ProfileTest::TearDown();
  }
  static std::shared_ptr<CModuleMenu> menu() { return module<CModuleMenu>(CModuleMenu::NAME); }
  // A failed ASSERT here returns from this helper only; the calling test would carry on without a
  // view.
  void openMenu() {
    CEngine::enterModule(CModuleMenu::NAME);
    advance(1000);
    ASSERT_TRUE(menu()->view());
  }
  // Looks the button up in the present view, so it may be called only after openMenu has
  // succeeded.
  static std::shared_ptr<fl::DisplayObject> button(const char* name) {
    return menu()->view()->movieClip()->getChild<fl::DisplayObject>(name);
  }
  std::shared_ptr<GiftBoxes::Recorder> gifts;
  std::shared_ptr<RecordingModule> handbook, achievements;
};

TEST_F(InGameMenuTest, ItsSceneAndButtons) {
  for (bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    // The flag is set before the menu is entered, since the two gift buttons are expected to show
    // or hide by it as the menu opens.
    BreakFruitManager::isValid = valid;
    openMenu();
    EXPECT_EQ(VUXDirector::o()->currentFlashScene(), menu()->scene());
    EXPECT_FALSE(button("moreAppsBtn")->visible());
    EXPECT_EQ(button("dhmBtn")->visible(), valid);
    EXPECT_EQ(button("sbmBtn")->visible(), valid);
    CEngine::exitModule(CModuleMenu::NAME);
    advance(1000);
    EXPECT_EQ(VUXDirector::o()->currentFlashScene(), base);
  }
  // The loop ended with isValid false, so dhmBtn and sbmBtn are hidden in this menu. Their clicks
  // still reach the handlers because click dispatches the event straight to the object.
  openMenu();
  click(button("galleryBtn"));
  click(button("achievementBtn"));
  click(button("dhmBtn"));
  click(button("sbmBtn"));
  EXPECT_EQ(handbook->entered.size(), 1u);
  EXPECT_EQ(achievements->entered.size(), 1u);
  EXPECT_EQ(gifts->calls, (std::vector<std::string>{"DHMBox.pop", "SBMBox.pop"}));
  click(button("tutorialBtn"));
  ASSERT_TRUE(menu()->view()->tutorialView());
  EXPECT_EQ(menu()->view()->tutorialView()->parent(), menu()->view().get());
}

TEST_F(InGameMenuTest, TheBadgeFollowsTheFlagAtBuildAndOnEachReturn) {
  AchDataManager::hasNewAch(true);
  openMenu();
  auto badge = button("achNewIcon");
  EXPECT_TRUE(badge->visible());
  AchDataManager::hasNewAch(false);
  EXPECT_TRUE(badge->visible());  // not while it stays on the stage
  auto view = menu()->view();
  // The parent is fetched first because a removed view no longer has one; taking the view off and
  // putting it back is the return that makes the badge read the flag again.
  auto parent = view->parent();
  parent->removeChild(view);
  parent->addChild(view);
  EXPECT_FALSE(badge->visible());
}

TEST_F(InGameMenuTest, TheSettingsOpenOnlyOnAGoodBindInfoReply) {
  openMenu();
  // A refused query tells the player (the server's text, else the connection-failure text).
  struct Case {
    const char* reply;
    const char* told;
  } refusals[] = {
      {R"({"errcode": 0})", "未知错误"},
      {R"({"errcode": 202})", "连接服务器失败，请检查网络后重试。"},
      {R"({"errcode": 500, "errmsg": "绑定服务维护中"})", "绑定服务维护中"},
      // A reply without the two states, or with states of the wrong types, is no answer either.
      {R"({})", "未知错误"},
      {R"({"weiboStatus": null, "qqStatus": "x20", "weiboNickname": 7})",
       "未知错误"},
  };
  for (const auto& c : refusals) {
    // Every round sends a query of its own, and the overlay must be up until that query is
    // answered. Closing the boxes at the end keeps the next comparison to a single text.
    click(button("systemBtn"));
    EXPECT_TRUE(overlay());
    ASSERT_TRUE(answer(MenuView::BIND_INFO_ROUTE, c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(menu()->view()->systemView());
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told}) << c.reply;
    closeBoxes();
  }
  // A state may come as a numeric string or as a number. Here "100" for weibo hides its bind
  // button, while 20 for QQ leaves its button on show; an empty nickname does not spoil the reply.
  click(button("systemBtn"));
  ASSERT_TRUE(answer(MenuView::BIND_INFO_ROUTE,
                     R"({"weiboStatus": "100", "qqStatus": 20, "weiboNickname": "微博君", "qqNickname": ""})"));
  auto panel = menu()->view()->systemView();
  ASSERT_TRUE(panel);
  advance(10);
  EXPECT_FALSE(panel->bindWeiboBtn()->visible());
  EXPECT_TRUE(panel->bindQQBtn()->visible());
}

TEST_F(InGameMenuTest, TheMakersPageOpensOnlyWhenSet) {
  openMenu();
  // The list of opened addresses may already hold entries, so only its growth is compared.
  size_t before = rt::navigatedURLs().size();
  click(button("weiboBtn"));
  EXPECT_EQ(rt::navigatedURLs().size(), before);
  // Set while the menu is already open, which shows that the setting is read at the click and not
  // when the menu is built.
  rt::Settings::o().set(MenuView::MAKER_PAGE_SETTING, "http://127.0.0.1:3001/maker");
  click(button("weiboBtn"));
  ASSERT_EQ(rt::navigatedURLs().size(), before + 1);
  EXPECT_EQ(rt::navigatedURLs().back(), "http://127.0.0.1:3001/maker");
}

TEST_F(InGameMenuTest, QuitLeavesTheMenuClosesTheLinkAndForgetsTheLogin) {
  auto states = CEngine::sharedEngine()->stateManager();
  states->unregister(rt::Value("CStateNotLogin"));
  auto standIn = std::make_shared<NotLoginStandIn>();
  states->register_(rt::Value(std::static_pointer_cast<CModuleBase>(standIn)));
  CEngine::enterDataModule("CDataAuth");
  // A real uid and token are put in place so that "uid 0, token null" can only come from quitting.
  AuthManager::setUidAndToken("2851", "tok");
  openMenu();
  click(button("quitBtn"));
  EXPECT_EQ(session->disconnects, std::vector<bool>{false});
  EXPECT_EQ(standIn->seen, (std::vector<std::string>{"menu left", "uid 0, token null"}));
  EXPECT_EQ(states->currentStateName(), "CStateNotLogin");
}

TEST_F(InGameMenuTest, AMenuLeftBeforeItsArtPushesNothingLater) {
  // Entered and left without moving the clock; the second that follows gives the art time to
  // arrive for a menu that is gone.
  CEngine::enterModule(CModuleMenu::NAME);
  CEngine::exitModule(CModuleMenu::NAME);
  advance(1000);
  EXPECT_FALSE(menu()->view());
  EXPECT_EQ(VUXDirector::o()->currentFlashScene(), base);
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
}

}  // namespace
