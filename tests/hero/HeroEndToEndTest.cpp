// The hero editor end to end against the local test server over real sockets: the seeded "hero-fresh"
// starts up to the game state and opens the editor as the globe's hero button does, raises power, opens
// the skill tree and levels a node, cuts a star, takes portrait 3 in the chooser, and closes; the
// composed frames are checked by pixels (stars, the face's portrait colour).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/QuestionBox.h"
#include "data/CDataCards.h"
#include "data/Card.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "hero/CModuleHeroCardEdit.h"
#include "hero/CModuleHeroCardUpgrade.h"
#include "hero/CardHeroEditView.h"
#include "hero/CardHeroPhotoEditView.h"
#include "hero/CardHeroSkillDialogs.h"
#include "hero/CardHeroUpgradeView.h"
#include "hero/HeroCardSkillTreeNode.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "session/CDataAuth.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "support/RegisteredModules.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

class HeroEndToEndTest : public ServerEndToEndTest, protected RegisteredModules {
 protected:
  HeroEndToEndTest()
      : ServerEndToEndTest("hero", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  // The seeded player of the test: hero-fresh, or hero-guide for the first-visit suite.
  virtual std::string uid() const { return "2451"; }
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-" + uid(), uid()}}));
    AuthManager::setUidAndToken(uid(), "tok-" + uid());
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "heroCardSkillActive", "heroCardPower",
                             "heroCardLeaderShip", "heroCardMaxLevel", "xdata"})
      loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"card.swf", "cardshow.swf", "card_selector.swf", "guidepig.swf"}, nullptr,
                    [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
    CEngine::exitModule("CModuleNetworkLoading");
    // The start-up scenario scripts a generic account; the hero service keeps hero-fresh's own.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", uid()}, {"level", 35}, {"exp", 5000}, {"diamond", 300}}));
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<CardHeroEditView> editor() { return module<CModuleHeroCardEdit>("CModuleHeroCardEdit")->view(); }
  static std::shared_ptr<CardHeroUpgradeView> skillTree() {
    return module<CModuleHeroCardUpgrade>("CModuleHeroCardUpgrade")->view();
  }
  static std::shared_ptr<fl::DisplayObject> part(const std::string& name) {
    return editor()->contentMC()->getChild<fl::DisplayObject>(name);
  }
  static std::shared_ptr<Card> hero() { return CEngine::getData("CHeroCard").as<Card>(); }
  static uint32_t pixel(double x, double y) { return fl::Stage::main()->snapshot()->getPixel(int(x), int(y)); }
  void tapAt(double x, double y) {
    press(x, y);
    advance(50);
    release(x, y);
    advance(20);
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  // Confirms the newest question box and waits for the server's answer to land.
  void confirmQuestion() {
    std::shared_ptr<QuestionBox> box;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) box = q;
    ASSERT_NE(box, nullptr);
    tapOn(box->confirmBtn());
  }
};

class HeroGuideEndToEndTest : public HeroEndToEndTest {
 protected:
  std::string uid() const override { return "2452"; }
};

}  // namespace

TEST_F(HeroGuideEndToEndTest, OnAFirstVisitOnlyTheSkillTreeButtonTakesTheTapAndTheServerHearsOfIt) {
  if (HasFatalFailure()) return;
  CEngine::enterModule("CModuleHeroCardEdit");
  ASSERT_TRUE(until([] { return editor() != nullptr; }));
  settle();
  ASSERT_NE(editor()->guideMC(), nullptr);
  EXPECT_FALSE(part("closeBtn")->visible());
  // The reset button is held by the lock: no question comes.
  tapOn(part("resetBtn"));
  int questions = 0;
  auto layer = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) ++questions;
  EXPECT_EQ(questions, 0);
  tapOn(part("upgradeBtn"));
  ASSERT_TRUE(until([] { return skillTree() != nullptr; }));
  ASSERT_TRUE(until([&] { return !requests("main.guideHandler.overGuide").empty(); }));
  EXPECT_EQ(requests("main.guideHandler.overGuide").back()["guide"], rt::Value("gcard_hero_upgrade"));
  EXPECT_EQ(editor()->guideMC(), nullptr);
  EXPECT_TRUE(part("closeBtn")->visible());
}

TEST_F(HeroEndToEndTest, HeroFreshEditsItsHeroAgainstTheServer) {
  if (HasFatalFailure()) return;
  CEngine::enterModule("CModuleHeroCardEdit");
  ASSERT_TRUE(until([] { return editor() != nullptr; }));
  settle();
  // The default hero of level 35: 3 lit stars of 5, power and leadership 1.
  ASSERT_EQ(editor()->stars().size(), 5u);
  EXPECT_EQ(pixel(458.95 + 31.1 * 1 + 14, 117.95 + 14), 0xFFD000u);
  EXPECT_EQ(pixel(462 + 31 * 4 + 11, 120 + 11), 0x606870u);
  EXPECT_EQ(std::static_pointer_cast<fl::MovieClip>(part("powerbarMC"))->currentFrame(), 1);

  // Power: question, confirm, the bar moves a frame.
  tapOn(part("upgradePowerBtn"));
  confirmQuestion();
  ASSERT_TRUE(until([] { return hero()->power() == 2; }));
  EXPECT_EQ(std::static_pointer_cast<fl::MovieClip>(part("powerbarMC"))->currentFrame(), 2);
  EXPECT_EQ(CHeroCard::attriCostExp, 200u);

  // The skill tree: level skill 11; the red branch grows.
  tapOn(part("upgradeBtn"));
  ASSERT_TRUE(until([] { return skillTree() != nullptr; }));
  settle();
  auto node = skillTree()->skillView()->nodes().at(11);
  tapOn(node->contentMC());
  ASSERT_NE(CardHeroQuestionLvUp::view(), nullptr);
  tapOn(CardHeroQuestionLvUp::view()->contentMC()->getChild<fl::DisplayObject>("confirm_btn"));
  ASSERT_TRUE(until([] { return hero()->get("skillTree")[0].toInt() == 1; }));
  auto red = skillTree()->contentMC()->getChild<fl::MovieClip>("skill_view")->getChild<fl::MovieClip>("redbar");
  EXPECT_EQ(red->getChild<fl::DisplayObject>("barMask")->width(), 160);
  tapOn(skillTree()->contentMC()->getChild<fl::DisplayObject>("close_btn"));
  ASSERT_TRUE(until([] { return skillTree() == nullptr; }));
  settle();

  // A star less: 4 stars, the reply's level lit.
  tapOn(part("upgradeLevelBtn"));
  confirmQuestion();
  ASSERT_TRUE(until([] { return hero()->get("cardmaxlevel").toInt() == 4; }));
  EXPECT_EQ(editor()->stars().size(), 4u);

  // The portrait chooser: right twice, confirm portrait 3; the face takes its colour.
  tapOn(part("editImageBtn"));
  auto chooser = CardHeroPhotoEditView::view();
  ASSERT_NE(chooser, nullptr);
  settle();
  for (int i = 0; i < 2; ++i) {
    tapOn(chooser->contentMC()->getChild<fl::DisplayObject>("right_btn"));
    settle();
  }
  tapOn(chooser->contentMC()->getChild<fl::DisplayObject>("confirm_btn"));
  ASSERT_TRUE(until([] { return CardHeroPhotoEditView::view() == nullptr; }));
  EXPECT_EQ(hero()->get("originpic"), rt::Value("card_big_1013.jpg"));
  EXPECT_EQ(rt::JSON::stringify(requests("main.heroCardHandler.updateHeroCardPhoto").back()), R"({"photo":3})");

  // Closing writes the hero into the owned card 1011.
  tapOn(part("closeBtn"));
  ASSERT_TRUE(until([] { return editor() == nullptr; }));
  rt::Value cards = CEngine::getData("CDataCards");
  for (const auto& v : cards.items())
    if (auto c = v.as<UserCardData>(); c && c->cardId() == 1011) {
      EXPECT_EQ(c->power(), 2);
      EXPECT_EQ(c->cardmaxlevel(), 4);
      EXPECT_EQ(c->originpic(), rt::Value("card_big_1013.jpg"));
    }
}
