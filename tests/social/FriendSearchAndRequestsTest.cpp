/*
 * Works the friend screen's panels the way a player does: it clicks their buttons and rows,
 * answers the requests that follow, and reads the rows, tips and boxes. open() brings every test
 * to a shown screen with the recommendation request still unanswered, so the next reply belongs to
 * that request. The search and request panels fill their grids from replies, and agreeing to a
 * request also changes the module's friend cache, which the list panel shows. Rows are found by
 * uid among the grid's visible units.
 */
#include "kernel/CEventBus.h"
#include "social/FriendMainView.h"
#include "social/FriendPanels.h"
#include "ui/CReuseScrollGrid.h"
#include "SocialFixture.h"

namespace {
class FriendPanelsTest : public SocialTest {
 protected:
  // Enters the friends module, answers its friend list and lets the screen show; the recommendation
  // request is left open.
  void open(const char* list, const rt::Value& params = nullptr) {
    // The parameters choose the panel that comes up first; without them it is the friend list.
    CEngine::enterModule(CModuleFriend::NAME, params);
    advance(10);
    ASSERT_EQ(session->sent.back().route, CModuleFriend::LIST_ROUTE);
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(list)));
    advance(1000);
    ASSERT_NE(view(), nullptr);
    ASSERT_EQ(session->sent.back().route, CModuleFriend::RECOMMEND_ROUTE);
  }
  static std::shared_ptr<FriendMainView> view() { return friends()->friendMainView(); }
  static std::shared_ptr<FriendAddView> search() { return view()->friendAddView(); }
  static std::shared_ptr<FriendRequestView> requests() { return view()->friendRequestView(); }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    // The event goes straight to the object, so no pointer position is involved.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static void button(const std::shared_ptr<FriendBaseView>& panel, const char* name) {
    click(panel->ui()->getChild<fl::DisplayObject>(name));
  }
  // The uids of the rows on show, in list order.
  template <class Row>
  static std::vector<std::string> shownUids(const std::shared_ptr<CReuseScrollGrid>& grid) {
    // The grid's units need not be in list order, so each uid is paired with its row index and
    // sorted by it. Units that are hidden or hold no record are passed over.
    std::vector<std::pair<int, std::string>> rows;
    for (const auto& u : grid->units())
      if (auto item = std::dynamic_pointer_cast<Row>(u); item && u->visible() && item->record())
        rows.emplace_back(item->index(), item->record()->get("uid").toString());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
  }
  template <class Row>
  static std::shared_ptr<Row> rowOf(const std::shared_ptr<CReuseScrollGrid>& grid, const std::string& uid) {
    // Gives null when no visible row has this uid, so check the result where the row may be
    // missing.
    for (const auto& u : grid->units())
      if (auto item = std::dynamic_pointer_cast<Row>(u);
          item && u->visible() && item->record() && item->record()->get("uid").toString() == uid)
        return item;
    return nullptr;
  }
  void type(const std::string& text) { search()->ui()->getChild<fl::TextField>("searchTxt")->setText(text); }
};

TEST_F(FriendPanelsTest, SearchAndRecommendations) {
  open(R"({"list": {}})", rt::JSON::parse(R"({"showAddFriendView": true})"));
  // The panel shows this tip until the recommendations arrive.
  EXPECT_EQ(search()->tip(), text("FRIEND_4"));
  ASSERT_TRUE(reply(R"({"errcode": 0, "9": {"nickname": "甲"}, "4": {"nickname": "乙"}})"));
  // The rows follow the reply's order, 9 before 4, and are not sorted.
  EXPECT_EQ(shownUids<FriendAddItem>(search()->strangerList()), (std::vector<std::string>{"9", "4"}));
  EXPECT_EQ(search()->tip(), "");

  // An empty field empties the list and sends nothing.
  session->sent.clear();
  // Nothing has been typed yet, so the field is still empty at this click.
  button(search(), "searchBtn");
  EXPECT_TRUE(session->sent.empty());
  EXPECT_TRUE(shownUids<FriendAddItem>(search()->strangerList()).empty());
  EXPECT_EQ(search()->tip(), text("FRIEND_4"));

  // Spaces are searched as they stand; nobody found shows the other tip.
  type("  ");
  button(search(), "searchBtn");
  ASSERT_EQ(session->sent.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"keyword":"  "})");
  ASSERT_TRUE(reply(R"({"list": {}})"));
  EXPECT_EQ(search()->tip(), text("FRIEND_5"));

  // A refresh with results hides it again.
  button(search(), "reflashBtn");
  ASSERT_EQ(session->sent.back().route, CModuleFriend::RECOMMEND_ROUTE);
  ASSERT_TRUE(reply(R"({"errcode": 0, "err_msg": "", "7": {"nickname": "丙"}})"));
  // The errcode and err_msg keys of the reply must not turn into rows.
  EXPECT_EQ(shownUids<FriendAddItem>(search()->strangerList()), (std::vector<std::string>{"7"}));
  EXPECT_EQ(search()->tip(), "");

  // A failed refresh shows its text and keeps the rows.
  button(search(), "reflashBtn");
  ASSERT_TRUE(reply(R"({"errcode": 5, "err_msg": "稍后再试"})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"稍后再试"});
  // Unlike a search, a refresh does not empty the list when it is sent, so a failure leaves "7" in
  // place.
  EXPECT_EQ(shownUids<FriendAddItem>(search()->strangerList()), (std::vector<std::string>{"7"}));
  closeBoxes();

  // A failed search is told; its emptied list does not say that nobody matched.
  for (auto [failure, told] : {std::pair<const char*, std::string>{R"({"errcode": 203})", text("LOGIN_CONNECT_FAIL")},
                               std::pair<const char*, std::string>{"{}", "未知错误"}}) {
    SCOPED_TRACE(failure);
    // The field needs some text, because an empty search sends nothing and the reply would have no
    // request to answer.
    type("甲");
    button(search(), "searchBtn");
    ASSERT_TRUE(reply(failure));
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    EXPECT_TRUE(shownUids<FriendAddItem>(search()->strangerList()).empty());
    // Only the "nobody found" tip is ruled out here; which tip shows instead is left open.
    EXPECT_NE(search()->tip(), text("FRIEND_5"));
    closeBoxes();
  }
}

TEST_F(FriendPanelsTest, ARowAsksForAFriendAtEveryPress) {
  open(R"({"list": {}})");
  ASSERT_TRUE(reply(R"({"errcode": 0, "2602": {"nickname": "bot"}})"));
  // The recommendations were filled in while the list panel was up; this brings their panel to the
  // front.
  view()->showFriendAdd();
  auto row = rowOf<FriendAddItem>(search()->strangerList(), "2602");
  ASSERT_TRUE(row);
  session->sent.clear();
  // Neither an accepted nor a refused request uses up the button: the same row sends again at the
  // second press.
  for (const char* answer : {R"({"status": 200})", R"({"status": 500, "err_msg": "已经申请过了"})"}) {
    click(row->requestBtn);
    ASSERT_EQ(session->sent.back().route, CModuleFriend::REQUEST_ROUTE);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"targetId":"2602"})");
    ASSERT_TRUE(reply(answer));
  }
  EXPECT_EQ(sentTo(CModuleFriend::REQUEST_ROUTE).size(), 2u);
  // The boxes are not closed between the presses, so both texts are there in order.
  EXPECT_EQ(boxes(), (std::vector<std::string>{text("FRIEND_9"), "已经申请过了"}));
  EXPECT_TRUE(row->requestBtn->visible());
}

TEST_F(FriendPanelsTest, ASearchOnlyEntryLeavesNoScreenListeningBehind) {
  open(R"({"list": {}})", rt::JSON::parse(R"({"showAddFriendView": true})"));
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  // Ends the search-only visit. Its screen must stop listening on the bus here, before the second
  // screen is built.
  CEngine::exitModule(CModuleFriend::NAME);
  advance(1000);
  open(R"({"list": {}})");
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  session->sent.clear();
  // The bus is shared, so an old screen that still listened would send a second request. The count
  // of one proves that only the new screen answers.
  CEventBus::sharedBus()->dispatchEventWith(FriendAddView::REQUEST_FRIEND, false, rt::Value::object({{"uid", 2603}}));
  ASSERT_EQ(sentTo(CModuleFriend::REQUEST_ROUTE).size(), 1u);
  // The event carries the number 2603, but the message holds it as a string.
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"targetId":"2603"})");
}

TEST_F(FriendPanelsTest, OpeningTheSearchAgainKeepsItsRows) {
  open(R"({"list": {}})");
  ASSERT_TRUE(reply(R"({"errcode": 0, "5": {}})"));
  view()->showFriendAdd();
  // Closing the panel only switches back to the friend list; the rows stay in the grid.
  button(search(), "closeBtn");
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  session->sent.clear();
  view()->showFriendAdd();
  // Showing the panel again asks for no new recommendations, so the row seen next is the old one.
  EXPECT_TRUE(session->sent.empty());
  EXPECT_EQ(shownUids<FriendAddItem>(search()->strangerList()), (std::vector<std::string>{"5"}));
}

TEST_F(FriendPanelsTest, AgreeingAndRefusingRequests) {
  open(R"({"list": {"1": {"nickname": "老友"}}})");
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  auto noTxt = requests()->ui()->getChild<fl::DisplayObject>("noTxt");
  auto add = requests()->ui()->getChild<fl::DisplayObject>("addFriendBtn");
  // The label already shows before any requests have been asked for.
  EXPECT_TRUE(noTxt->visible());
  view()->showFriendRequest();
  ASSERT_EQ(session->sent.back().route, CModuleFriend::REQUESTS_ROUTE);
  ASSERT_TRUE(reply(R"({"status": 200, "list": {"21": {"nickname": "甲"}, "22": {"nickname": "乙"}}})"));
  EXPECT_FALSE(noTxt->visible());
  // The label and the add button belong to the empty panel, so both go once there are rows.
  EXPECT_FALSE(add->visible());
  auto grid = requests()->requestList();
  EXPECT_EQ(shownUids<FriendRequestItem>(grid), (std::vector<std::string>{"21", "22"}));

  // A failed agree keeps the row and the cache.
  click(rowOf<FriendRequestItem>(grid, "21")->agreeBtn);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"targetId":"21"})");
  ASSERT_TRUE(reply(R"({"errcode": 3, "errmsg": "对方好友已满"})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"对方好友已满"});
  closeBoxes();
  // The row goes only after the server confirms, so the player can try again.
  EXPECT_EQ(shownUids<FriendRequestItem>(grid), (std::vector<std::string>{"21", "22"}));
  EXPECT_EQ(uids(friends()->friendCachedList()), (std::vector<std::string>{"1"}));

  // Refusing removes the row and leaves the cache.
  click(rowOf<FriendRequestItem>(grid, "22")->refuseBtn);
  ASSERT_EQ(session->sent.back().route, CModuleFriend::REFUSE_ADD_ROUTE);
  // Only this row is removed; "21" has to stay for the last step.
  ASSERT_TRUE(reply(R"({"status": 200})"));
  EXPECT_EQ(shownUids<FriendRequestItem>(grid), (std::vector<std::string>{"21"}));
  EXPECT_EQ(uids(friends()->friendCachedList()), (std::vector<std::string>{"1"}));

  // Agreeing to the last one: the sender joins the cache once, the label and button come back.
  click(rowOf<FriendRequestItem>(grid, "21")->agreeBtn);
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  EXPECT_TRUE(shownUids<FriendRequestItem>(grid).empty());
  EXPECT_TRUE(noTxt->visible());
  EXPECT_TRUE(add->visible());
  // The new friend is added at the end, after "1".
  EXPECT_EQ(uids(friends()->friendCachedList()), (std::vector<std::string>{"1", "21"}));

  // Back on the list, the new friend shows; the add button leads to the search.
  button(requests(), "closeBtn");
  EXPECT_EQ(view()->shownPanel(), FriendMainView::LIST_PANEL);
  // Counts the entries behind the list, whether or not their rows are in sight.
  EXPECT_EQ(view()->friendListView()->friendList()->dataProvider.size(), 2u);
  view()->showFriendRequest();
  // An empty request list is a success, so the panel stays open with its add button.
  ASSERT_TRUE(reply(R"({"status": 200, "list": {}})"));
  click(add);
  EXPECT_EQ(view()->shownPanel(), FriendMainView::ADD_PANEL);
}
}  // namespace
