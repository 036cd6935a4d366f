// The decomposition host: which owned cards it offers, the four start-up tasks, the scene it shows and
// leaves.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/StarlingSwfManager.h"
#include "artlib/Swf.h"
#include "data/CDataUserInfo.h"
#include "data/DeckData.h"
#include "data/UserCardData.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "rt/System.h"
#include "support/FakeSessionClient.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/ScriptedSession.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeViewStarling.h"
#include "workshop/CModuleDecomposeStarling.h"
#include "workshop/CardDecomposeViewAlt.h"

namespace {

// Builds a card in the plain form the server's reply carries. The extra entries are written last,
// so they can add a flag such as vipcard or replace one of the defaults.
rt::Value cardSource(double orderId, double cardId, double rarity, rt::Value extra = rt::Value::object()) {
  rt::Value o = rt::Value::object({{"cardorderid", orderId}, {"cardid", cardId}, {"level", 1}, {"rarity", rarity},
                                   {"groupid", 1}, {"elementalid", 1}, {"awaken", 0}});
  for (const auto& [k, v] : extra.entries()) o.set(k, v);
  return o;
}
// The same card wrapped as UserCardData, the form kept under CDataCards; replies are built from
// cardSource instead.
rt::Value owned(double orderId, double cardId, double rarity, rt::Value extra = rt::Value::object()) {
  return rt::Value(std::make_shared<UserCardData>(cardSource(orderId, cardId, rarity, std::move(extra))));
}
// The content lists order ids, not card ids: deck(1, {7, 8}) holds the owned cards with order ids
// 7 and 8.
rt::Value deck(double id, std::vector<double> content) {
  rt::Value ids = rt::Value::array();
  for (double c : content) ids.push(c);
  return rt::Value(std::make_shared<DeckData>(
      rt::Value::object({{"uid", 1}, {"deckid", id}, {"isdefault", 0}, {"deckcontent", ids}})));
}
// Reduces a card list to its order ids for comparison, keeping the order. A value that is no array
// gives an empty list.
std::vector<double> orderIds(const rt::Value& cards) {
  std::vector<double> out;
  if (cards.isArray())
    for (const auto& v : cards.items()) out.push_back(v.as<UserCardData>()->cardOrderId());
  return out;
}

}  // namespace

// Runs the module in the real engine against a scripted session, so the tests decide what each
// request is answered with. Engine data, loaded libraries and the bundle setting outlive a single
// test, which is why both SetUp and TearDown put them back.
class DecomposeHostTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    GpuEngineTest::SetUp();
    CEngine::sharedEngine();
    session = connectScriptedSession();
    // Libraries kept from an earlier test would be used again, so they are forgotten before the
    // bundle setting is pointed at the built one.
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    Swf::init(VUXRootNode::o());
    // The shared engine keeps its data between tests, so cards, decks and the fragment balance
    // start out empty here.
    CEngine::setData("CDataCards", rt::Value::array());
    CEngine::setData("CDataDeck", rt::Value::array());
    if (auto u = user()) u->fragment(0);
  }
  void TearDown() override {
    // Leaves the module only if the test has not done so, then runs a few frames so that the exit
    // is over before its art library is disposed.
    if (host()->isEnter()) CEngine::exitModule(CModuleDecomposeStarling::NAME);
    for (int i = 0; i < 3; ++i) frame();
    StarlingSwfManager::o()->disposeStarlingSwf(CModuleDecomposeStarling::ART_LIBRARY, true);
    forgetLoadedLibraries();
    bundle.reset();
    GpuEngineTest::TearDown();
  }
  static std::shared_ptr<CModuleDecomposeStarling> host() {
    return std::dynamic_pointer_cast<CModuleDecomposeStarling>(
        CEngine::sharedEngine()->moduleManager()->getModule(CModuleDecomposeStarling::NAME));
  }
  static std::shared_ptr<CDataUserInfo> user() {
    return std::dynamic_pointer_cast<CDataUserInfo>(
        CEngine::sharedEngine()->dataManager()->getDataModule("CDataUserInfo"));
  }
  // The loading overlay is a module of its own, so it is up exactly while that module is entered.
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  // Runs frames until the overlay is gone, plus one more. The limit of 100 turns an overlay that
  // never closes into a failed check instead of an endless loop.
  void settle() {
    for (int i = 0; i < 100 && overlayUp(); ++i) frame();
    frame();
  }
  // Enters the host and answers its two requests.
  void enter(const rt::Value& fragmentReply, const rt::Value& cardsReply) {
    // Emptied so that only this entry's requests are found below; a test may enter several times,
    // and each entry must send exactly one of each.
    session->sent.clear();
    CEngine::enterModule(CModuleDecomposeStarling::NAME);
    frame();
    auto fragments = requestsTo(*session, CModuleDecomposeStarling::FRAGMENT_ROUTE);
    auto cards = requestsTo(*session, CModuleDecomposeStarling::CARDS_ROUTE);
    ASSERT_EQ(fragments.size(), 1u);
    ASSERT_EQ(cards.size(), 1u);
    session->reply(fragments[0].id, fragmentReply);
    session->reply(cards[0].id, cardsReply);
    settle();
  }
  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::shared_ptr<FakeSessionClient> session;
  // Holds a value only while a case needs a bundle other than the built one.
  std::optional<LibraryBundle> bundle;
};

TEST_F(DecomposeHostTest, OnlyPlainCardsOfRarityFourAndFiveOutsideEveryDeckAreOffered) {
  CEngine::setData("CDataCards",
                   rt::Value::array({owned(9, 10105, 5), owned(1, 10101, 3),  // rarity 3: out
                                     owned(2, 10102, 4), owned(3, 1011, 5),   // a hero: out
                                     owned(4, 10104, 5, rt::Value::object({{"vipcard", true}})),
                                     owned(5, 10104, 5, rt::Value::object({{"bossCard", 1}})),
                                     owned(6, 10106, 4, rt::Value::object({{"vipcard", false}, {"bossCard", 0}})),
                                     owned(7, 10107, 5),   // in two decks
                                     owned(8, 10108, 4)}));  // in one deck
  CEngine::setData("CDataDeck", rt::Value::array({deck(1, {7, 8}), deck(2, {7})}));
  // Card 9 is stored first but comes out last, so the result is sorted and does not follow the
  // stored order. Card 6 stays in because flags of false and 0 count as not set.
  EXPECT_EQ(orderIds(CModuleDecomposeStarling::_getFilteredUserCardsArray()), (std::vector<double>{2, 6, 9}));
  // Every high card in a deck: an empty list.
  CEngine::setData("CDataDeck", rt::Value::array({deck(1, {2, 6, 9}), deck(2, {7, 8})}));
  EXPECT_TRUE(orderIds(CModuleDecomposeStarling::_getFilteredUserCardsArray()).empty());
}

TEST_F(DecomposeHostTest, TheSceneStandsWithTheFreshCardsAndTheFragmentCountIsStored) {
  CEngine::setData("CDataDeck", rt::Value::array({deck(1, {3})}));
  enter(rt::Value::object({{"fragmentInfo", 30}}),
        rt::Value::object({{"allcards", rt::Value::array({cardSource(1, 10101, 3), cardSource(2, 10102, 4),
                                                          cardSource(3, 10103, 5), cardSource(4, 10104, 5)})}}));
  EXPECT_FALSE(overlayUp());
  // The running scene is a pair: the panel goes into the normal layer of the flash scene and the
  // card list into that of the starling scene.
  auto scene = std::dynamic_pointer_cast<VFlashStarlingScene>(VUXDirector::o()->runningScene());
  ASSERT_TRUE(scene);
  auto view = host()->view();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->name(), "CardDecomposeViewStarling");
  EXPECT_EQ(view->parent(), scene->flashScene->normalLayer().get());
  EXPECT_EQ(host()->viewStarling()->parent(), scene->starlingScene->normalLayer().get());
  EXPECT_EQ(view->listview(), host()->viewStarling());
  EXPECT_TRUE(view->movieClip1());
  EXPECT_EQ(view->userFragment(), 30u);
  ASSERT_TRUE(user());
  EXPECT_EQ(user()->fragment(), 30u);
  // The whole reply is stored, while the view is offered only cards 2 and 4: card 1 has rarity 3
  // and card 3 is in the deck.
  EXPECT_EQ(orderIds(CEngine::getData("CDataCards")), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(orderIds(view->cardInfoArray()), (std::vector<double>{2, 4}));
  EXPECT_TRUE(host()->cardInfoArray().sameReference(view->cardInfoArray()));  // a decomposed card leaves both

  // Taken while the scene is up, so leaving must bring the stack down by exactly one.
  const size_t depth = VUXDirector::o()->sceneStack().size();
  CEngine::exitModule(CModuleDecomposeStarling::NAME);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth - 1);
  EXPECT_EQ(host()->view(), nullptr);
}

TEST_F(DecomposeHostTest, AnyFailedTaskShowsNothingAndTheNextEntryStartsOver) {
  const rt::Value goodFragments = rt::Value::object({{"fragmentInfo", 7}});
  const rt::Value goodCards = rt::Value::object({{"allcards", rt::Value::array({cardSource(5, 10105, 5)})}});
  // Each case breaks one of the tasks and leaves the others good. An errcode of 0 still counts as
  // a failure even beside a usable fragment count, so it is the presence of the key that decides.
  // With cardsStored false the old card list must remain.
  struct Case {
    const char* what;
    rt::Value fragments;
    rt::Value cards;
    bool noArt;
    bool cardsStored;
  } cases[] = {
      {"fragment count with errcode 0", rt::Value::object({{"errcode", 0}, {"fragmentInfo", 7}}), goodCards, false, true},
      {"fragment count with an error", rt::Value::object({{"errcode", 500}}), goodCards, false, true},
      {"a fragment count that is no count", rt::Value::object({{"fragmentInfo", "abc"}}), goodCards, false, true},
      {"no fragment count", rt::Value::object(), goodCards, false, true},
      {"cards with errcode 0", goodFragments, rt::Value::object({{"errcode", 0}, {"allcards", rt::Value::array()}}), false,
       false},
      {"cards without a list", goodFragments, rt::Value::object({{"allcards", "[1,"}}), false, false},
      {"the art missing", goodFragments, goodCards, true, true},
  };
  // Order id 1 differs from the 5 in the good reply, so the stored list shows which of the two it
  // came from.
  const rt::Value before = rt::Value::array({owned(1, 10101, 5)});
  for (const auto& c : cases) {
    if (c.noArt) {
      // Art still loaded from an earlier entry would hide the missing library, so it is disposed
      // first and has to be loaded again.
      StarlingSwfManager::o()->disposeStarlingSwf(CModuleDecomposeStarling::ART_LIBRARY, true);
      bundle.emplace();  // a bundle without the screen's libraries
    }
    CEngine::setData("CDataCards", before);
    user()->fragment(3);
    auto running = VUXDirector::o()->runningScene();
    const size_t depth = VUXDirector::o()->sceneStack().size();
    enter(c.fragments, c.cards);
    EXPECT_FALSE(overlayUp()) << c.what;
    EXPECT_EQ(host()->view(), nullptr) << c.what;
    EXPECT_EQ(VUXDirector::o()->runningScene(), running) << c.what;
    // The module stays entered although it shows nothing, so each case has to leave it before the
    // next one can enter.
    EXPECT_TRUE(host()->isEnter()) << c.what;
    EXPECT_TRUE(loggedWith("nothing shown")) << c.what;
    // Still the 3 set above and not the 7 of the good reply: a valid count is not stored when
    // another task fails.
    EXPECT_EQ(user()->fragment(), 3u) << c.what;
    if (!c.cardsStored) {
      EXPECT_EQ(orderIds(CEngine::getData("CDataCards")), (std::vector<double>{1})) << c.what;
    }
    // Leaving pops nothing the module did not push.
    CEngine::exitModule(CModuleDecomposeStarling::NAME);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(VUXDirector::o()->sceneStack().size(), depth) << c.what;
    // Drops the replacement bundle, then the libraries loaded so far, and only then names the
    // built bundle again, so that the next entry loads from it.
    bundle.reset();
    forgetLoadedLibraries();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
  }
  // The next entry starts over and shows the screen.
  enter(goodFragments, goodCards);
  ASSERT_TRUE(host()->view());
  EXPECT_EQ(orderIds(host()->view()->cardInfoArray()), (std::vector<double>{5}));
}
