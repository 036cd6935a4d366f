// The upgrade screen's first-time tutorial over both halves of its scene, driven by presses on the lock
// targets only: the tutorial card first, the press through the first row's lock to the GPU row, the
// upgrade and its result, the closing explanation and reward; an upgrade it cannot finish; the cases
// without it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FaceFixture.h"
#include "UpgradeFixture.h"
#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "cards/CardViewStarling.h"
#include "common/MessageBox.h"
#include "common/NoMoneyDialog.h"
#include "common/QuestionBox.h"
#include "common/RewardBoxMsg.h"
#include "data/GuideService.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "rewards/RewardBoxCard.h"
#include "rt/Json.h"
#include "guide/GuideManager.h"
#include "guide/LockButtonView.h"
#include "support/Pointer.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"
#include "ui/VUXList.h"
#include "ui/VUXScene.h"
#include "upgrade/CardItemRendererStarling.h"
#include "upgrade/CardUpgradeAnimationView.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

using Ids = std::vector<double>;

class UpgradeTutorialTest : public GpuFaceTest {
 protected:
  void SetUp() override {
    GpuFaceTest::SetUp();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    session = connectScriptedSession();
    loadUpgradeTables();
    // The tutorial card 2001 (type 200, levels 1 and 2).
    rt::Value rows = CEngine::assetManager()->getObject("cardbase");
    rows.push(upgradeRow(2001, 200, 1, 2, 1));
    rows.push(upgradeRow(2002, 200, 2, 2, 1));
    rt::Value lang = CEngine::assetManager()->getObject("lang_cn");
    lang.push(rt::Value::object({{"langid", "CARD_NAME_200"}, {"lang_cn", "CARD_NAME_200"}}));
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    storage = std::filesystem::temp_directory_path() / ("kestrove_upgrade_guide_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    rt::Settings::o().set("storage", storage.string());
    rt::Settings::o().set("platform", "Android");
    UmengameManager::InitializeUmengame("0123456789abcdef01234567", ReportPolicy::SEND_ON_EXIT, "App Store");
    bool done = false;
    CClass::loadSwf({"card_lib.swf", "guidepig.swf", "msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    for (int i = 0; i < 100 && !done; ++i) frame();
    ASSERT_TRUE(done);
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY}) {
      bool loaded = false;
      StarlingSwfManager::o()->loadStarlingSwf(lib, [&] { loaded = true; });
      for (int i = 0; i < 200 && !loaded; ++i) frame();
      ASSERT_TRUE(loaded) << lib;
    }
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
    closePanel = gpu::EventListener([this](gpu::Event&) { ++panelsClosed; });
    CEventBus::sharedBus()->addEventListener(CardUpgradeViewAlt::CLOSE_PANEL_EVENT, closePanel);
  }
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener(CardUpgradeViewAlt::CLOSE_PANEL_EVENT, closePanel);
    GuideManager::inst()->unlock();
    if (scene) {
      VUXDirector::o()->popScene();
      for (int i = 0; i < 3; ++i) frame();
    }
    screen.reset();
    listView.reset();
    scene.reset();
    StarlingSwfManager::o()->disposeStarlingSwf(CardViewStarling::LIBRARY, true);
    StarlingSwfManager::o()->disposeStarlingSwf(CardUpgradeViewStarling::LIBRARY, true);
    fl::Stage::main()->removeChildren();
    CardDataManager::_reset();
    std::error_code ec;
    std::filesystem::remove_all(storage, ec);
    GpuFaceTest::TearDown();
  }
  // The screen over the target 9001 (order id 1, 30 experience) with these candidates, on a scene of
  // its own as the host shows it.
  void open(std::vector<rt::Value> candidates) {
    rt::Value list = rt::Value::array();
    for (auto& c : candidates) list.push(c);
    listView = std::make_shared<CardUpgradeViewStarling>();
    screen = std::make_shared<CardUpgradeViewAlt>(rt::Value::array({owned(1, 9001, 1, 30), list}), listView);
    scene = std::make_shared<VFlashStarlingScene>();
    scene->flashScene->normalLayer()->addChild(screen);
    scene->starlingScene->normalLayer()->addChild(listView);
    VUXDirector::o()->pushScene(scene, nullptr, false);
    for (int i = 0; i < 3; ++i) frame();
  }
  static std::vector<rt::Value> spares() { return {owned(2, 9201, 1), owned(3, 2001, 1), owned(4, 9001, 1)}; }
  Ids listed() const {
    Ids out;
    for (const auto& e : screen->dataProvider().items()) out.push_back(e.as<Card>()->get("cardorderid").toNumber());
    return out;
  }
  std::vector<std::string> analytics() const {
    std::ifstream in(storage / "analytics.jsonl");
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
      if (rt::Value v = rt::JSON::parse(line); v["function"].toString() == "event") events.push_back(v["arguments"][0].toString());
    return events;
  }
  std::shared_ptr<fl::DisplayObject> part(const char* name) const {
    return screen->movieClip1()->getChild<fl::DisplayObject>(name);
  }
  // Presses and releases at the object's centre, then lets the GPU engine take the touch.
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    const auto r = o->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
    frame();
  }
  int guideFrame() const { return screen->guideMC()->currentFrame(); }
  size_t reports() const { return requestsTo(*session, "main.guideHandler.overGuide").size(); }
  bool darkened() const {
    for (const char* name : {"filterButton", "sortButton", "allButton", "lazyBtn"})
      if (part(name)->filters().size() != 1) return false;
    return true;
  }
  // The screen as it stands without a tutorial.
  void expectRestored(const char* what) const {
    for (const char* name : {"filterButton", "sortButton", "allButton", "lazyBtn"})
      EXPECT_TRUE(part(name)->filters().empty()) << what << ": " << name;
    EXPECT_TRUE(part("closeButton")->visible()) << what;
    EXPECT_TRUE(listView->list()->isEnabled()) << what;
    EXPECT_FALSE(GuideManager::inst()->lockButtonView()->armed()) << what;
    EXPECT_TRUE(GuideManager::inst()->lockButtonView()->bg()->graphics().empty()) << what << ": no fills";
    EXPECT_FALSE(screen->guideMC() && screen->guideMC()->parent()) << what << ": the art is gone";
    EXPECT_FALSE(screen->tutorialActive()) << what;
  }
  // Runs the result animation to its end and closes it.
  void finishAnimation() {
    auto layer = scene->starlingScene->aboveLayer();
    ASSERT_EQ(layer->numChildren(), 1);
    auto animation = std::dynamic_pointer_cast<CardUpgradeAnimationView>(layer->getChildAt(0));
    ASSERT_TRUE(animation);
    for (int i = 0; i < 400 && !animation->clickLayer(); ++i) frame();
    ASSERT_TRUE(animation->clickLayer());
    gpu::Event triggered(gpu::Event::TRIGGERED);
    animation->clickLayer()->dispatchEvent(triggered);
  }
  template <class Box>
  std::shared_ptr<Box> shown() const {
    return std::dynamic_pointer_cast<Box>(VUXDialogQueue::o()->currentDialog());
  }
  // Closes the message and question boxes on the display root.
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;) {
      auto child = layer->getChildAt(i);
      if (auto m = std::dynamic_pointer_cast<MessageBox>(child); m && !m->closed()) m->close();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(child); q && !q->closed()) q->close();
    }
  }
  void closeShown() {
    if (auto d = std::dynamic_pointer_cast<VUXDialogBase>(VUXDialogQueue::o()->currentDialog())) d->close();
    for (int i = 0; i < 40; ++i) frame();
  }

  std::shared_ptr<FakeSessionClient> session;
  std::filesystem::path storage;
  std::shared_ptr<CardUpgradeViewStarling> listView;
  std::shared_ptr<CardUpgradeViewAlt> screen;
  std::shared_ptr<VFlashStarlingScene> scene;
  gpu::EventListener closePanel;
  int panelsClosed = 0;
};

TEST_F(UpgradeTutorialTest, OneGuidedUpgradeFromTheTutorialCardToTheReward) {
  open(spares());
  // The tutorial card first, the list held still, the art at frame 3, four buttons dark, no close.
  EXPECT_EQ(listed(), (Ids{3, 4, 2}));
  EXPECT_FALSE(listView->list()->isEnabled());
  ASSERT_TRUE(screen->guideMC());
  EXPECT_EQ(guideFrame(), 3);
  EXPECT_TRUE(darkened());
  EXPECT_FALSE(part("closeButton")->visible());
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_C1_CARDTUTORIAL2"}));
  auto lock = GuideManager::inst()->lockButtonView();

  // A press beside the lock does nothing; the art moves on.
  tapOn(part("allButton"));
  EXPECT_EQ(screen->selectCount(), 0u);
  EXPECT_EQ(guideFrame(), 3);
  tapOn(screen->guideMC());
  EXPECT_EQ(guideFrame(), 4);

  // The first row: the lock's target is a display-list rectangle over it with no listener of its own;
  // the press goes through to the GPU row, which selects the tutorial card.
  auto cell = std::dynamic_pointer_cast<CardItemRendererStarling>(listView->GetItemRendererAtIndex(0));
  ASSERT_TRUE(cell);
  const auto rowOnStage = cell->clickLayer()->getBounds(starling->stage().get());
  EXPECT_DOUBLE_EQ(lock->targetRect().x, rowOnStage.x);
  EXPECT_DOUBLE_EQ(lock->targetRect().y, rowOnStage.y);
  tapAt(lock->targetRect().x + 100, lock->targetRect().y + 40);
  frame();
  EXPECT_EQ(screen->selectCount(), 1u);
  EXPECT_TRUE(screen->dataProvider()[0].as<Card>()->get("isSelected").truthy());
  EXPECT_EQ(guideFrame(), 5);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_C1_CARDTUTORIAL2", "EVENT_C1_CARDTUTORIAL3"}));

  // The upgrade button: the upgrade goes out; its result runs the tutorial on in place of a message.
  tapOn(part("upgradeButton"));
  ASSERT_EQ(requestsTo(*session, CardUpgradeViewAlt::UPGRADE_ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(requestsTo(*session, CardUpgradeViewAlt::UPGRADE_ROUTE)[0].msg),
            R"({"cardOid":1,"costCardsOid":[3]})");
  session->replyLast(rt::Value::object({{"cardIdNew", 9001}, {"expNew", 60}, {"cardLevelNew", 1}}));
  EXPECT_EQ(reports(), 0u);
  finishAnimation();
  EXPECT_EQ(reports(), 1u);
  EXPECT_TRUE(GuideService::inst()->isGuide(CardUpgradeViewAlt::GUIDE, 1));
  EXPECT_FALSE(GuideService::inst()->isGuide(CardUpgradeViewAlt::GUIDE, 2));
  EXPECT_FALSE(screen->guideMC()->visible());
  EXPECT_EQ(analytics().back(), "EVENT_C1_CARDTUTORIAL4");
  for (int i = 0; i < 30; ++i) frame();
  auto explained = shown<RewardBoxMsg>();
  ASSERT_TRUE(explained);
  EXPECT_EQ(explained->shownText(), CToolLanguage::o()->getLanguageString("CARD_UPGRADE_MSG_LEVEL_MAX"));
  closeShown();
  EXPECT_TRUE(screen->guideMC()->visible());
  EXPECT_EQ(guideFrame(), 7);
  EXPECT_TRUE(darkened());

  // The last press: the guide's second step, everything restored, the reward, then the panel closes.
  tapOn(screen->guideMC());
  EXPECT_EQ(reports(), 2u);
  EXPECT_TRUE(GuideService::inst()->isGuide(CardUpgradeViewAlt::GUIDE, 2));
  expectRestored("the end");
  for (int i = 0; i < 30; ++i) frame();
  auto reward = shown<RewardBoxCard>();
  ASSERT_TRUE(reward);
  EXPECT_EQ(panelsClosed, 0);
  EXPECT_TRUE(requestsTo(*session, CardUpgradeViewAlt::CARDS_ROUTE).empty());
  closeShown();
  EXPECT_EQ(panelsClosed, 1);
  EXPECT_EQ(requestsTo(*session, CardUpgradeViewAlt::CARDS_ROUTE).size(), 1u);
}

TEST_F(UpgradeTutorialTest, AnUpgradeItCannotFinishEndsItThereAndItComesBack) {
  struct Case {
    const char* what;
    double coins;
    rt::Value reply;  // null: nothing is sent
  } cases[] = {
      {"coins short", 0, nullptr},
      {"a refused upgrade", 100000, rt::Value::object({{"errcode", 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", c.coins}}));
    session->sent.clear();
    open(spares());
    tapOn(screen->guideMC());
    auto lock = GuideManager::inst()->lockButtonView();
    tapAt(lock->targetRect().x + 100, lock->targetRect().y + 40);
    frame();
    tapOn(part("upgradeButton"));
    if (!c.reply.isNullish()) {
      ASSERT_EQ(requestsTo(*session, CardUpgradeViewAlt::UPGRADE_ROUTE).size(), 1u);
      session->replyLast(c.reply);
    } else {
      EXPECT_TRUE(requestsTo(*session, CardUpgradeViewAlt::UPGRADE_ROUTE).empty());
    }
    expectRestored(c.what);
    EXPECT_FALSE(GuideService::inst()->isGuide(CardUpgradeViewAlt::GUIDE, 1));
    EXPECT_EQ(reports(), 0u);
    EXPECT_TRUE(logged(std::string("CardUpgradeViewAlt: the upgrade tutorial ends here (") +
                       (c.reply.isNullish() ? "the coins are short" : "the upgrade was refused") +
                       "); it runs again next time"));
    closeBoxes();
    VUXDirector::o()->popScene();
    for (int i = 0; i < 3; ++i) frame();
    scene.reset();
    // The next opening runs it again.
    open(spares());
    EXPECT_TRUE(screen->tutorialActive());
    EXPECT_EQ(guideFrame(), 3);
    GuideManager::inst()->unlock();
    VUXDirector::o()->popScene();
    for (int i = 0; i < 3; ++i) frame();
    scene.reset();
  }
}

TEST_F(UpgradeTutorialTest, WithoutTheTutorialCardItPointsAtTheFirstRowAsItStands) {
  open({owned(2, 9201, 1), owned(4, 9001, 1)});
  EXPECT_EQ(listed(), (Ids{4, 2}));
  tapOn(screen->guideMC());
  auto cell = std::dynamic_pointer_cast<CardItemRendererStarling>(listView->GetItemRendererAtIndex(0));
  ASSERT_TRUE(cell);
  EXPECT_DOUBLE_EQ(GuideManager::inst()->lockButtonView()->targetRect().y,
                   cell->clickLayer()->getBounds(starling->stage().get()).y);
}

TEST_F(UpgradeTutorialTest, ThePictureLeftPressThroughByTheDeckOverviewStillTakesTheFirstPress) {
  // The deck overview shows the same picture over a card face and lets presses through it. The picture
  // is this test's own: the guide manager lives in the test's runtime, made anew for every test, so its
  // place and input below reach no other test (the file passes in any order: --gtest_shuffle).
  auto picture = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("cardupgrade"));
  ASSERT_TRUE(picture);
  picture->setMouseEnabled(false);
  picture->setMouseChildren(false);
  // Moved so that its introduction (frame 3, amid the list area) lies over the top bar's sort button.
  picture->setX(-380);
  picture->setY(-260);
  open(spares());
  ASSERT_EQ(screen->guideMC(), picture);
  // A press where the picture lies over the darkened sort button is the picture's: the tutorial goes on
  // and the sort button (whose selector would open over a locked screen) never hears of it.
  const auto sort = part("sortButton")->getBounds(fl::Stage::main().get());
  ASSERT_TRUE(picture->getBounds(fl::Stage::main().get()).contains(sort.x + sort.width / 2, sort.y + sort.height / 2));
  int sortTaps = 0;
  rt::EventListener onSort([&](rt::Event&) { ++sortTaps; });
  part("sortButton")->addEventListener(fl::MouseEvent::MOUSE_DOWN, onSort);
  tapOn(part("sortButton"));
  part("sortButton")->removeEventListener(fl::MouseEvent::MOUSE_DOWN, onSort);
  EXPECT_EQ(sortTaps, 0);
  EXPECT_EQ(guideFrame(), 4);
  EXPECT_EQ(analytics(), (std::vector<std::string>{"EVENT_C1_CARDTUTORIAL2"}));
}

TEST_F(UpgradeTutorialTest, TheFirstRowsLockFollowsTheRowWhereTheGpuTreeDrawsIt) {
  open(spares());
  auto cell = std::dynamic_pointer_cast<CardItemRendererStarling>(listView->GetItemRendererAtIndex(0));
  ASSERT_TRUE(cell);
  const auto asLaidOut = cell->clickLayer()->getBounds(starling->stage().get());
  // The GPU half placed and scaled in its scene (a list laid out by another screen, a fitted stage).
  auto layer = scene->starlingScene->normalLayer();
  layer->setX(40);
  layer->setY(-20);
  layer->setScaleX(0.5);
  layer->setScaleY(0.5);
  frame();
  tapOn(screen->guideMC());
  ASSERT_EQ(guideFrame(), 4);
  const auto lock = GuideManager::inst()->lockButtonView()->targetRect();
  EXPECT_NEAR(lock.x, 40 + asLaidOut.x / 2, 1e-6);
  EXPECT_NEAR(lock.y, -20 + asLaidOut.y / 2, 1e-6);
  EXPECT_NEAR(lock.width, asLaidOut.width / 2, 1e-6);
  EXPECT_NEAR(lock.height, asLaidOut.height / 2, 1e-6);
  // A press in the middle of the row as drawn selects the tutorial card and moves the guide on.
  tapAt(lock.x + lock.width / 2, lock.y + lock.height / 2);
  frame();
  EXPECT_EQ(screen->selectCount(), 1u);
  EXPECT_EQ(guideFrame(), 5);
}

TEST_F(UpgradeTutorialTest, NoTutorialOnAnEmptyListOrOnceItIsDone) {
  open({});
  EXPECT_FALSE(screen->guideMC());
  EXPECT_TRUE(logged("CardUpgradeViewAlt: no candidate card to point at; the upgrade tutorial waits for one"));
  EXPECT_TRUE(analytics().empty());
  VUXDirector::o()->popScene();
  for (int i = 0; i < 3; ++i) frame();
  scene.reset();

  for (int i = 0; i < 2; ++i) GuideService::inst()->updateGuide2(CardUpgradeViewAlt::GUIDE);
  open(spares());
  EXPECT_FALSE(screen->guideMC());
  EXPECT_EQ(listed(), (Ids{3, 4, 2})) << "the card type order (200, 900, 920)";
  for (const char* name : {"filterButton", "sortButton", "allButton", "lazyBtn"}) EXPECT_TRUE(part(name)->filters().empty());
  EXPECT_TRUE(part("closeButton")->visible());
  tapOn(part("allButton"));
  EXPECT_EQ(screen->selectCount(), 3u);
}

}  // namespace
