// The friends end to end against the local test server over real sockets: the seeded "friends-main"
// starts up to the game state and opens the friends screen; the list comes in its order with its
// red-packet controls, a packet is collected and one sent, the pending request is agreed to (the list
// grows), a search by a name part finds the two strangers and sends a request, a friend's card opens
// with its buttons, its fight button challenges and the server's bot agrees (the battle of type 4
// starts), and a bot's challenge is refused. Taps at stage points throughout.
#include "common/RewardBoxMsg.h"
#include "session/CDataAuth.h"
#include "social/CModuleUserInfo.h"
#include "social/FriendFightDialogs.h"
#include "social/FriendMainView.h"
#include "social/FriendPanels.h"
#include "social/UserInfoView.h"
#include "services/FeatureServices.h"
#include "services/HomeNeighbours.h"
#include "support/Pointer.h"
#include "support/ServerEndToEnd.h"
#include "support/RegisteredModules.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/CSystemEvent.h"
#include "ui/VUXDialogQueue.h"

namespace {
class FriendsBattleStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(FriendsBattleStandIn, CModuleBase, "kestrove.tests")
 public:
  FriendsBattleStandIn() : CModuleRecordingPlaceholder("CModuleBattle") {}
};

class FriendsEndToEndTest : public ServerEndToEndTest, protected RegisteredModules {
 protected:
  FriendsEndToEndTest()
      : ServerEndToEndTest("friends", {"--scenario", TestServer::sourceDir() + "/testserver/scenarios/game-init.json"}) {}
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    startEngine(true);
    if (HasFatalFailure()) return;
    startWithoutLoginScreen();
    server.session("tokens", rt::Value::object({{"tok-2601", "2601"}}));
    AuthManager::setUidAndToken("2601", "tok-2601");
    CEngine::enterModule("CModuleConnectServer");
    ASSERT_TRUE(until([] { return CRemoteCall::o()->isConnected(); }));
    ASSERT_TRUE(until([] { return state() == "CStateGaming"; }));
    settle();
    for (const char* name : {"xdata", "cardbase", "cardLevelup", "playerLevelup", "servers"}) loadContentTable(name);
    CSystemEvent::init(VFlashRootNode::o());
    CEngine::exitModule("CModuleNetworkLoading");
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleBattle"));
    manager->template register_<FriendsBattleStandIn>();
    // The GPU-side home view is not built here: the fight pushes are routed as it routes them.
    _onFright = CRemoteCall::Action([](const rt::Value& msg) {
      auto& home = HomeNeighbours::service();
      switch (msg["data"].isNumber() ? msg["data"].toInt() : -1) {
        case 0:
          home.fightRequestEnter(msg["friendInfo"]);
          break;
        case 1:
          home.onGetRefuseRequest();
          break;
        case 2:
          home.onGetAgreeRequest();
          CEngine::enterModule("CModuleBattle", rt::Value::object({{"battleType", 4}}));
          break;
        case 3:
          home.fightRequestExit();
          break;
        default:
          break;
      }
    });
    CRemoteCall::o()->addEventListener("requestFright", _onFright);
  }
  void TearDown() override {
    if (_onFright) CRemoteCall::o()->removeEventListener("requestFright", _onFright);
    CSystemEvent::reset();
    ServerEndToEndTest::TearDown();
  }
  static std::shared_ptr<CModuleFriend> friends() { return module<CModuleFriend>(CModuleFriend::NAME); }
  static std::shared_ptr<FriendMainView> screen() { return friends()->friendMainView(); }
  static bool overlayUp() { return module<CModuleBase>("CModuleNetworkLoading")->isEnter(); }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(until([] { return !overlayUp(); }));
    auto r = o->getBounds(fl::Stage::main().get());
    press(r.x + r.width / 2, r.y + r.height / 2);
    advance(50);
    release(r.x + r.width / 2, r.y + r.height / 2);
    advance(20);
  }
  // Closes the reward and message boxes on show.
  void closeDialogs() {
    // A tap closes the box on show once it has slid in.
    until([this] {
      if (!VUXDialogQueue::o()->currentDialog()) return true;
      advance(300);
      press(480, 320);
      advance(20);
      release(480, 320);
      advance(300);
      return VUXDialogQueue::o()->currentDialog() == nullptr;
    });
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->removeFromParent(true);
    settle();
  }
  template <class Row>
  static std::shared_ptr<Row> row(const std::shared_ptr<CReuseScrollGrid>& grid, const std::string& uid) {
    for (const auto& u : grid->units())
      if (auto item = std::dynamic_pointer_cast<Row>(u);
          item && u->visible() && item->record() && item->record()->get("uid").toString() == uid)
        return item;
    return nullptr;
  }
  static std::vector<std::string> cached() {
    std::vector<std::string> out;
    rt::Value list = friends()->friendCachedList();
    for (size_t i = 0; i < list.size(); ++i) out.push_back(FriendItemBaseData::of(list.at(i))->get("uid").toString());
    return out;
  }
  CRemoteCall::Action _onFright;
  static std::vector<rt::Value> battles() { return module<CModuleRecordingPlaceholder>("CModuleBattle")->entries(); }
};

TEST_F(FriendsEndToEndTest, FriendsPacketsRequestsCardsAndDuels) {
  CEngine::enterModule(CModuleFriend::NAME, rt::Value::object({{"newFriendRequest", true}}));
  ASSERT_TRUE(until([] { return screen() && screen()->shownPanel() == FriendMainView::LIST_PANEL; }));
  ASSERT_TRUE(until([] { return !overlayUp(); }));
  // Free sender with a packet, free, busy, offline with a packet, offline collected.
  EXPECT_EQ(cached(), (std::vector<std::string>{"2602", "2605", "2607", "2606", "2608"}));
  auto grid = screen()->friendListView()->friendList();
  auto bot = row<FriendListItem>(grid, "2602");
  ASSERT_TRUE(bot);
  EXPECT_TRUE(bot->getBtn->visible());
  ASSERT_TRUE(row<FriendListItem>(grid, "2607"));
  EXPECT_TRUE(row<FriendListItem>(grid, "2607")->getBtn2->visible());

  // Collect the bot's packet, send one to 2605.
  tapOn(bot->getBtn);
  ASSERT_TRUE(until([&] { return bot->hongBaoGetted->visible(); }));
  ASSERT_TRUE(until([] { return VUXDialogQueue::o()->currentDialog() != nullptr; }));
  closeDialogs();
  auto pal = row<FriendListItem>(grid, "2605");
  tapOn(pal->sendBtn);
  ASSERT_TRUE(until([&] { return pal->sendBtn2->visible(); }));
  closeDialogs();

  // The pending request, agreed: the list grows.
  tapOn(screen()->friendListView()->ui()->getChild<fl::DisplayObject>("requestFriendBtn"));
  auto pending = screen()->friendRequestView()->requestList();
  ASSERT_TRUE(until([&] { return row<FriendRequestItem>(pending, "2604") != nullptr; }));
  tapOn(row<FriendRequestItem>(pending, "2604")->agreeBtn);
  ASSERT_TRUE(until([] { return friends()->friendCachedList().size() == 6; }));

  // A search by a name part, and a request to one of them.
  tapOn(screen()->friendRequestView()->ui()->getChild<fl::DisplayObject>("addFriendBtn"));
  ASSERT_EQ(screen()->shownPanel(), FriendMainView::ADD_PANEL);
  auto search = screen()->friendAddView();
  ASSERT_TRUE(until([] { return !overlayUp(); }));
  search->ui()->getChild<fl::TextField>("searchTxt")->setText("星河");
  tapOn(search->ui()->getChild<fl::DisplayObject>("searchBtn"));
  ASSERT_TRUE(until([&] { return search->strangerList()->dataProvider.size() == 2; }));
  auto stranger = row<FriendAddItem>(search->strangerList(), "2603");
  ASSERT_TRUE(stranger);
  tapOn(stranger->requestBtn);
  ASSERT_TRUE(until([this] { return !requests("main.friendHandler.requestBeFriend").empty(); }));
  closeDialogs();
  tapOn(search->ui()->getChild<fl::DisplayObject>("closeBtn"));

  // The bot's card: a friend's buttons; its fight button challenges, and the bot agrees.
  CEngine::enterModule(CModuleUserInfo::NAME, rt::Value::object({{"uid", "2602"}}));
  auto card = [] { return module<CModuleUserInfo>(CModuleUserInfo::NAME)->mainView(); };
  ASSERT_TRUE(until([&] { return card() && card()->visible(); }));
  EXPECT_TRUE(card()->ui()->getChild<fl::DisplayObject>("fightBtn")->visible());
  EXPECT_FALSE(card()->ui()->getChild<fl::DisplayObject>("addFriendBtn")->visible());
  ASSERT_TRUE(until([] { return !overlayUp(); }));
  tapOn(card()->ui()->getChild<fl::DisplayObject>("fightBtn"));
  ASSERT_TRUE(until([] { return CXXXFightWait::inst()->isShow(); }));
  ASSERT_TRUE(until([this] { return !requests("main.friendHandler.requestFight").empty(); }));
  server.control("/__friends", rt::Value::object({{"action", "agree"}, {"uid", "2601"}, {"peer", "2602"}}));
  ASSERT_TRUE(until([] { return !CXXXFightWait::inst()->isShow(); }));
  ASSERT_TRUE(until([] { return battles().size() == 1; }));
  EXPECT_EQ(battles()[0]["battleType"].toInt(), 4);
  CEngine::exitModule("CModuleBattle");
  CEngine::exitModule(CModuleUserInfo::NAME);

  // The bot challenges; the player refuses.
  server.control("/__friends", rt::Value::object({{"action", "challenge"}, {"uid", "2601"}, {"peer", "2602"}}));
  ASSERT_TRUE(until([] { return CXXXFightRequest::inst()->isShow(); }));
  tapOn(CXXXFightRequest::inst()->view()->ui()->getChild<fl::DisplayObject>("cancelBtn"));
  ASSERT_TRUE(until([] { return !CXXXFightRequest::inst()->isShow(); }));
  EXPECT_FALSE(requests("main.friendHandler.refuseaRequestFight").empty());
}
}  // namespace
