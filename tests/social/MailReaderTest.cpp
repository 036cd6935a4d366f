/*
 * Drives the mailbox's reading panel inside the real module: a fixed reply with two mails fills
 * the list, a click on a row opens the reader, and the tests look at texts, buttons, positions and
 * outgoing requests. Some tests pass records straight to showContent instead, to reach senders and
 * award states the two mails don't have. Claims and deletions go out through the controller, and
 * the canned server reply is what changes the record, the buttons and the list. Dragging is tested
 * frame by frame, since the text moves on frames and not on the mouse events themselves. The last
 * test leaves the reader and checks the award icons of a list row.
 */
#include <gtest/gtest.h>

#include "MailFixture.h"
#include "fl/Stage.h"
#include "kernel/CEventBus.h"
#include "rt/Loop.h"
#include "ui/common/HeadImageLoader.h"

namespace {
// Mail 1 comes from a player and carries plain text; mail 2 is a system mail whose content is
// itself a JSON text of awards, hence the escaped quotes. The order matters: the claiming test
// finds mail 2 at index 1 of the controller's list.
constexpr const char* kReaderMails = R"({"allMail": [
    {"orderid": 1, "type": 0, "content": "明天一起打天梯吧", "sender_name": "阿明", "sender_uid": 2602,
     "sender_pic": "card_head_101.png", "viplevel": 1, "ctime": "2015-03-03T02:00:00Z"},
    {"orderid": 2, "type": 1, "content": "{\"coin\": 100, \"fragment\": 2}", "title": "活动奖励",
     "sender_name": "系统", "sender_uid": -1, "ctime": "2015-03-03T02:00:00Z"}]})";

class MailReaderTest : public MailboxFixture {
 protected:
  void SetUp() override {
    // The base set-up must come first, as open() enters the module that it installs.
    MailboxFixture::SetUp();
    open(kReaderMails);
  }
  // Opens the mail of that row in the reader.
  void read(int orderId) {
    // The row has to be on show: row() gives null for an unknown order id, and click() would
    // dereference it. So a test that has opened one mail must close the reader or restore the list
    // before it reads another.
    click(row(orderId));
    ASSERT_EQ(panels(), "rb");
  }
  // Runs whole frames.
  void frames(int n) {
    // Counts the loop's frames instead of elapsed time, because a drag step is applied once per
    // frame and the tests expect exact positions after one frame. The small advance keeps the loop
    // from running well past the wanted frame.
    auto until = rt::Loop::main().frameCount() + n;
    while (rt::Loop::main().frameCount() < until) advance(5);
  }
  // The finger at x 400 of the stage (over the text).
  static void mouse(const std::string& type, double stageY) {
    auto stage = fl::Stage::main();
    if (type == "mouseDown") stage->mouseDown(400, stageY);
    if (type == "mouseMove") stage->mouseMove(400, stageY);
    if (type == "mouseUp") stage->mouseUp(400, stageY);
  }
  // A text of that height laid out as the reader lays out its text.
  static void textOfHeight(double h) {
    // With automatic sizing off the field keeps the height set here whatever its text is, so the
    // layout limit can be tested to the pixel.
    reader()->contentTxt()->setAutoSize("none");
    reader()->contentTxt()->setHeight(h);
    reader()->setDateAndFromerPos();
  }
  static std::string buttons() {
    // The first two words bring their own trailing blank, so a claimable mail reads "claim reply"
    // and a claimed one "grey reply".
    std::string out;
    if (reader()->awardBtn()->visible()) out += "claim ";
    if (reader()->awardGreyBtn()->visible()) out += "grey ";
    if (reader()->replyBtn()->visible()) out += "reply";
    return out;
  }
};

TEST_F(MailReaderTest, HeadersButtonsAndTextsFollowTheRecord) {
  struct Case {
    const char* record;
    std::string header;
    std::string buttons;
    std::string text;
  };
  const std::string coin = text("COMMON_COIN");
  // The header depends on the sender id: -2 and -1 give fixed labels, also when -1 arrives as a
  // string, and a player's id gives the sender's name. The award button depends on type and state:
  // type 0 has none, otherwise state 0 shows claim and 1 shows grey. The same content {"coin": 5}
  // becomes an award text for type 1 but stays raw for type 0, and unreadable awards leave the
  // text empty while the claim button stays.
  const Case cases[] = {
      {R"({"mailId": 7, "fromerId": -2, "fromer": "客服", "type": 0, "content": "已处理", "status_award": 0})",
       text("MAIL_MSG_12"), "reply", "已处理"},
      {R"({"mailId": 7, "fromerId": -1, "fromer": "系统", "type": 1, "content": "{\"coin\": 5}", "status_award": 0})",
       text("MAIL_MSG_11"), "claim reply", coin + "+5 "},
      {R"({"mailId": 7, "fromerId": "-1", "fromer": "系统", "type": 1, "content": "{\"coin\": 5}", "status_award": 1})",
       text("MAIL_MSG_11"), "grey reply", coin + "+5 "},
      {R"({"mailId": 7, "fromerId": 2602, "fromer": "阿明", "type": 0, "content": "{\"coin\": 5}", "status_award": 0})",
       "阿明", "reply", R"({"coin": 5})"},
      {R"({"mailId": 7, "fromerId": 2602, "fromer": "阿明", "type": 2, "content": "hi", "status_award": 1})",
       "阿明", "grey reply", "hi"},
      {R"({"mailId": 7, "fromerId": -1, "type": 1, "content": "not json", "status_award": 0})",
       text("MAIL_MSG_11"), "claim reply", ""},
  };
  for (const auto& c : cases) {
    // Moved away from the top first; otherwise the position check below would pass even if
    // showContent never reset the scroll.
    reader()->contentContainer()->setY(-100);
    reader()->showContent(rt::JSON::parse(c.record));
    EXPECT_EQ(reader()->fromerTxt2()->text(), c.header) << c.record;
    EXPECT_EQ(buttons(), c.buttons) << c.record;
    EXPECT_EQ(reader()->contentTxt()->text(), c.text) << c.record;
    EXPECT_EQ(reader()->contentContainer()->y(), MailContentView::TOP_Y) << c.record;
  }
  // Through a row: the date label, the sender line and the head picture's VIP level.
  read(1);
  // Month and day have no leading zeros. The mail's time, 02:00 UTC, falls on 3 March in UTC and
  // in zones east of it.
  EXPECT_EQ(reader()->dateTxt()->text(), "2015-3-3");
  // The text takes the art field's width and grows downwards.
  EXPECT_EQ(reader()->contentTxt()->width(), reader()->ui()->getChild<fl::TextField>("contentTxt")->width());
  EXPECT_FALSE(reader()->needDrag());
  EXPECT_EQ(reader()->dateTxt()->y(), 323);
  EXPECT_EQ(reader()->fromerTxt()->text(), "阿明");
  EXPECT_EQ(reader()->fromerHead()->vipLevel(), 1);
  EXPECT_EQ(reader()->contentTxt()->defaultTextFormat().size, 20);
  EXPECT_EQ(reader()->contentTxt()->defaultTextFormat().leading, 10);
  EXPECT_TRUE(reader()->contentTxt()->wordWrap());
  EXPECT_FALSE(reader()->contentTxt()->selectable());
  EXPECT_EQ(reader()->contentContainer()->mask(), reader()->ui()->getChild<fl::DisplayObject>("contentMask"));
  // A sender picture that is no content key is refused before any read.
  reader()->showContent(rt::JSON::parse(R"({"mailId": 7, "fromerId": 5, "fromer": "x", "type": 0,
      "sender_pic": "../../secret.png"})"));
  advance(100);
  bool refused = false;
  for (const auto& m : messages()) refused = refused || m.find("refused the content key") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST_F(MailReaderTest, TheFixedLayoutHoldsUpTo297AndDraggingStartsAbove) {
  read(1);
  // 297 is the last height with the fixed positions 323 and 360. One pixel more turns dragging on
  // and moves the date to 308 and the sender to 351.
  textOfHeight(297);
  EXPECT_FALSE(reader()->needDrag());
  EXPECT_EQ(reader()->dateTxt()->y(), 323);
  EXPECT_EQ(reader()->fromerTxt()->y(), 360);
  textOfHeight(298);
  EXPECT_TRUE(reader()->needDrag());
  EXPECT_EQ(reader()->dateTxt()->y(), 308);
  EXPECT_EQ(reader()->fromerTxt()->y(), 351);
  // Dragging is on, but a container of at most 415 does not move.
  ASSERT_LE(reader()->contentContainer()->height(), MailContentView::DRAG_MIN_HEIGHT);
  mouse("mouseDown", 300);
  mouse("mouseMove", 250);
  // Moves are applied on frames, so without these the unchanged position would prove nothing.
  frames(2);
  EXPECT_EQ(reader()->contentContainer()->y(), MailContentView::TOP_Y);
  mouse("mouseUp", 250);
}

TEST_F(MailReaderTest, DraggingMovesALongTextWithinItsBounds) {
  read(1);
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "第" + std::to_string(i) + "行\n";
  reader()->showContent(rt::Value::object({{"mailId", 1}, {"fromerId", 2602}, {"fromer", "阿明"}, {"type", 0},
                                           {"content", lines}, {"status_award", 0}, {"date", "2015-3-3"}}));
  ASSERT_TRUE(reader()->needDrag());
  auto box = reader()->contentContainer();
  // The y at which the container's lower end reaches the mask's height. A mask of 400 and a
  // container of 1000, for instance, would give -600.
  double lowest = reader()->ui()->getChild<fl::DisplayObject>("contentMask")->height() - box->height();
  // Leaves more than 200 of room, so the steps to -50 and -100 below are not cut short by the
  // bound.
  ASSERT_LT(lowest, MailContentView::TOP_Y - 200);
  mouse("mouseDown", 400);
  frames(1);
  EXPECT_EQ(box->y(), MailContentView::TOP_Y);  // no move yet
  mouse("mouseMove", 350);
  // The finger went from 400 to 350, so the first frame after it applies a step of -50.
  frames(1);
  EXPECT_DOUBLE_EQ(box->y(), MailContentView::TOP_Y - 50);
  EXPECT_TRUE(logged("dltY:-50"));
  // The pointer rests: the last step repeats each frame, down to the bound.
  frames(1);
  EXPECT_DOUBLE_EQ(box->y(), MailContentView::TOP_Y - 100);
  // 200 frames of -50 would go far past the end of the text, so the container must stop at the
  // bound.
  frames(200);
  EXPECT_DOUBLE_EQ(box->y(), lowest);
  // Upwards: never above the top.
  mouse("mouseMove", 60);
  // No frame runs between the two moves. The step is taken from the last two of them, 60 to 300,
  // which is +240; measured from the earlier 350 it would be -50 and the text would not return to
  // the top.
  mouse("mouseMove", 300);
  frames(200);
  EXPECT_DOUBLE_EQ(box->y(), MailContentView::TOP_Y);
  // Released: no more moves.
  mouse("mouseMove", 100);
  mouse("mouseUp", 100);
  // Read after the release, so the check covers only the frames that follow, which must not go on
  // with the step of the last move.
  double at = box->y();
  frames(3);
  EXPECT_EQ(box->y(), at);
}

TEST_F(MailReaderTest, ClaimingInTheReader) {
  read(2);
  EXPECT_EQ(buttons(), "claim reply");
  click(reader()->awardBtn());
  ASSERT_EQ(sentTo(MailController::AWARD_ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(MailController::AWARD_ROUTE)[0].msg), R"({"orderLists":[2]})");
  // A refusal with status 501 leaves the mail claimable and opens no box, and the next click sends
  // the request again.
  ASSERT_TRUE(reply(R"({"status": 501})"));
  EXPECT_EQ(buttons(), "claim reply");
  EXPECT_TRUE(boxes().empty());
  click(reader()->awardBtn());
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"coin": 100, "fragment": 2}})"));
  EXPECT_EQ(buttons(), "grey reply");
  // The claim must reach both the record the reader holds and the one in the controller's list,
  // from which the row is drawn later.
  EXPECT_EQ(reader()->data().get("status_award").toInt(), 1);
  EXPECT_EQ(MailData::of(MailController::inst().mailList().at(1))->mailStateAward(), 1);
  // Claimed: the grey button and the record's own state only say so.
  session->sent.clear();
  click(reader()->awardGreyBtn());
  // The claim button is hidden by now. Showing it by force proves that its handler checks the
  // record's award state and doesn't rely on the button being out of sight.
  reader()->awardBtn()->setVisible(true);
  click(reader()->awardBtn());
  EXPECT_EQ(boxes(), (std::vector<std::string>{text("MAIL_MSG_1"), text("MAIL_MSG_1")}));
  EXPECT_TRUE(session->sent.empty());
  closeBoxes();
  // Back in the list the mail shows claimed.
  click(reader()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(frame(row(2)->mailStateMC), MailListItem::MC_STATE_READ);
  EXPECT_FALSE(list()->getAwardBtn->visible());
}

TEST_F(MailReaderTest, ReplyGoesToPlayersOnly) {
  auto picked = std::make_shared<std::vector<rt::Value>>();
  // Kept in a variable so the same listener can be taken off the shared bus again.
  gpu::EventListener onPick = [picked](gpu::Event& e) { picked->push_back(e.data()); };
  CEventBus::sharedBus()->addEventListener(MailMainView::HIDE_FRIEND_LIST_VIEW, onPick);
  read(2);
  click(reader()->replyBtn());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_10")});
  EXPECT_TRUE(picked->empty());
  EXPECT_EQ(panels(), "rb");
  closeBoxes();
  reader()->showContent(rt::JSON::parse(R"({"mailId": 9, "fromerId": -2, "fromer": "客服", "type": 0})"));
  click(reader()->replyBtn());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_10")});
  closeBoxes();
  click(reader()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  read(1);
  click(reader()->replyBtn());
  // Removed before the first fatal check of this test, which could otherwise return early and
  // leave the listener on the shared bus.
  CEventBus::sharedBus()->removeEventListener(MailMainView::HIDE_FRIEND_LIST_VIEW, onPick);
  ASSERT_EQ(picked->size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(picked->at(0)), R"({"id":2602,"name":"阿明","headpic":"card_head_101.png"})");
  EXPECT_EQ(panels(), "wb");
  EXPECT_EQ(writer()->writeNameTxt()->text(), "阿明");
  EXPECT_TRUE(writer()->searchFriendBtn()->visible());
}

TEST_F(MailReaderTest, DeletingTheOpenMailClosesTheReader) {
  read(1);
  click(reader()->deleteBtn());
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0]->content()->getChild<fl::TextField>("msg")->text(), text("MAIL_MSG_9"));
  // The request follows the confirmation, and the server's reply then removes the row and brings
  // the list back.
  click(questions()[0]->confirmBtn());
  EXPECT_EQ(rt::JSON::stringify(sentTo(MailController::DELETE_ROUTE).back().msg), R"({"orderidList":[1]})");
  ASSERT_TRUE(reply(R"({"status": 200, "deleteMails": [1]})"));
  EXPECT_EQ(panels(), "lgb");
  EXPECT_EQ(orderIds(list()->mailList()->dataProvider), "2");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(MailReaderTest, RowIconsShowTheFirstTwoKinds) {
  struct Case {
    const char* award;
    std::string icons;  // per shown slot: frame and count text
  };
  // Kinds have a fixed precedence, whatever their order in the text: a card comes before diamonds
  // and coins, so the first case drops the coins. Counts of several cards are added, 2 + 3 giving
  // X5. Fractions are cut, 1.9 giving X1, and counts of zero or less take no slot, nor does card
  // 999999.
  const Case cases[] = {
      {R"({"coin": 50, "diamond": 3, "card": {"1011": 1}})", "4X1 2X3"},
      {R"({"fragment": 7})", "5X7"},
      {R"({"card": {"1011": 0}, "coin": 5})", "1X5"},
      {R"({"card": {"1011": 2, "10011": 3}, "fragment": 1})", "4X5 5X1"},
      {R"({"card": {"999999": 2}, "ldticket": 4, "coin": 1})", "3X4 1X1"},
      {R"({"ldticket": 1.9, "coin": 0, "diamond": -2})", "3X1"},
      {"not json", ""},
      {"[1, 2]", ""},
  };
  // One container serves all the cases, so a slot left over from a longer case would show up in
  // the next one. That is why all four slots are read although at most two are expected.
  auto icons = row(2)->awardContainer;
  for (const auto& c : cases) {
    icons->showAward(c.award);
    std::string shown;
    for (int i = 0; i < 4; ++i) {
      auto slot = icons->slot(i);
      if (!slot->ui()->visible()) continue;
      if (!shown.empty()) shown += " ";
      shown += std::to_string(slot->iconMC()->currentFrame()) + slot->countTxt()->text();
    }
    EXPECT_EQ(shown, c.icons) << c.award;
  }
  // The icons stay on the row's own clips.
  EXPECT_EQ(icons->slot(0)->ui()->parent(), row(2)->ui()->getChild<fl::DisplayObject>("awardContainer").get());
}
}  // namespace
