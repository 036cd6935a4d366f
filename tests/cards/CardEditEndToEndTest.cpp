// The deck editor end to end against the local test server over real sockets: the deck players
// "deck-veteran" and "deck-tutorial" connect, the editor is entered the way the deck overview enters it,
// and the player works it by taps at stage points only; the server checks and keeps the saved deck.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cards/CModuleCardEdit.h"
#include "cards/CardEditLists.h"
#include "cards/CardEditView.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "data/DeckData.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

class CardEditEndToEndTest : public ServerEndToEndTest {
 protected:
  // The account and home routes the start-up asks are answered by the game-init scenario.
  CardEditEndToEndTest()
      : ServerEndToEndTest("cardedit",
                           {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  // Connects as the player, loads its guides and decks, and pushes a plain scene to return to.
  void connectAs(const std::string& uid, double viplevel, double level, bool eight) {
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-" + uid, uid}}));
    AuthManager::setUidAndToken(uid, "tok-" + uid);
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    ASSERT_EQ(VFlashRootNode::o()->aboveLayer()->numChildren() > 0 ? "a box or overlay" : "", std::string());
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "playerLevelup", "vip"})
      loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"card.swf", "card_edit.swf", "guidepig.swf", "card_selector.swf"}, nullptr,
                    [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
    bool guides = false;
    GuideService::inst()->getUserGuideInfo([&] { guides = true; });
    ASSERT_TRUE(until([&] { return guides; }));
    CEngine::exitModule("CModuleNetworkLoading");
    ButtonService::inst()->cardEightUnlocked(eight);
    ButtonService::inst()->cardEditUnlocked(true);
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", viplevel}}));
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", level}}));
    CEngine::enterDataModule("CDataDeck");
    ASSERT_TRUE(until([] { return CEngine::getData("CDataDeck").size() == 4; }));
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<CModuleCardEdit> module() {
    return std::static_pointer_cast<CModuleCardEdit>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardEdit"));
  }
  static std::shared_ptr<CardEditView> view() { return module()->view(); }
  void enterEditor(const rt::Value& params) {
    CEngine::enterModule("CModuleCardEdit", params);
    ASSERT_TRUE(until([] { return view() != nullptr; }));
    settle();
  }
  // A tap at a stage point, then the next turns.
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
  // Row i of the open scroll selector, whose n rows are centred (60 px each, at most 7.5 shown).
  void choose(int i, int n) {
    int height = n < 8 ? n * 60 : 450;
    tapAt(480, (640 - height) / 2.0 + 60 * i + 30);
    advance(20);
  }
  static std::vector<double> ids(const rt::Value& arr) {
    std::vector<double> out;
    for (const auto& v : arr.items()) {
      auto c = v.as<UserCardData>();
      out.push_back(c ? c->cardOrderId() : 0);
    }
    return out;
  }
  std::vector<double> deckIds() const { return ids(view()->curDeck()->deckcontent()); }
  std::vector<double> ownedIds() const { return ids(view()->cardSelList()->scrollBox()->dataProvider); }
  // The player's decks as the server now holds them.
  rt::Value serverDecks() {
    rt::Value reply;
    CRemoteCall::o()->request("main.deckHandler.getAllDecks", rt::Value::object(),
                              [&](const rt::Value& r) { reply = r; });
    EXPECT_TRUE(until([&] { return reply.isObject(); }));
    return reply["alldecks"];
  }
  static constexpr double kOwnedX = 66;
  static double ownedY(int i) { return 65 + 60 + i * 140; }
  static double deckX(int i) { return 190 + (i % 4) * 187 + 92; }
  static double deckY(int i) { return 200 + (i / 4) * 210; }

  std::shared_ptr<VFlashLayerScene> base;
};

TEST_F(CardEditEndToEndTest, TheVeteranReworksDeckTwoAndTheServerKeepsIt) {
  connectAs("2002", 2, 15, true);
  if (HasFatalFailure()) return;
  enterEditor(rt::JSON::parse(R"({"deckId": 2})"));
  EXPECT_EQ(deckIds(), (std::vector<double>{301, 302, 303, 304, 305, 306, 307, 308}));
  EXPECT_EQ(ownedIds().size(), 12u);
  EXPECT_EQ(view()->levelTotalText()->text(), "11 (VIP2) / 50");

  // A card out: seven and an empty slot, the count red; one in again.
  tapAt(deckX(6), deckY(6));
  EXPECT_EQ(deckIds(), (std::vector<double>{301, 302, 303, 304, 305, 306, 308, 0}));
  EXPECT_EQ(view()->cardNumsText()->text(), "7");
  EXPECT_EQ(view()->cardNumsText()->textColor(), 0xFF0000u);
  EXPECT_EQ(ownedIds()[0], 307);
  tapAt(kOwnedX, ownedY(1));
  EXPECT_EQ(view()->deckCardCount(), 8u);

  // Sort by level, high to low (the sort menu's second row); filter rarity 5 (the bar's last button,
  // the menu's last row).
  tapOn(view()->button("sort_btn"));
  choose(1, 9);
  EXPECT_EQ(view()->selectSortUtil()->curSortType(), 21);
  tapOn(view()->button("filter_btn"));
  advance(20);
  ASSERT_TRUE(view()->filterBar()->visible());
  tapOn(view()->filterBar()->getChild<fl::DisplayObjectContainer>("filterSelBar")->getChildByName("filterRarityBtn"));
  choose(5, 6);
  EXPECT_EQ(ownedIds(), (std::vector<double>{310, 311}));

  // Slot 1 and back: the unsaved moves are gone, the sort and filter stay.
  tapOn(view()->button("switch_cardgroup_btn"));
  choose(0, 4);
  EXPECT_EQ(view()->curDeck()->deckId(), 1);
  EXPECT_EQ(deckIds(), (std::vector<double>{310, 311, 0, 0, 0, 0, 0, 0}));
  tapOn(view()->button("switch_cardgroup_btn"));
  choose(1, 4);
  EXPECT_EQ(deckIds(), (std::vector<double>{301, 302, 303, 304, 305, 306, 307, 308}));
  EXPECT_EQ(ownedIds(), (std::vector<double>{310, 311}));

  // A ninth card, then save: the server holds it, the editor and its scene are gone.
  tapAt(kOwnedX, ownedY(0));
  EXPECT_EQ(view()->deckCardCount(), 9u);
  tapOn(view()->button("save_btn"));
  ASSERT_TRUE(until([] { return !module()->isEnter(); }));
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  rt::Value decks = serverDecks();
  ASSERT_EQ(decks.size(), 4u);
  EXPECT_EQ(rt::JSON::stringify(decks[1]["deckcontent"]), "[301,302,303,304,305,306,307,308,310]");
  rt::Value held = CEngine::getData("CDataDeck");
  ASSERT_EQ(held.size(), 4u);
  EXPECT_EQ(held[1].as<DeckData>()->deckcontent().size(), 9u);
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(CardEditEndToEndTest, TheTutorialPlayerTapsOnlyTheLockTargetsAndTheGuideAdvancesOnTheServer) {
  connectAs("2003", 0, 5, false);
  if (HasFatalFailure()) return;
  enterEditor(nullptr);
  ASSERT_TRUE(view()->tutorialRan());
  EXPECT_EQ(ownedIds()[0], 402);  // card 50111 first
  tapOn(view()->guideMC());
  auto cell = std::dynamic_pointer_cast<CardEditSelectUnit>(view()->cardSelList()->scrollBox()->units()[0]);
  tapOn(cell->GetCardDisplayObject());
  EXPECT_EQ(deckIds(), (std::vector<double>{400, 402}));
  tapOn(view()->guideMC());
  tapOn(view()->button("save_btn"));
  ASSERT_TRUE(until([] { return !module()->isEnter(); }));
  EXPECT_EQ(requests("main.guideHandler.overGuide").size(), 1u);
  bool loaded = false;
  GuideService::inst()->getUserGuideInfo([&] { loaded = true; });
  ASSERT_TRUE(until([&] { return loaded; }));
  CEngine::exitModule("CModuleNetworkLoading");
  rt::Value step;
  for (const auto& g : GuideService::inst()->guides().items())
    if (g["guideName"].toString() == CardEditView::GUIDE) step = g["step"];
  EXPECT_EQ(step.toNumber(), 2);
  rt::Value decks = serverDecks();
  EXPECT_EQ(rt::JSON::stringify(decks[0]["deckcontent"]), "[400,402]");
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(CardEditEndToEndTest, ARefusedFailedOrDroppedSaveKeepsTheEditorWithItsDeck) {
  connectAs("2002", 2, 15, true);
  if (HasFatalFailure()) return;
  enterEditor(rt::JSON::parse(R"({"deckId": 2})"));
  tapAt(deckX(7), deckY(7));  // eight to seven: the save asks first
  // The save scripts of the scenario files, played in turn.
  struct Case {
    const char* scenario;
    std::string box;
  } cases[] = {
      {"setdeck-refused", CToolLanguage::o()->getLanguageString("CARDGROUD_SET_FAILURE")},
      {"setdeck-error", "卡组服务暂不可用"},
      {"setdeck-dropped", CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    std::ifstream in(TestServer::sourceDir() + "/testserver/scenarios/" + c.scenario + ".json");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    rt::Value scripts = rt::JSON::parse(text)["session"]["scripts"];
    for (const auto& script : scripts.items()) script.set("times", 1);  // one save each
    server.session("script", scripts);
    tapOn(view()->button("save_btn"));
    tapAt(580, 404);  // the question's confirm
    auto shown = [&] {
      auto layer = VFlashRootNode::o()->aboveLayer();
      for (int i = 0; i < layer->numChildren(); ++i)
        if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed())
          if (auto t = m->content()->getChild<fl::TextField>("msg"); t && t->text() == c.box) return true;
      return false;
    };
    ASSERT_TRUE(until(shown));
    tapAt(30, 30);
    EXPECT_TRUE(module()->isEnter());
    EXPECT_EQ(view()->deckCardCount(), 7u);
  }
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
