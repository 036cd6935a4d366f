/*
 * Drives the mailbox module against a scripted session: a fetch fills the list, clicks on the list
 * open the reader or the writer, and replies to delete and award requests change the rows. Results
 * are read back from the panels shown, from the rows of the list view and from the controller's
 * mail list. The controller's list outlives the screen, so a test may hold it while the module is
 * left and entered again. In the panel strings l goes with the list, r with the reader and w with
 * the writer.
 */
#include <gtest/gtest.h>

#include "MailFixture.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolDate.h"
#include "ui/VUXDialogQueue.h"

namespace {
// A friend's message (yesterday 23:30), an unread award mail with its award unclaimed (today 00:10), a
// read system mail of 2015 and a claimed award mail whose date is no date.
std::string mails() {
  // The four mails pair both types with read and unread. A missing status_read or status_award
  // counts as 0, so mails 1 and 2 are unread and the award of mail 2 is open. An award's content
  // is JSON kept inside a string, hence the escaped quotes.
  return R"({"allMail": [
    {"orderid": 1, "type": 0, "content": "明天一起打天梯吧", "sender_name": "阿明", "sender_uid": 2602,
     "sender_pic": "card_head_101.png", "viplevel": 1, "ctime": ")" + isoAt(10, 23, 30) + R"("},
    {"orderid": 2, "type": 1, "content": "{\"coin\": 100, \"card\": {\"1011\": 3}, \"fragment\": 2}",
     "title": "活动奖励", "sender_name": "系统", "sender_uid": -1, "ctime": ")" + isoAt(11, 0, 10) + R"("},
    {"orderid": 3, "type": 0, "content": "欢迎来到游戏", "sender_name": "系统", "sender_uid": -1, "status_read": 1,
     "ctime": "2015-03-03T02:00:00Z"},
    {"orderid": 4, "type": 1, "content": "{\"coin\": 0}", "status_read": 1, "status_award": 1, "ctime": "昨天"}]})";
}

class MailboxTest : public MailboxFixture {};

TEST_F(MailboxTest, TheListRouteFetchesAndTheWriterRouteDoesNot) {
  // No parameters: the list route, behind the overlay until the fetch is answered.
  CEngine::enterModule(CModuleMail::NAME);
  // The overlay is up as soon as enterModule() returns, before the loop has run and the list
  // request is looked for.
  EXPECT_TRUE(overlay());
  advance(10);
  ASSERT_EQ(sentTo(MailController::LIST_ROUTE).size(), 1u);
  EXPECT_TRUE(VUXDirector::o()->runningScene() != base);
  ASSERT_TRUE(reply(mails().c_str()));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(view()->name(), "CMailView");
  EXPECT_EQ(panels(), "lgb");
  EXPECT_EQ(rows().size(), 4u);
  // The view must hold the controller's list itself and not a copy: deletes and claims change that
  // list in place, and the rows have to follow it.
  EXPECT_TRUE(list()->mailList()->dataProvider.sameReference(MailController::inst().mailList()));
  // Leaving pops the screen and forgets it.
  CEngine::exitModule(CModuleMail::NAME);
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
  EXPECT_EQ(view(), nullptr);

  // The writer's route: no fetch; closing the writer shows the list of the last fetch.
  session->sent.clear();
  // The requests were cleared just before, so the empty check on the list route covers this entry
  // alone and not the fetch made at the start of the test.
  openWriter(rt::Value::object({{"id", 2602}, {"name", "阿明"}, {"headpic", "card_head_101.png"}}));
  EXPECT_FALSE(overlay());
  EXPECT_TRUE(sentTo(MailController::LIST_ROUTE).empty());
  EXPECT_EQ(panels(), "wgb");
  EXPECT_EQ(writer()->writeNameTxt()->text(), "阿明");
  click(writer()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(panels(), "lgb");
  EXPECT_EQ(rows().size(), 4u);
  EXPECT_TRUE(entered(CModuleMail::NAME));
  // The list's close button leaves the mailbox.
  click(list()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_FALSE(entered(CModuleMail::NAME));
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}

TEST_F(MailboxTest, WithoutAnyFetchTheWritersCloseShowsAnEmptyList) {
  openWriter(rt::Value::object({{"id", 2602}, {"name", "阿明"}}));
  click(writer()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(panels(), "lgb");
  // This holds only if the controller starts each test without mails; a list left from an earlier
  // test would show up here.
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(list()->noMailText->visible());
  // With no mails there is no open award either, so the grey button takes the place of the claim
  // button, just as when every award is claimed.
  EXPECT_FALSE(list()->getAwardBtn->visible());
  EXPECT_TRUE(list()->awardGettedBtn->visible());
}

TEST_F(MailboxTest, AFailedFetchLeavesTheMailbox) {
  CEngine::enterModule(CModuleMail::NAME);
  advance(10);
  ASSERT_TRUE(reply(R"({"errcode": 202})"));
  EXPECT_FALSE(overlay());
  EXPECT_FALSE(entered(CModuleMail::NAME));
  EXPECT_EQ(VUXDirector::o()->runningScene(), base);
}

TEST_F(MailboxTest, RowsShowBackgroundsEnvelopesTextsAndIcons) {
  open(mails());
  auto r = rows();
  ASSERT_EQ(r.size(), 4u);
  // One digit is added per row, top to bottom, so a failing comparison shows the whole column at
  // once. The envelopes follow the read flag: mails 1 and 2 are unread and give 1, mails 3 and 4
  // are read and give 2.
  std::string backgrounds, envelopes;
  for (const auto& item : r) {
    backgrounds += std::to_string(frame(item->mailBgMC));
    envelopes += std::to_string(frame(item->mailStateMC));
  }
  EXPECT_EQ(backgrounds, "1212");
  EXPECT_EQ(envelopes, "1122");
  // A common mail: its message as the title and the sender line; an award mail: its title and icons.
  EXPECT_EQ(r[0]->mailTitleTxt->text(), "明天一起打天梯吧");
  EXPECT_TRUE(r[0]->mailFromerTxt->visible());
  EXPECT_EQ(r[0]->mailFromerTxt->text(), "发件人：阿明");
  EXPECT_FALSE(r[0]->ui()->getChild<fl::DisplayObject>("awardContainer")->visible());
  EXPECT_EQ(r[1]->mailTitleTxt->text(), "活动奖励");
  EXPECT_FALSE(r[1]->mailFromerTxt->visible());
  EXPECT_TRUE(r[1]->ui()->getChild<fl::DisplayObject>("awardContainer")->visible());
  // Date labels at 09:00: yesterday 23:30, today 00:10, a day of 2015, and a date that is none.
  EXPECT_EQ(r[0]->mailDateTxt->text(), text("MAIL_MSG_14"));
  EXPECT_EQ(r[1]->mailDateTxt->text(), text("MAIL_MSG_13"));
  EXPECT_EQ(r[2]->mailDateTxt->text(), "2015-3-3");
  EXPECT_EQ(r[3]->mailDateTxt->text(), "");
  EXPECT_TRUE(logged("MailListItem.formatDate: no date to show (null)"));
  // A long title is cut to the field's width less 60.
  MailData::of(r[1]->data())->set("title", std::string(200, 'W'));
  r[1]->refreshData();
  const std::string& cut = r[1]->mailTitleTxt->text();
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(r[1]->mailTitleTxt->textWidth(), r[1]->mailTitleTxt->width() - 60);
}

TEST_F(MailboxTest, DateLabelsAroundMidnight) {
  struct Case {
    std::string ctime;
    std::string label;
  };
  // The clock stands at 09:00 on 2026-5-11. Yesterday runs from just after 00:00 on the 10th up to
  // midnight, so 00:01 still gets the label and 00:00 gets a date. 16:30 UTC on 2015-12-31 is
  // 00:30 on 2016-1-1 at UTC+8, which changes the day, the month and the year. A text without a
  // time of day gives no date and an empty label.
  const Case cases[] = {
      {isoAt(11, 8, 59), text("MAIL_MSG_13")},
      {isoAt(11, 0, 0), text("MAIL_MSG_13")},
      {isoAt(10, 23, 59), text("MAIL_MSG_14")},
      {isoAt(10, 0, 1), text("MAIL_MSG_14")},
      {isoAt(10, 0, 0), "2026-5-10"},  // exactly 24 hours before midnight: no longer yesterday
      {isoAt(9, 12, 0), "2026-5-9"},
      {isoAt(12, 10, 0), "2026-5-12"},  // a date after today
      {"2015-03-03T02:00:00Z", "2015-3-3"},
      {"2015-12-31T16:30:00Z", "2016-1-1"},  // UTC+8
      {"2015-03-03", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MailListItem::formatDate(CToolDate::dateFromJsonString(rt::Value(c.ctime))), c.label) << c.ctime;
}

TEST_F(MailboxTest, OpeningAnUnclaimedAwardMailMarksItReadOnTheNextShowing) {
  open(mails());
  EXPECT_TRUE(list()->getAwardBtn->visible());
  EXPECT_FALSE(list()->awardGettedBtn->visible());
  EXPECT_EQ(frame(list()->awardFlagMC), 1);
  // The listener shares ownership of the vector, so the records stay valid for as long as the bus
  // holds the listener. It is removed before the first assertion on them, so a failure there can't
  // leave it on the shared bus.
  auto records = std::make_shared<std::vector<rt::Value>>();
  gpu::EventListener opened = [records](gpu::Event& e) { records->push_back(e.data()); };
  CEventBus::sharedBus()->addEventListener(MailMainView::SHOW_MAIL_CONTENT, opened);
  click(row(2));
  CEventBus::sharedBus()->removeEventListener(MailMainView::SHOW_MAIL_CONTENT, opened);
  ASSERT_EQ(records->size(), 1u);
  // The comparison is on text, so the order of the keys counts. The date is the finished label and
  // not the ctime, the content is passed on as the unparsed string, and the fields that mail 2
  // lacks arrive as null for sender_pic and 0 for viplevel.
  EXPECT_EQ(rt::JSON::stringify(records->at(0)),
            R"({"mailId":2,"content":"{\"coin\": 100, \"card\": {\"1011\": 3}, \"fragment\": 2}","date":")" +
                text("MAIL_MSG_13") +
                R"(","fromer":"系统","type":1,"fromerId":-1,"status_award":0,"sender_pic":null,"viplevel":0})");
  EXPECT_EQ(panels(), "rb");
  EXPECT_TRUE(sentTo(MailController::AWARD_ROUTE).empty());  // opening is not told to the server
  click(reader()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(panels(), "lgb");
  EXPECT_EQ(frame(row(2)->mailStateMC), MailListItem::MC_STATE_AWARD);
  // The flag moves on although the award is still open. The claim button below stays visible, as
  // it goes by the claim and not by the reading.
  EXPECT_EQ(frame(list()->awardFlagMC), 2);
  EXPECT_TRUE(list()->getAwardBtn->visible());
}

TEST_F(MailboxTest, SelectAllTicksAndUnticksAndARowTickStaysInTheRow) {
  open(mails());
  rt::Value all = MailController::inst().mailList();
  click(list()->selectAllBtn);
  // ticks() gives one character per mail in list order, x for ticked and a dot for not. It reads
  // the controller's list, while the check box frame (1 ticked, 2 not) shows that the row was
  // redrawn.
  EXPECT_EQ(ticks(all), "xxxx");
  EXPECT_EQ(frame(rows()[0]->mailCheckBoxMC), 1);
  click(list()->selectAllBtn);
  EXPECT_EQ(ticks(all), "....");
  // Select, untick one in its row (which does not open it), select again: all ticked.
  click(list()->selectAllBtn);
  click(row(3)->mailCheckBoxMC);
  EXPECT_EQ(ticks(all), "xx.x");
  EXPECT_EQ(frame(row(3)->mailCheckBoxMC), 2);
  EXPECT_EQ(panels(), "lgb");
  EXPECT_EQ(MailData::of(row(3)->data())->mailStateRead(), 1);
  EXPECT_EQ(MailData::of(row(1)->data())->mailStateRead(), 0);
  // Unticking one row must also clear the select-all flag. If it stayed set, the next click would
  // untick everything and give "...." where "xxxx" is expected.
  EXPECT_FALSE(list()->selectAll());
  click(list()->selectAllBtn);
  EXPECT_EQ(ticks(all), "xxxx");
}

TEST_F(MailboxTest, ADeleteKeepsTheTickedMailsTheServerDidNotDelete) {
  open(mails());
  rt::Value all = MailController::inst().mailList();
  // Nothing ticked: nothing asked.
  click(list()->deleteBtn);
  EXPECT_TRUE(questions().empty());
  click(row(1)->mailCheckBoxMC);
  click(row(2)->mailCheckBoxMC);
  click(list()->deleteBtn);
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0]->content()->getChild<fl::TextField>("msg")->text(), text("MAIL_MSG_7"));
  click(questions()[0]->confirmBtn());
  // The ids go out as numbers in list order, and the request is looked for only after the question
  // has been confirmed.
  EXPECT_EQ(rt::JSON::stringify(sentTo(MailController::DELETE_ROUTE).back().msg), R"({"orderidList":[1,2]})");
  // The server deleted only the first: the second stays, still ticked.
  ASSERT_TRUE(reply(R"({"status": 200, "deleteMails": [1]})"));
  EXPECT_EQ(orderIds(all), "2,3,4");
  EXPECT_EQ(ticks(all), "x..");
  EXPECT_EQ(rows().size(), 3u);
  // row() takes an order id and not a position: mail 2 is now the first row, and it is the one
  // still ticked.
  EXPECT_EQ(frame(row(2)->mailCheckBoxMC), 1);
  EXPECT_FALSE(list()->noMailText->visible());
  // Everything ticked and deleted: the no-mail text.
  advance(1000);
  click(list()->selectAllBtn);
  click(list()->deleteBtn);
  click(questions().at(0)->confirmBtn());
  ASSERT_TRUE(reply(R"({"status": 200, "deleteMails": [2, 3, 4]})"));
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(list()->noMailText->visible());
}

TEST_F(MailboxTest, ClaimingEveryAwardSwapsTheButtons) {
  open(mails());
  click(list()->getAwardBtn);
  ASSERT_EQ(sentTo(MailController::AWARD_ROUTE).size(), 1u);
  // Only mail 2 qualifies: mails 1 and 3 are no award mails, and mail 4 is claimed already.
  EXPECT_EQ(rt::JSON::stringify(sentTo(MailController::AWARD_ROUTE)[0].msg), R"({"orderLists":[2]})");
  // A refusal changes nothing.
  ASSERT_TRUE(reply(R"({"status": 500})"));
  EXPECT_TRUE(list()->getAwardBtn->visible());
  click(list()->getAwardBtn);
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"coin": 100, "card": {"1011": 3}, "fragment": 2}})"));
  EXPECT_FALSE(list()->getAwardBtn->visible());
  EXPECT_TRUE(list()->awardGettedBtn->visible());
  EXPECT_EQ(frame(list()->awardFlagMC), 2);
  EXPECT_EQ(MailData::of(row(2)->data())->mailStateAward(), 1);
  EXPECT_EQ(frame(row(2)->mailStateMC), MailListItem::MC_STATE_READ);
  advance(10);
  EXPECT_NE(VUXDialogQueue::o()->currentDialog(), nullptr);
  // The grey button only says that it is claimed.
  session->sent.clear();
  click(list()->awardGettedBtn);
  EXPECT_EQ(boxes(), std::vector<std::string>{text("MAIL_MSG_1")});
  EXPECT_TRUE(session->sent.empty());
}

TEST_F(MailboxTest, WriteAndFeedbackOpenTheWriter) {
  open(mails());
  click(list()->writeMailBtn);
  // Opened from the list the panels are "wb", whereas the writer's own route gave "wgb" in the
  // first test.
  EXPECT_EQ(panels(), "wb");
  EXPECT_EQ(writer()->writeNameTxt()->text(), MailWriteView::NO_RECIPIENT);
  EXPECT_TRUE(writer()->searchFriendBtn()->visible());
  click(writer()->ui()->getChild<fl::DisplayObject>("closeBtn"));
  EXPECT_EQ(panels(), "lgb");
  click(list()->feedbackBtn);
  EXPECT_EQ(panels(), "wb");
  // Feedback goes to a fixed recipient, so the record carries noSerachBtn and the search button is
  // hidden. The key has to keep this spelling, as the comparison is on text.
  EXPECT_EQ(rt::JSON::stringify(writer()->recieveInfo()),
            R"({"id":-2,"name":")" + text("MAIL_MSG_15") + R"(","noSerachBtn":true,"headpic":"card_head_sys.png"})");
  EXPECT_FALSE(writer()->searchFriendBtn()->visible());
  EXPECT_EQ(writer()->writeNameTxt()->text(), text("MAIL_MSG_15"));
}

TEST_F(MailboxTest, RepliesAfterLeavingChangeOnlyTheControllersList) {
  open(mails());
  rt::Value all = MailController::inst().mailList();
  click(list()->getAwardBtn);
  CEngine::exitModule(CModuleMail::NAME);
  // The claim was sent before the module was left, so its answer finds no view. The controller
  // must still mark mail 2, which is at index 1 of the list held in all.
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"coin": 100}})"));
  EXPECT_EQ(MailData::of(all.at(1))->mailStateAward(), 1);
  // The list route again shows the marked list.
  open(mails());
  EXPECT_EQ(rows().size(), 4u);
}
}  // namespace
