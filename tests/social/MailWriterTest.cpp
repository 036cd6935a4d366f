/*
 * Drives the mail writing panel from the click on its button to the server's reply. A mail needs a
 * recipient, which comes from setRecieveInfo, the friend picker or the route that opened the
 * module, and a content that isn't blank; sending then holds the panel in a sending state until
 * the reply arrives. Success clears the text and keeps the recipient, while a refusal keeps both.
 * The feedback form uses the same panel with another route and message. The picker tests cover an
 * empty friend list and a pick that fills the recipient.
 */
#include <gtest/gtest.h>

#include "MailFixture.h"
#include "fl/Stage.h"
#include "kernel/CEventBus.h"
#include "ui/common/HeadImageLoader.h"

namespace {
// There is no set-up of its own, because the tests enter the module differently: most through the
// list, one straight on the writer's route, and one only after changing the player's record.
class MailWriterTest : public MailboxFixture {
 protected:
  // The id is a number here, while the sent message carries it as a string.
  static rt::Value friendRecipient() {
    return rt::Value::object({{"id", 2602}, {"name", "阿明"}, {"headpic", "card_head_101.png"}, {"viplevel", 1}});
  }
  // Sets the text directly, without focus or key input; the hint's behaviour is therefore tested
  // with the stage's own typing.
  static void type(const std::string& content) { writer()->writeContentTxt()->setText(content); }
  static void send() { click(writer()->sendMailBtn()); }
  std::string lastMessage(const std::string& route) const {
    auto s = sentTo(route);
    // An empty result makes a comparison fail cleanly where back() on an empty list would be
    // undefined.
    return s.empty() ? "" : rt::JSON::stringify(s.back().msg);
  }
};

TEST_F(MailWriterTest, NoRecipientOrABlankContentSendsNothing) {
  open(R"({"allMail": []})");
  click(list()->writeMailBtn);
  // The content is filled in first, so the missing recipient is the only reason for the refusal.
  type("你好");
  send();
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_4")});
  closeBoxes();
  // An id of 0 or "" counts as none.
  for (const rt::Value& id : {rt::Value(0), rt::Value(""), rt::Value()}) {
    writer()->setRecieveInfo(rt::Value::object({{"id", id}, {"name", "?"}}));
    send();
    EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_4")}) << rt::JSON::stringify(id);
    closeBoxes();
  }
  writer()->setRecieveInfo(friendRecipient());
  // Besides the empty text these cover blanks, tabs, line ends and form feeds, alone and mixed,
  // each of which counts as no content.
  for (const char* blank : {"", "   ", "\t\t", "\r\n", "\f", " \t\r\n\f "}) {
    type(blank);
    send();
    EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_5")}) << rt::JSON::stringify(rt::Value(blank));
    closeBoxes();
  }
  // Checked once at the end, so it covers all the attempts above.
  EXPECT_TRUE(sentTo(MailController::WRITE_ROUTE).empty());
  EXPECT_FALSE(writer()->isSending());
}

TEST_F(MailWriterTest, AnOwnRecordWithoutAHeadShowsTheDefaultHeadWithoutAnError) {
  for (const char* head : {"", "../x.png"}) {
    SCOPED_TRACE(head);
    // Has to come before the mailbox is opened, so that the writer shows this record and not the
    // one from the fixture's set-up. Both an empty head and a path that is no content key must end
    // at the default picture.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"nickname", "我自己"}, {"headpic", head}, {"level", 12}}));
    // Drops the messages of the set-up and of the previous round, so the search below sees this
    // round's only.
    lines.clear();
    open(R"({"allMail": []})");
    click(list()->writeMailBtn);
    advance(100);
    EXPECT_EQ(writer()->fromHeadPic()->source(), "media/card_head_0000.png");
    // The default head cannot be fetched here (no resource server): that error is not the head's.
    for (const auto& l : lines) EXPECT_EQ(l.find("refused the content key"), std::string::npos) << l;
    // Leaves the mailbox so that the next round enters it anew with its own record.
    CEngine::exitModule(CModuleMail::NAME);
    advance(1000);
  }
}

TEST_F(MailWriterTest, AMailIsSentAsTypedAndOnlyOnce) {
  open(R"({"allMail": []})");
  click(list()->writeMailBtn);
  writer()->setRecieveInfo(friendRecipient());
  // The hint hides while the content has the focus and shows again when it is left empty.
  auto stage = fl::Stage::main();
  stage->setFocus(writer()->writeContentTxt());
  EXPECT_FALSE(writer()->noContentTxt()->visible());
  stage->setFocus(nullptr);
  EXPECT_TRUE(writer()->noContentTxt()->visible());
  stage->setFocus(writer()->writeContentTxt());
  // The two blanks in front and the one behind must arrive in the message unchanged: the blank
  // check doesn't trim what is sent.
  stage->typeText("  明天见 ");
  stage->setFocus(nullptr);
  EXPECT_FALSE(writer()->noContentTxt()->visible());
  send();
  // The second click falls in the time before the reply and must not create a second request.
  send();
  ASSERT_EQ(sentTo(MailController::WRITE_ROUTE).size(), 1u);
  EXPECT_EQ(lastMessage(MailController::WRITE_ROUTE), R"({"recieveerId":"2602","content":"  明天见 "})");
  EXPECT_TRUE(writer()->isSending());
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  EXPECT_FALSE(writer()->isSending());
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_6")});
  EXPECT_EQ(writer()->writeContentTxt()->text(), "");
  EXPECT_TRUE(writer()->noContentTxt()->visible());
  // The recipient stays for the next mail.
  EXPECT_EQ(writer()->writeNameTxt()->text(), "阿明");
  closeBoxes();
  // A new text is needed because the success cleared the field; the recipient is still set, so
  // this click sends the second request.
  type("再见");
  send();
  EXPECT_EQ(sentTo(MailController::WRITE_ROUTE).size(), 2u);
}

TEST_F(MailWriterTest, ARefusedMailKeepsTheTextAndTheRecipient) {
  open(R"({"allMail": []})");
  click(list()->writeMailBtn);
  writer()->setRecieveInfo(friendRecipient());
  type("你好");
  send();
  // The server's own message is shown word for word, and the typed text survives for another try.
  ASSERT_TRUE(reply(R"({"errcode": 1, "errmsg": "只能给好友写信"})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"只能给好友写信"});
  EXPECT_EQ(writer()->writeContentTxt()->text(), "你好");
  EXPECT_EQ(writer()->writeNameTxt()->text(), "阿明");
  EXPECT_FALSE(writer()->isSending());
  closeBoxes();
  // The send button works again.
  send();
  EXPECT_EQ(sentTo(MailController::WRITE_ROUTE).size(), 2u);
  // This reply brings a code but no message, and the box shows the connection failure text.
  ASSERT_TRUE(reply(R"({"errcode": 203})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{text("LOGIN_CONNECT_FAIL")});
  EXPECT_EQ(writer()->writeContentTxt()->text(), "你好");
}

TEST_F(MailWriterTest, FeedbackGoesOutWithTheOwnNicknameAndAFailureEndsTheSendingState) {
  open(R"({"allMail": []})");
  click(list()->feedbackBtn);
  EXPECT_FALSE(writer()->searchFriendBtn()->visible());
  // Its recipient's head does not open the picker.
  click(writer()->toHeadPic());
  EXPECT_EQ(panels(), "wb");
  type("卡住了");
  send();
  // Feedback uses its own route, and its message names the player by nickname instead of giving a
  // recipient id.
  EXPECT_TRUE(sentTo(MailController::WRITE_ROUTE).empty());
  EXPECT_EQ(lastMessage(MailController::FEEDBACK_ROUTE), R"({"name":"我自己","content":"卡住了"})");
  ASSERT_TRUE(reply(R"({"errcode": 1, "errmsg": "内容太长"})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{"内容太长"});
  EXPECT_FALSE(writer()->isSending());
  EXPECT_EQ(writer()->writeContentTxt()->text(), "卡住了");
  closeBoxes();
  send();
  ASSERT_EQ(sentTo(MailController::FEEDBACK_ROUTE).size(), 2u);
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_6")});
  EXPECT_EQ(writer()->fromNameTxt()->text(), "我自己");
  // The level 2 comes from the separate VIP record that the fixture sets, not from the user
  // record.
  EXPECT_EQ(writer()->fromHeadPic()->vipLevel(), 2);
}

TEST_F(MailWriterTest, ARecipientFixedByAPlayerCard) {
  // The flag noSerachBtn hides the search button and also makes the recipient's head ignore
  // clicks, so the recipient can't be changed.
  openWriter(rt::Value::object({{"id", "2602"}, {"name", "阿明"}, {"noSerachBtn", true}, {"headpic", "card_head_101.png"}}));
  EXPECT_EQ(panels(), "wgb");
  EXPECT_FALSE(writer()->searchFriendBtn()->visible());
  EXPECT_EQ(writer()->writeNameTxt()->text(), "阿明");
  // Shared with the listener, which holds its own reference and so never points to a dead local.
  auto shows = std::make_shared<int>(0);
  writer()->addEventListener(MailMainView::SHOW_FRIEND_LIST_VIEW, [shows](rt::Event&) { ++*shows; });
  click(writer()->toHeadPic());
  // Counting the event as well as reading the panels shows that the request for the picker isn't
  // even raised.
  EXPECT_EQ(*shows, 0);
  EXPECT_EQ(panels(), "wgb");
  type("你好");
  send();
  EXPECT_EQ(lastMessage(MailController::WRITE_ROUTE), R"({"recieveerId":"2602","content":"你好"})");
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  closeBoxes();
  // Closing leaves the whole mailbox.
  click(writer()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  // The writer was the entry route, so there is no list to go back to. The fixture's tear-down
  // checks whether the module is still entered and skips the exit here.
  EXPECT_FALSE(entered(CModuleMail::NAME));
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}

TEST_F(MailWriterTest, ThePickerWithoutFriendsOffersTheSearch) {
  open(R"({"allMail": []})");
  click(list()->writeMailBtn);
  click(writer()->searchFriendBtn());
  // The picker shows before its friends have arrived; the figure and the offer to search appear
  // only with the empty reply.
  EXPECT_EQ(panels(), "p");
  ASSERT_EQ(sentTo(CModuleFriend::LIST_ROUTE).size(), 1u);
  ASSERT_TRUE(reply(R"({"errcode": 0, "list": []})"));
  EXPECT_EQ(panels(), "pg");
  EXPECT_TRUE(picker()->noFriendTxt()->visible());
  EXPECT_TRUE(picker()->noFirendBtn()->visible());
  click(picker()->noFirendBtn());
  ASSERT_TRUE(entered(CModuleFriend::NAME));
  EXPECT_EQ(rt::JSON::stringify(friends()->enterParam()), R"({"showAddFriendView":true})");
  // The friend module was entered while the mailbox stayed open, so leaving it makes the picker
  // available again.
  CEngine::exitModule(CModuleFriend::NAME);
  // Closing the picker goes back to the writer.
  click(picker()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  // Closing without a pick shows the figure beside the writer, unlike a pick, which gives "wb".
  EXPECT_EQ(panels(), "wgb");
}

TEST_F(MailWriterTest, APickFillsTheRecipientAndKeepsTheText) {
  open(R"({"allMail": []})");
  click(list()->writeMailBtn);
  type("周末一起打吗");
  click(writer()->toHeadPic());
  EXPECT_EQ(panels(), "p");
  ASSERT_TRUE(reply(R"({"errcode": 0, "list": [
      {"uid": 2602, "nickname": "阿明", "headpic": "card_head_101.png", "viplevel": 1, "level": 9},
      {"uid": 2605, "nickname": "小红", "headpic": "card_head_102.png", "viplevel": 3, "level": 7}]})"));
  EXPECT_EQ(panels(), "p");
  std::shared_ptr<MailFriendListItem> second;
  for (const auto& u : picker()->friendList()->units())
    if (auto item = std::dynamic_pointer_cast<MailFriendListItem>(u); item && item->visible() && item->index() == 1)
      second = item;
  ASSERT_TRUE(second);
  EXPECT_EQ(second->selectBtn()->x(), 570);
  EXPECT_EQ(second->selectBtn()->y(), 31);
  click(second->selectBtn());
  EXPECT_EQ(panels(), "wb");
  // The friend record is translated: uid becomes id and nickname becomes name, while the level is
  // left out.
  EXPECT_EQ(rt::JSON::stringify(writer()->recieveInfo()),
            R"({"id":2605,"name":"小红","headpic":"card_head_102.png","viplevel":3})");
  EXPECT_EQ(writer()->writeNameTxt()->text(), "小红");
  EXPECT_EQ(writer()->toHeadPic()->vipLevel(), 3);
  EXPECT_EQ(writer()->writeContentTxt()->text(), "周末一起打吗");
  EXPECT_TRUE(writer()->writeContentTxt()->visible());
  EXPECT_TRUE(writer()->searchFriendBtn()->visible());
  send();
  EXPECT_EQ(lastMessage(MailController::WRITE_ROUTE), R"({"recieveerId":"2605","content":"周末一起打吗"})");
  // Every showing of the picker fetches again.
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  closeBoxes();
  click(writer()->searchFriendBtn());
  EXPECT_EQ(sentTo(CModuleFriend::LIST_ROUTE).size(), 2u);
}
}  // namespace
