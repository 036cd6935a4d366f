/*
 * Checks the friends screen from its list reply to its dialogs: the order of the rows, the red
 * packet controls, sending and collecting, and the moves between the list, request and search
 * panels. Most tests call open(), which enters the module, answers its request with a JSON friend
 * list and waits for the view; they then click display objects and read back the sent messages,
 * the dialogs and the rows. Row state lives in records shared by the module's cached list and the
 * grid. A test that opens the screen again first leaves the module and advances the clock.
 */
#include <random>

#include "common/RewardBoxMsg.h"
#include "kernel/CEventBus.h"
#include "kernel/GameSlot.h"
#include "social/FriendMainView.h"
#include "social/FriendPanels.h"
#include "social/FriendViews.h"
#include "services/FeatureServices.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/VUXDialogQueue.h"
#include "SocialFixture.h"

namespace {
// Takes the place of the user info module and records the params of its entries, so the test of a
// touch on a head can read what was asked for.
class UserInfoStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(UserInfoStandIn, CModuleBase, "kestrove.tests")
 public:
  UserInfoStandIn() : CModuleRecordingPlaceholder("CModuleUserInfo") {}
};

rt::Value records(const char* json) { return FriendItemBaseData::fromList(rt::JSON::parse(json)); }

// A record's shape in a sort check: status, sender (s), uncollected (u), and its uid.
std::string describe(const rt::Value& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!out.empty()) out += " ";
    out += FriendItemBaseData::of(list.at(i))->get("uid").toString();
  }
  return out;
}

class FriendListTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleUserInfo"));
    manager->register_<UserInfoStandIn>();
    // The friend limit on show depends on this table and the player level set below: level 12
    // gives the 32 in "4/32".
    loadContentTable("playerLevelup");
    CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 12}}));
  }
  // Enters the friends module with that friend list and waits for the list to show.
  void open(const char* list, const rt::Value& params = nullptr) {
    CEngine::enterModule(CModuleFriend::NAME, params);
    // The module must have sent its list request before replyLast can answer it; the longer wait
    // afterwards lets the list come on show.
    advance(10);
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(list)));
    advance(1000);
    ASSERT_NE(view(), nullptr);
  }
  static std::shared_ptr<FriendMainView> view() { return friends()->friendMainView(); }
  static std::shared_ptr<fl::MovieClip> listArt() { return view()->friendListView()->ui(); }
  // The rows on show, by uid.
  static std::shared_ptr<FriendListItem> row(const std::string& uid) {
    for (const auto& u : view()->friendListView()->friendList()->units())
      if (auto item = std::dynamic_pointer_cast<FriendListItem>(u); item && item->record() &&
                                                                   item->record()->get("uid").toString() == uid)
        return item;
    return nullptr;
  }
  // Sends the event straight to the object with no hit test, so a control can be clicked wherever
  // it lies.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  // The controls of a row on show: send (S, or s spent), get (G, g greyed, c collected).
  static std::string controls(const std::shared_ptr<FriendListItem>& item) {
    std::string out;
    if (item->sendBtn->visible()) out += "S";
    if (item->sendBtn2->visible()) out += "s";
    if (item->getBtn->visible()) out += "G";
    if (item->getBtn2->visible()) out += "g";
    if (item->hongBaoGetted->visible()) out += "c";
    return out;
  }
  static std::shared_ptr<RewardBoxMsg> shownMsg() {
    return std::dynamic_pointer_cast<RewardBoxMsg>(VUXDialogQueue::o()->currentDialog());
  }
};

TEST_F(FriendListTest, TheOrderIsTotalAndStable) {
  // Pairs as the rules order them: (first, second) whichever way they come in.
  struct Case {
    const char* a;
    const char* b;
  };
  // Three checks in turn settle the order: not offline before offline, then a sender before a
  // non-sender, then a packet still to collect before one already collected. Busy and free count
  // alike.
  const Case cases[] = {
      {R"({"uid": "A", "status": 1})", R"({"uid": "B", "status": 0, "giveYouHongBao": true, "myHongBaoId": 1})"},
      {R"({"uid": "A", "status": 1, "giveYouHongBao": true})", R"({"uid": "B", "status": 1})"},
      {R"({"uid": "A", "status": 2, "giveYouHongBao": true, "myHongBaoId": "o"})",
       R"({"uid": "B", "status": 1, "giveYouHongBao": true})"},
      {R"({"uid": "A", "status": 0, "giveYouHongBao": true})", R"({"uid": "B", "status": 0})"},
      {R"({"uid": "A", "status": 2, "giveYouHongBao": true})", R"({"uid": "B", "status": 1})"},
      // Our choice where the rules give no order: busy before offline.
      {R"({"uid": "A", "status": 2})", R"({"uid": "B", "status": 0, "giveYouHongBao": true, "myHongBaoId": 1})"},
  };
  for (const auto& c : cases) {
    // Both input orders are tried, since a stable sort that treated the pair as equal would pass
    // in one of them.
    for (bool swapped : {false, true}) {
      std::string json = std::string("[") + (swapped ? c.b : c.a) + "," + (swapped ? c.a : c.b) + "]";
      rt::Value list = records(json.c_str());
      FriendListView::hongbaoSort(list);
      EXPECT_EQ(describe(list), "A B") << json;
    }
  }
  // Equal rows keep their order.
  rt::Value equal = records(R"([{"uid": "x", "status": 1}, {"uid": "y", "status": 2}, {"uid": "z", "status": 1}])");
  FriendListView::hongbaoSort(equal);
  EXPECT_EQ(describe(equal), "x y z");

  // The trio the rules alone would cycle: a free non-sender, an offline sender with its packet, a busy
  // sender whose packet was collected.
  rt::Value trio = records(R"([{"uid": "free", "status": 1},
                               {"uid": "offline", "status": 0, "giveYouHongBao": true, "myHongBaoId": 4},
                               {"uid": "busy", "status": 2, "giveYouHongBao": true}])");
  FriendListView::hongbaoSort(trio);
  EXPECT_EQ(describe(trio), "busy free offline");

  // Many seeded records: the same result whatever the order they come in, and again when sorted twice.
  std::mt19937 random(7);
  // The generator's fixed seed makes the 200 records the same in every run. An id from 0 to 49 is
  // added to about half of them, so collected packets turn up as well.
  rt::Value many = rt::Value::array();
  for (int i = 0; i < 200; ++i) {
    rt::Value o = rt::Value::object({{"uid", i}, {"status", int(random() % 3)}, {"giveYouHongBao", random() % 2 == 0}});
    if (random() % 2) o.set("myHongBaoId", int(random() % 50));
    many.push(rt::Value(std::make_shared<FriendItemBaseData>(o)));
  }
  rt::Value copy = rt::Value::array();
  for (size_t i = many.size(); i-- > 0;) copy.push(many.at(i));
  FriendListView::hongbaoSort(many);
  std::string once = describe(many);
  // Sorting a sorted list has to change nothing, down to the order of equal rows.
  FriendListView::hongbaoSort(many);
  EXPECT_EQ(describe(many), once);
  FriendListView::hongbaoSort(copy);
  // Reduces a row to what the sort looks at: offline, not a sender, packet collected, each as 0 or
  // 1. A busy sender without an id gives "001", and an offline sender with one gives "100". Uids
  // are left out, because equal rows keep their incoming order and so may differ between many and
  // copy.
  auto keyOf = [](const rt::Value& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
      auto r = FriendItemBaseData::of(list.at(i));
      out += std::to_string(r->get("status").toInt() == 0) + std::to_string(!r->get("giveYouHongBao").truthy()) +
             std::to_string(r->get("giveYouHongBao").truthy() && r->get("myHongBaoId").isNullish()) + " ";
    }
    return out;
  };
  EXPECT_EQ(keyOf(copy), keyOf(many));
}

TEST_F(FriendListTest, TheListShowsSortedRowsWithTheirControls) {
  open(R"({"hongbao": 2, "list": {
      "1": {"status": 0, "giveYouHongBao": true, "myHongBaoId": "o1", "nickname": "离线", "level": 9},
      "2": {"status": 1, "giveYouHongBao": false, "giveFriendHongBao": true},
      "3": {"status": 1, "giveYouHongBao": true},
      "4": {"status": 2, "giveYouHongBao": true, "myHongBaoId": "o4", "gender": 1, "battlewin": 3, "battletotal": 7}}})");
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  // The cache is the very array the grid shows, sorted in place.
  EXPECT_EQ(describe(friends()->friendCachedList()), "4 3 2 1");
  // A shared array means that a row's change to its record also holds for the cache the list is
  // reloaded from.
  EXPECT_TRUE(view()->friendListView()->friendList()->dataProvider.sameReference(friends()->friendCachedList()));
  struct Case {
    const char* uid;
    std::string controls;
  };
  // Row 1 has an id waiting and nothing sent, giving "SG". Row 2 was sent a packet and gave none,
  // giving "sg". Row 3 gave one but has no id left, so it shows as collected, "Sc".
  for (const auto& c : {Case{"1", "SG"}, Case{"2", "sg"}, Case{"3", "Sc"}, Case{"4", "SG"}})
    if (auto item = row(c.uid)) EXPECT_EQ(controls(item), c.controls) << c.uid;
    else ADD_FAILURE() << "no row " << c.uid;
  auto busy = row("4");
  EXPECT_EQ(busy->ui()->getChild<fl::MovieClip>("onlineMC")->currentFrame(), 3);
  EXPECT_EQ(busy->ui()->getChild<fl::MovieClip>("sexMC")->currentFrame(), 2);
  EXPECT_EQ(busy->ui()->getChild<fl::MovieClip>("sexBG")->currentFrame(), 2);
  // 3 wins out of 7 are 42.86 percent, rounded to 43.
  EXPECT_EQ(busy->ui()->getChild<fl::TextField>("winRateTxt")->text(), "43%");
  EXPECT_EQ(row("1")->ui()->getChild<fl::TextField>("nameTxt")->text(), "离线");
  EXPECT_EQ(row("1")->ui()->getChild<fl::TextField>("levelTxt")->text(), "9");
  EXPECT_EQ(listArt()->getChild<fl::TextField>("friendNum")->text(), "4/32");
  EXPECT_FALSE(listArt()->getChild<fl::DisplayObject>("noFriendTxt")->visible());

  // A touch on a head opens that player's card.
  click(row("3")->ui()->getChild<fl::MovieClip>("headMC"));
  auto cards = module<UserInfoStandIn>("CModuleUserInfo")->entries();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(cards[0]), R"({"uid":"3"})");
}

TEST_F(FriendListTest, NoSendsLeftAnEmptyListAndALevelWithoutARow) {
  open(R"({"hongbao": 0, "list": {"1": {"status": 1}, "2": {"status": 0}}})");
  // A hongbao count of 0 greys the send control in both rows, though neither record says that a
  // packet was sent to that friend.
  EXPECT_EQ(controls(row("1")), "sg");
  EXPECT_EQ(controls(row("2")), "sg");
  CEngine::exitModule(CModuleFriend::NAME);
  advance(1000);
  // Level 41 has no row in the table, so the limit falls back to 999.
  CEngine::setData("CDataUserInfo", rt::Value::object({{"level", 41}}));
  open(R"({"list": {}})");
  EXPECT_EQ(listArt()->getChild<fl::TextField>("friendNum")->text(), "0/999");
  EXPECT_TRUE(listArt()->getChild<fl::DisplayObject>("noFriendTxt")->visible());
}

TEST_F(FriendListTest, SendingARedPacket) {
  struct Case {
    const char* reply;
    std::vector<std::string> shown;  // the reward messages, in order
    std::string box;                 // a message box, "" for none
    bool spent;
  };
  // A reply with getEnergy brings a second message after the first. An err_msg that is not text
  // opens no box, and the packet counts as not sent.
  const Case cases[] = {
      {R"({"status": 200})", {"赠送成功"}, "", true},
      {R"({"status": 200, "getEnergy": 1})", {"赠送成功", "获得1点体力!"}, "", true},
      {R"({"err_msg": "今天的红包已经送完了"})", {}, "今天的红包已经送完了", false},
      {R"({"err_msg": 7})", {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    open(R"({"list": {"1": {"status": 1}}})");
    click(row("1")->sendBtn);
    EXPECT_EQ(session->sent.back().route, FriendListItem::SEND_ROUTE);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"reciver_uid":"1"})");
    EXPECT_TRUE(overlay());
    ASSERT_TRUE(reply(c.reply));
    EXPECT_FALSE(overlay());
    std::vector<std::string> shown;
    // Three rounds allow one more than the longest expected list, so a surplus message would show
    // up in the comparison. After a close, the wait gives the queue time to bring up the next
    // message.
    for (int i = 0; i < 3; ++i) {
      auto msg = shownMsg();
      if (!msg) break;
      shown.push_back(msg->shownText());
      msg->close();
      advance(1000);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    closeBoxes();
    EXPECT_EQ(controls(row("1")), c.spent ? "sg" : "Sg");
    // Showing the list again reloads it from the cache: the record keeps its look.
    click(listArt()->getChild<fl::DisplayObject>("requestFriendBtn"));
    click(view()->friendRequestView()->ui()->getChild<fl::DisplayObject>("closeBtn"));
    ASSERT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
    // The spent control still sends.
    if (c.spent) {
      session->sent.clear();
      click(row("1")->sendBtn2);
      EXPECT_EQ(sentTo(FriendListItem::SEND_ROUTE).size(), 1u);
      ASSERT_TRUE(reply(R"({"err_msg": "x"})"));
      closeBoxes();
    }
    EXPECT_EQ(controls(row("1")), c.spent ? "sg" : "Sg");
    CEngine::exitModule(CModuleFriend::NAME);
    advance(1000);
  }
}

// Here the failure text comes under errmsg, while a refusal in the test above uses err_msg; the
// two are different keys. Status 200 with a getEnergy of the wrong type is a failure as well.
TEST_F(FriendListTest, ARedPacketSendFailingWithoutErrMsgIsNoSuccess) {
  struct Case {
    const char* reply;
    std::string box;
  };
  // The server's text, else the connection failure text when nothing came back, the general failure text
  // when a reply did; never "赠送成功".
  const Case cases[] = {
      {R"({"errcode": 500, "errmsg": "服务器繁忙"})", "服务器繁忙"},
      {R"({"errcode": 203})", text("LOGIN_CONNECT_FAIL")},
      {R"({"errcode": 202, "errmsg": ""})", text("LOGIN_CONNECT_FAIL")},
      {"null", "未知错误"},
      // A reply without its status, or with a flag of another type, tells of no sent packet.
      {"{}", "未知错误"},
      {R"({"errcode": 0})", "未知错误"},
      {R"({"status": 200, "getEnergy": "xTrue"})", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    open(R"({"list": {"1": {"status": 1}}})");
    click(row("1")->sendBtn);
    ASSERT_TRUE(reply(c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(shownMsg(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    closeBoxes();
    EXPECT_EQ(controls(row("1")), "Sg");  // the row unchanged: the packet can be sent again
    CEngine::exitModule(CModuleFriend::NAME);
    advance(1000);
  }
}

// Zero amounts are left out, so coin 0 and card 102 give no entry. A card count becomes that many
// entries: "101": 2 yields cardid 101 twice. ldticket is listed as ticket, and an array in place
// of the object yields nothing.
TEST_F(FriendListTest, CollectingARedPacket) {
  // The reward list from a reply's awards.
  EXPECT_EQ(rt::JSON::stringify(FriendListItem::awardItems(
                rt::JSON::parse(R"({"coin": 0, "diamond": 5, "card": {"101": 2, "102": 0}})"))),
            R"([{"name":"diamond","value":5},{"name":"cardid","value":101},{"name":"cardid","value":101}])");
  EXPECT_EQ(rt::JSON::stringify(FriendListItem::awardItems(rt::JSON::parse(R"({"coin": 3, "ldticket": 2})"))),
            R"([{"name":"coin","value":3},{"name":"ticket","value":2}])");
  EXPECT_EQ(rt::JSON::stringify(FriendListItem::awardItems(rt::JSON::parse("[1]"))), "[]");

  open(R"({"list": {"1": {"status": 1, "giveYouHongBao": true, "myHongBaoId": "o-1"}, "2": {"status": 1}}})");
  auto item = row("1");
  // Drops the list request from the record, so that an empty sent proves the greyed control asked
  // for nothing.
  session->sent.clear();
  // The greyed control takes nothing.
  click(row("2")->getBtn2);
  EXPECT_TRUE(session->sent.empty());
  // A failed collection changes nothing and shows nothing; the packet can be asked for again.
  click(item->getBtn);
  EXPECT_EQ(session->sent.back().route, FriendListItem::COLLECT_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"orderLists":["o-1"]})");
  ASSERT_TRUE(reply(R"({"status": 500, "err_msg": "x"})"));
  EXPECT_FALSE(overlay());
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(VUXDialogQueue::o()->currentDialog(), nullptr);
  EXPECT_EQ(controls(item), "SG");
  click(item->getBtn);
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"coin": 0, "diamond": 5, "card": {"101": 2}}})"));
  EXPECT_EQ(controls(item), "Sc");
  // Uid 1 is the sender and sorts first, hence index 0. A packet is marked as collected by
  // clearing its id and leaving giveYouHongBao true; clearing both would make the friend look like
  // a non-sender.
  auto record = FriendItemBaseData::of(friends()->friendCachedList().at(0));
  EXPECT_TRUE(record->get("giveYouHongBao").asBool());
  EXPECT_TRUE(record->get("myHongBaoId").isNull());
  advance(10);
  EXPECT_NE(VUXDialogQueue::o()->currentDialog(), nullptr);
}

TEST_F(FriendListTest, PanelsSwitchByTheirEventsAndTheBus) {
  // The mark for new requests comes from the entry params, not from the list reply, and opening
  // the request panel clears it.
  open(R"({"list": {}})", rt::JSON::parse(R"({"newFriendRequest": true})"));
  auto mark = listArt()->getChild<fl::DisplayObject>("newRequestMC");
  EXPECT_TRUE(mark->visible());
  click(listArt()->getChild<fl::DisplayObject>("requestFriendBtn"));
  EXPECT_FALSE(mark->visible());
  EXPECT_EQ(view()->shownPanel(), FriendMainView::REQUEST_PANEL);
  click(view()->friendRequestView()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  click(listArt()->getChild<fl::DisplayObject>("addFriendBtn"));
  EXPECT_EQ(view()->shownPanel(), FriendMainView::ADD_PANEL);
  click(view()->friendAddView()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  CEventBus::sharedBus()->dispatchEventWith(FriendMainView::SHOW_FREIND_ADD, false);
  EXPECT_EQ(view()->shownPanel(), FriendMainView::ADD_PANEL);
  CEventBus::sharedBus()->dispatchEventWith(FriendBaseView::PANEL_CLOSE, false);
  EXPECT_TRUE(view()->friendListView()->visible());
  // Closing the list leaves the module.
  click(listArt()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_FALSE(entered(CModuleFriend::NAME));
  advance(1000);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}

TEST_F(FriendListTest, TheSearchOnlyEntryLeavesOnCloseAndLeavesNoListenerBehind) {
  open(R"({"list": {}})", rt::JSON::parse(R"({"showAddFriendView": true})"));
  // Keeping the pointer holds the old view alive after the exit, so later events can be checked
  // against it.
  auto first = view();
  EXPECT_EQ(first->shownPanel(), FriendMainView::ADD_PANEL);
  // After an entry with showAddFriendView, closing the search leaves the module; after a normal
  // entry the same button goes back to the list.
  click(first->friendAddView()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_FALSE(entered(CModuleFriend::NAME));
  advance(1000);
  EXPECT_EQ(first->parent(), nullptr);
  // The bus reaches only a screen on show.
  open(R"({"list": {}})");
  CEventBus::sharedBus()->dispatchEventWith(FriendMainView::SHOW_FREIND_ADD, false);
  EXPECT_EQ(view()->shownPanel(), FriendMainView::ADD_PANEL);
  EXPECT_EQ(first->shownPanel(), FriendMainView::ADD_PANEL);
  EXPECT_FALSE(first->friendRequestView()->visible());
  // This event is the real probe: first already stood on the add panel, so the earlier event could
  // not have moved it, while a listener left behind would now switch it to the request panel.
  CEventBus::sharedBus()->dispatchEventWith(FriendMainView::SHOW_FREIND_REQUEST, false);
  EXPECT_EQ(first->shownPanel(), FriendMainView::ADD_PANEL);
}

TEST_F(FriendListTest, APanelWithoutCloseButtonSaysSo) {
  // An empty movie clip has no closeBtn child. The panel starts hidden, and the message is checked
  // once it has been added to a layer.
  auto panel = std::make_shared<FriendBaseView>(std::make_shared<fl::MovieClip>());
  EXPECT_FALSE(panel->visible());
  base->normalLayer()->addChild(panel);
  EXPECT_TRUE(logged("kestrove.social.FriendBaseView:closeBtn未定义"));
  panel->removeFromParent(true);
}
}  // namespace
