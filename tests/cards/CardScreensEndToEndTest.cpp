// The deck overview and the card library end to end against the local test server over real sockets:
// "library-over" (205 cards over a capacity of 200) and "deck-guides" (the deck guide at its start)
// connect, the overview is entered the way the home screen's card button enters it, and the player works
// the screens by taps at stage points only; the server checks and keeps what they change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/CModuleCardCountsCheck.h"
#include "cards/CModuleCardGroup.h"
#include "cards/CModuleCardLib.h"
#include "cards/CardGroupMainView.h"
#include "cards/CardLibraryList.h"
#include "cards/CardLibraryView.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/ButtonService.h"
#include "data/DeckData.h"
#include "data/GuideService.h"
#include "data/UserCardData.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CRemoteCall.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

class CardScreensEndToEndTest : public ServerEndToEndTest {
 protected:
  CardScreensEndToEndTest()
      : ServerEndToEndTest("cardscreens",
                           {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  void connectAs(const std::string& uid, double viplevel, double level) {
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-" + uid, uid}}));
    AuthManager::setUidAndToken(uid, "tok-" + uid);
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "playerLevelup", "vip"})
      loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"card.swf", "card_edit.swf", "card_group.swf", "card_lib.swf", "guidepig.swf", "card_selector.swf"},
                    nullptr, [&](const rt::ValueList&) { loaded = true; });
    ASSERT_TRUE(until([&] { return loaded; }));
    bool guides = false;
    GuideService::inst()->getUserGuideInfo([&] { guides = true; });
    ASSERT_TRUE(until([&] { return guides; }));
    CEngine::exitModule("CModuleNetworkLoading");
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", viplevel}}));
    rt::Value user = CEngine::getData("CDataUserInfo");
    if (!user.isObject()) user = rt::Value::object();
    user.set("level", level);
    CEngine::setData("CDataUserInfo", user);
    CEngine::enterDataModule("CDataDeck");
    ASSERT_TRUE(until([] { return CEngine::getData("CDataDeck").size() == 4; }));
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    settle();
  }
  void TearDown() override {
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<CModuleBase> module(const char* name) {
    return CEngine::sharedEngine()->moduleManager()->getModule(name);
  }
  static std::shared_ptr<CardGroupMainView> group() {
    return std::static_pointer_cast<CModuleCardGroup>(module("CModuleCardGroup"))->view();
  }
  static std::shared_ptr<CardLibraryView> lib() {
    return std::static_pointer_cast<CModuleCardLib>(module("CModuleCardLib"))->view();
  }
  void tapAt(double x, double y) {
    press(x, y);
    advance(50);
    release(x, y);
    advance(20);
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    auto r = o->getBounds(fl::Stage::main().get());
    tapAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  void choose(int i, int n) {
    int height = n < 8 ? n * 60 : 450;
    tapAt(480, (640 - height) / 2.0 + 60 * i + 30);
    advance(20);
  }
  // The newest open box of a kind on the root's above layer.
  template <class Box>
  static std::shared_ptr<Box> top() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto b = std::dynamic_pointer_cast<Box>(layer->getChildAt(i)); b && !b->closed()) return b;
    return nullptr;
  }
  static std::string boxText() {
    auto b = top<MessageBox>();
    auto t = b && b->content() ? b->content()->getChild<fl::TextField>("msg") : nullptr;
    return t ? t->text() : "";
  }
  // Taps the open message box away.
  void dismiss() {
    advance(500);
    auto b = top<MessageBox>();
    ASSERT_TRUE(b);
    tapOn(b->content());
    advance(500);
  }
  void confirm() {
    advance(500);
    auto q = top<QuestionBox>();
    ASSERT_TRUE(q);
    tapOn(q->confirmBtn());
    advance(20);
  }
  rt::Value serverDecks() {
    rt::Value reply;
    CRemoteCall::o()->request("main.deckHandler.getAllDecks", rt::Value::object(), [&](const rt::Value& r) { reply = r; });
    EXPECT_TRUE(until([&] { return reply.isObject(); }));
    return reply["alldecks"];
  }
  static std::string text(const std::string& key, const rt::Value& p = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, p);
  }

  std::shared_ptr<VFlashLayerScene> base;
};

TEST_F(CardScreensEndToEndTest, LibraryOverSetsADefaultSellsAndExpands) {
  connectAs("2431", 2, 15);
  if (HasFatalFailure()) return;
  ButtonService::inst()->cardEightUnlocked(true);
  ButtonService::inst()->cardEditUnlocked(true);
  ButtonService::inst()->cardUpUnlocked(true);
  CModuleCardCountsCheck::cardCapacity(200);
  // The capacity check of the start-up may have sent the player to the library already: back out.
  settle();
  if (module("CModuleCardLib")->isEnter()) CEngine::exitModule("CModuleCardLib");
  for (int i = 0; i < 5 && top<MessageBox>(); ++i) dismiss();
  CEngine::enterModule("CModuleCardGroup");
  ASSERT_TRUE(until([] { return group() != nullptr; }));
  settle();
  EXPECT_EQ(group()->_getCurDeckId(), 1);
  EXPECT_FALSE(group()->guideMC());

  // Slot 3 (the switch menu's third row), then set it as the default: the server keeps it.
  tapOn(group()->button("card_switch_btn"));
  choose(2, 4);
  ASSERT_EQ(group()->_getCurDeckId(), 3);
  tapOn(group()->button("set_default_btn"));
  ASSERT_TRUE(until([] { return boxText() == text("CARDGROUD_SET_SUCCESS"); }));
  dismiss();
  rt::Value decks = serverDecks();
  ASSERT_EQ(decks.size(), 4u);
  EXPECT_EQ(decks[2]["isdefault"].toNumber(), 1);
  EXPECT_EQ(decks[0]["isdefault"].toNumber(), 0);
  EXPECT_TRUE(CEngine::getData("CDataDeck")[2].as<DeckData>()->isDefault());

  // The library: over the capacity, the close is refused.
  tapOn(group()->button("my_cards_btn"));
  ASSERT_TRUE(until([] { return lib() != nullptr; }));
  ASSERT_TRUE(until([] { return boxText() == text("CARD_COUNT_OVERMAX2", rt::Value::object({{"cap", 200}})); }));
  dismiss();
  EXPECT_EQ(lib()->cardsPoolText()->text(), "205");
  EXPECT_EQ(lib()->cardsPoolText()->textColor(), 0xFF0000u);
  auto banner = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(lib()->getChildByName("banner"));
  ASSERT_TRUE(banner);
  tapOn(banner->getChildByName("close_btn"));
  ASSERT_TRUE(until([] { return !boxText().empty(); }));
  dismiss();
  EXPECT_TRUE(module("CModuleCardLib")->isEnter());

  // Sell mode, select all (the hero, the VIP card and the 24 deck cards stay), both questions confirmed.
  tapOn(lib()->sellbar()->getChildByName("sell_btn"));
  ASSERT_TRUE(lib()->sellMode());
  tapOn(lib()->selectAllBtn());
  EXPECT_EQ(lib()->sellCardNums(), 205 - 26);
  const int coin = lib()->sellCardCoin();
  tapOn(lib()->sellPanel()->getChildByName("confirm"));
  confirm();
  ASSERT_TRUE(until([] { return lib()->userCardArray().size() == 26u; }));
  ASSERT_TRUE(until([&] { return CEngine::getData("CDataUserInfo").get("coin").toNumber() == 5000 + coin; }));
  EXPECT_EQ(lib()->sellText("card_nums")->text(), "0/26");
  advance(1000);
  tapAt(480, 320);  // the reward box
  advance(1000);

  // Expansion: 100 of the 150 diamonds for 50 places.
  tapOn(lib()->sellPanel()->getChildByName("cancel"));
  rt::Value user = CEngine::getData("CDataUserInfo");
  user.set("diamond", 150);
  tapOn(lib()->enhanceBtn());
  confirm();
  ASSERT_TRUE(until([] { return CModuleCardCountsCheck::cardCapacity() == 250u; }));
  EXPECT_EQ(lib()->cardsLimitText()->text(), "/ 250");
  dismiss();

  // Close both screens.
  tapOn(banner->getChildByName("close_btn"));
  ASSERT_TRUE(until([] { return !module("CModuleCardLib")->isEnter(); }));
  settle();
  tapOn(group()->button("close_btn"));
  ASSERT_TRUE(until([] { return !module("CModuleCardGroup")->isEnter(); }));
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(CardScreensEndToEndTest, DeckGuidesLeadFromTheEditButtonToTheGuide5Close) {
  connectAs("2432", 0, 5);
  if (HasFatalFailure()) return;
  ButtonService::inst()->cardEditUnlocked(true);
  ButtonService::inst()->cardEightUnlocked(false);
  CEngine::enterModule("CModuleCardGroup");
  ASSERT_TRUE(until([] { return group() != nullptr; }));
  settle();
  ASSERT_TRUE(group()->guideMC());
  // Only the edit button takes the tap; it advances the guide on the server and opens the editor.
  tapOn(group()->button("my_cards_btn"));
  EXPECT_FALSE(module("CModuleCardLib")->isEnter());
  tapOn(group()->button("edit_btn"));
  ASSERT_TRUE(until([this] { return requests("main.guideHandler.overGuide").size() == 1u; }));
  ASSERT_TRUE(until([] { return module("CModuleCardEdit")->isEnter(); }));
  // The editor's tutorial ends (as its save does): the overview leads to set-default, then closes by
  // the "guide5" area.
  CEngine::exitModule("CModuleCardEdit");
  settle();
  CEventBus::sharedBus()->dispatchEventWith(CardGroupMainView::GUIDE_END_EVENT);
  ASSERT_TRUE(group()->guideMC());
  tapOn(group()->button("set_default_btn"));
  ASSERT_TRUE(until([] { return !boxText().empty(); }));
  dismiss();
  ASSERT_TRUE(group()->closeMC());
  tapOn(group()->closeMC()->getChildByName("hitAreaMC"));
  ASSERT_TRUE(until([] { return !module("CModuleCardGroup")->isEnter(); }));
  EXPECT_EQ(requests(CardGroupMainView::SET_DEFAULT_ROUTE).size(), 1u);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
