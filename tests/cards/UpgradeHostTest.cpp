// The workshop host: which owned cards it offers, the callback it takes, the scene it shows and leaves.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "rt/System.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CModuleCardUpgraderStarling.h"
#include "upgrade/CardUpgradeScreens.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

// Drives the workshop host on a GPU engine: the tests fill the shared card and deck data, enter
// the module with a target, an awakening flag and sometimes a callback, and look at the scene, the
// view and the candidates that result. Loading and leaving both take frames, so a test steps
// frames until the network overlay is gone before it looks, and again after the exit. The two
// candidate filters are also called directly, without entering the module. Owned cards are told
// apart by order id, since several may share a card id.
rt::Value ownedCard(double orderId, double cardId, rt::Value extra = rt::Value::object()) {
  rt::Value o = rt::Value::object({{"cardorderid", orderId}, {"cardid", cardId}, {"level", 1}, {"rarity", 2},
                                   {"groupid", 1}, {"elementalid", 1}, {"awaken", 0}});
  // The extra fields are written last and so replace the defaults: an extra rarity of 3 wins over
  // the 2 above.
  for (const auto& [k, v] : extra.entries()) o.set(k, v);
  return rt::Value(std::make_shared<UserCardData>(o));
}
// The content lists order ids of owned cards, not card ids.
rt::Value inDeck(double id, std::vector<double> content) {
  rt::Value ids = rt::Value::array();
  for (double c : content) ids.push(c);
  return rt::Value(std::make_shared<DeckData>(
      rt::Value::object({{"uid", 1}, {"deckid", id}, {"isdefault", 0}, {"deckcontent", ids}})));
}
// Keeps the order of the list, so a comparison checks the sequence of the candidates as well as
// their presence.
std::vector<double> candidateIds(const rt::Value& cards) {
  std::vector<double> out;
  for (const auto& v : cards.items()) out.push_back(v.as<UserCardData>()->cardOrderId());
  return out;
}

}  // namespace

class UpgradeHostTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    // Libraries remembered from an earlier test are dropped before the bundle path is set, so this
    // test loads its own.
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    // Starts with no cards and no decks; a test sets what it needs before it enters the module or
    // calls a filter.
    CEngine::setData("CDataCards", rt::Value::array());
    CEngine::setData("CDataDeck", rt::Value::array());
  }
  void TearDown() override {
    // Some tests leave the module themselves, so the exit is made only while it is still entered.
    // The frames that follow let it finish before the art library is disposed of.
    if (host()->isEnter()) CEngine::exitModule(CModuleCardUpgraderStarling::NAME);
    for (int i = 0; i < 3; ++i) frame();
    StarlingSwfManager::o()->disposeStarlingSwf(CModuleCardUpgraderStarling::ART_LIBRARY, true);
    forgetLoadedLibraries();
    bundle.reset();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleCardUpgraderStarling> host() {
    return std::dynamic_pointer_cast<CModuleCardUpgraderStarling>(
        CEngine::sharedEngine()->moduleManager()->getModule(CModuleCardUpgraderStarling::NAME));
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  // Waits at most 100 frames for the overlay and gives up without failing, which is why the tests
  // check overlayUp() themselves. One more frame runs after the wait.
  void settle() {
    for (int i = 0; i < 100 && overlayUp(); ++i) frame();
    frame();
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<VFlashStarlingScene> running() const {
    return std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  }

  // Empty while a test uses the built bundle; the failed-load test fills it. It is released only
  // after the module has been left and the library disposed of.
  std::optional<LibraryBundle> bundle;
};

TEST_F(UpgradeHostTest, UpgradeCandidatesLeaveOutHeroesVipCardsDeckCardsAndTheTarget) {
  CEngine::setData("CDataCards",
                   rt::Value::array({ownedCard(7, 10101), ownedCard(1, 1011), ownedCard(2, 10102, rt::Value::object({{"vipcard", true}})),
                                     ownedCard(3, 10103, rt::Value::object({{"vipcard", false}})), ownedCard(4, 10104),
                                     ownedCard(5, 10105), ownedCard(6, 10101), ownedCard(9, 10102)}));
  // Card 5 stands in two decks; the target 7 stands in one.
  CEngine::setData("CDataDeck", rt::Value::array({inDeck(1, {5, 7}), inDeck(2, {5, 6})}));
  // Out go 1 (card id 1011), 2 (vipcard true), 5 and 6 (in decks) and the target 7. Card 9 stays
  // although it shares card id 10102 with the vip card 2, and 3 stays because its vipcard is
  // false.
  EXPECT_EQ(candidateIds(CModuleCardUpgraderStarling::_getFilteredUserCardsArray(7)), (std::vector<double>{3, 4, 9}));
  // Nothing in decks, another target: every plain card but that one.
  CEngine::setData("CDataDeck", rt::Value::array());
  EXPECT_EQ(candidateIds(CModuleCardUpgraderStarling::_getFilteredUserCardsArray(4)), (std::vector<double>{3, 5, 6, 7, 9}));
}

TEST_F(UpgradeHostTest, AwakeningCandidatesShareTheTargetsFirstRaceAndRarity) {
  auto race = [](double g, double g2, double rarity) {
    return rt::Value::object({{"groupid", g}, {"groupid2", g2}, {"rarity", rarity}});
  };
  auto target = ownedCard(1, 10101, race(3, 5, 2));
  CEngine::setData("CDataCards", rt::Value::array({target, ownedCard(2, 10102, race(1, 3, 2)),  // second race matches
                                                   ownedCard(3, 10103, race(5, 0, 2)),  // only the target's second race
                                                   ownedCard(4, 10104, race(3, 0, 3)),  // another rarity
                                                   ownedCard(5, 10105, race(3, 0, 2))}));
  // Card 1 agrees with itself in race and rarity and must still be missing, because it is the
  // target.
  EXPECT_EQ(candidateIds(CModuleCardUpgraderStarling::_getDeeperFilteredUserCardArray(*target.as<UserCardData>())),
            (std::vector<double>{2, 5}));
}

TEST_F(UpgradeHostTest, TheSceneStandsWithBothHalvesAndTheCallbackIsTakenOnlyFromThreeElements) {
  CEngine::setData("CDataCards", rt::Value::array({ownedCard(1, 10101), ownedCard(2, 10102)}));
  struct Case {
    const char* what;
    int elements;  // 2, 3 or 4
    bool function;
    bool called;
  } cases[] = {{"two elements", 2, false, false},
               {"a third that is no function", 3, false, false},
               {"a function third", 3, true, true},
               {"four elements", 4, true, false}};
  for (const auto& c : cases) {
    const size_t depth = VUXDirector::o()->sceneStack().size();
    // The counters are shared with the callback, so they stay valid for as long as the host keeps
    // hold of it.
    auto calls = std::make_shared<int>(0);
    auto seen = std::make_shared<bool>(false);
    rt::Value params = rt::Value::array({ownedCard(1, 10101), false});
    if (c.elements >= 3)
      params.push(c.function ? rt::Value::function([calls, seen](const rt::ValueList&) {
        // Besides counting, the callback notes whether the workshop scene is already the running
        // one, which proves that it is called after the scene is shown.
        ++*calls;
        *seen = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene()) != nullptr;
        return rt::Value();
      })
                             : rt::Value(1));
    // The third element is a function here too, yet it must not be called: the callback counts
    // only when the array has exactly three elements.
    if (c.elements == 4) params.push(rt::Value(2));
    CEngine::enterModule(CModuleCardUpgraderStarling::NAME, params);
    settle();
    EXPECT_FALSE(overlayUp()) << c.what;
    auto scene = running();
    ASSERT_TRUE(scene) << c.what;
    auto view = std::dynamic_pointer_cast<CardUpgradeViewAlt>(host()->view());
    ASSERT_TRUE(view) << c.what;
    EXPECT_EQ(view->parent(), scene->flashScene->normalLayer().get()) << c.what;
    EXPECT_EQ(host()->viewStarling()->parent(), scene->starlingScene->normalLayer().get()) << c.what;
    // The target passed in is a separate object from card 1 in the shared data, so leaving it out
    // has to go by order id and not by identity.
    EXPECT_EQ(candidateIds(view->cardData()[1]), (std::vector<double>{2})) << c.what;
    EXPECT_EQ(*calls, c.called ? 1 : 0) << c.what;
    EXPECT_EQ(*seen, c.called) << c.what;
    CEngine::exitModule(CModuleCardUpgraderStarling::NAME);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth) << c.what;
    EXPECT_EQ(host()->view(), nullptr) << c.what;
    // The count is checked again after the exit, since leaving must not call the callback a second
    // time.
    EXPECT_EQ(*calls, c.called ? 1 : 0) << c.what;
  }
}

TEST_F(UpgradeHostTest, TheAwakeningPathShowsItsOwnScreenWithItsCandidates) {
  CEngine::setData("CDataCards", rt::Value::array({ownedCard(1, 10101), ownedCard(2, 10102, rt::Value::object({{"rarity", 3}})),
                                                   ownedCard(3, 10103)}));
  // The flag is the number 1 here and not true, and it still selects the awakening screen. Card 2
  // drops out because its rarity is 3 against the target's 2.
  CEngine::enterModule(CModuleCardUpgraderStarling::NAME, rt::Value::array({ownedCard(1, 10101), 1}));
  settle();
  auto view = std::dynamic_pointer_cast<CardAwakenViewAlt>(host()->view());
  ASSERT_TRUE(view);
  EXPECT_EQ(candidateIds(view->cardData()[1]), (std::vector<double>{3}));
}

TEST_F(UpgradeHostTest, AFailedLoadShowsNothingOnEitherPathAndTheExitPopsNothing) {
  for (bool awaken : {false, true}) {
    // The second round replaces the first bundle with a fresh one, so both paths start from the
    // same lack of libraries.
    bundle.emplace();  // a bundle without the screen's libraries
    const size_t depth = VUXDirector::o()->sceneStack().size();
    auto before = VUXDirector::o()->runningScene();
    auto calls = std::make_shared<int>(0);
    CEngine::enterModule(CModuleCardUpgraderStarling::NAME,
                         rt::Value::array({ownedCard(1, 10101), awaken, rt::Value::function([calls](const rt::ValueList&) {
                                             ++*calls;
                                             return rt::Value();
                                           })}));
    settle();
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(host()->view(), nullptr);
    EXPECT_EQ(VUXDirector::o()->runningScene(), before);
    EXPECT_EQ(*calls, 0);
    EXPECT_TRUE(loggedWith("nothing shown"));
    // Nothing was pushed, so an exit that popped a scene regardless would take away the one that
    // ran before; the depth and the running scene are compared for that reason.
    CEngine::exitModule(CModuleCardUpgraderStarling::NAME);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth);
    EXPECT_EQ(VUXDirector::o()->runningScene(), before);
  }
}
