/*
 * Checks how MailController keeps its mailbox and talks to the server about it. A call on the
 * controller puts a message into session->sent, reply() feeds back a scripted answer, and the
 * outcome is read from the mail list, the callbacks, the questions and the message boxes. A fetch
 * builds the list, and deletes and claims then change its mails in place, so the tests of those
 * begin with fetch(). The controller is a single instance, reset before and after each test. The
 * last tests cover static helpers that turn awards into text and cut texts to a width.
 */
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "common/QuestionBox.h"
#include "gpu/Event.h"
#include "kernel/CEventBus.h"
#include "social/MailController.h"
#include "ui/VUXDialogQueue.h"

namespace {
// The mails of a fetch: an unclaimed award mail (2), a claimed one (3) and common mails (1, 4).
constexpr const char* kMails = R"({"allMail": [
  {"orderid": 1, "type": 0, "content": "hi", "sender_name": "A", "status_read": 1},
  {"orderid": 2, "type": 1, "content": "{\"coin\": 5}", "status_award": 0},
  {"orderid": 3, "type": 1, "content": "{\"coin\": 5}", "status_award": 1, "status_read": 1},
  {"orderid": 4, "type": 0, "content": "yo"}]})";
}  // namespace

class MailControllerTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    loadContentTable("cardbase");
    // A reset controller has a null list, which the single-instance test relies on.
    MailController::resetInstance();
  }
  void TearDown() override {
    MailController::resetInstance();
    // Questions sit on the root's above layer, where questions() would still find one left open.
    closeQuestions();
    SocialTest::TearDown();
  }
  static MailController& mail() { return MailController::inst(); }
  // Sends the list request and answers it at once. The default is the four mails of kMails; a
  // failed assertion here ends this helper but not the calling test.
  void fetch(const char* json = kMails) {
    mail().getAllMails(nullptr);
    ASSERT_TRUE(reply(json));
  }
  // Gives the open questions in layer order. Those already closed are skipped even if they are
  // still children of the layer, so at(0) is the oldest one still waiting for an answer.
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) out.push_back(q);
    return out;
  }
  static void closeQuestions() {
    // The loop runs over the vector questions() built, so removing children from the layer does
    // not disturb it.
    for (auto& q : questions()) q->removeFromParent(true);
  }
  static void tap(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static void confirm(const std::shared_ptr<QuestionBox>& q) { tap(q->confirmBtn()); }
  // Joins the order ids with commas and no spaces, as in "1,2,3,4", so one comparison covers both
  // which mails are there and their order.
  static std::string orderIds(const rt::Value& list) {
    std::string out;
    for (const auto& e : list.items()) out += (out.empty() ? "" : ",") + MailData::of(e)->mailOrderId().toString();
    return out;
  }
  // Writes two digits and a space per mail, read state before award state. Freshly fetched, kMails
  // gives "10 00 11 00 ": mail 1 is read with no award state, which counts as 0, and mail 3 is
  // both read and claimed.
  static std::string states(const rt::Value& list) {
    std::string out;
    for (const auto& e : list.items()) {
      auto m = MailData::of(e);
      out += std::to_string(m->mailStateRead()) + std::to_string(m->mailStateAward()) + " ";
    }
    return out;
  }
};

TEST_F(MailControllerTest, RecordsCopyTheServerFieldsWithDefaults) {
  MailData full(rt::JSON::parse(R"({"ctime": "2015-03-03T10:00:00Z", "content": "c", "status_read": 1,
      "status_award": 1, "sender_name": "n", "type": 1, "orderid": 9, "sender_uid": -1, "sender_pic": "p.png",
      "viplevel": 3, "title": "T"})"));
  // The text comparison also fixes the order of the fields and their local names, such as ctime
  // becoming mailDate. The checked flag comes first and is not a server field.
  EXPECT_EQ(rt::JSON::stringify(full.dynamicValues()),
            R"({"checked":false,"mailDate":"2015-03-03T10:00:00Z","mailContent":"c","mailStateRead":1,)"
            R"("mailStateAward":1,"mailFromPlayerName":"n","type":1,"mailOrderId":9,"senderUID":-1,)"
            R"("sender_pic":"p.png","viplevel":3,"title":"T"})");
  // Missing numbers 0, missing texts null, and the title's default for missing, null and empty.
  for (const char* server : {"{}", R"({"title": null})", R"({"title": ""})", "7"}) {
    // The last input, 7, is not an object at all and must still give a record made of defaults.
    MailData m(rt::JSON::parse(server));
    EXPECT_EQ(m.get("title").toString(), MailData::DEFAULT_TITLE) << server;
    EXPECT_TRUE(m.get("mailContent").isNull()) << server;
    EXPECT_TRUE(m.get("sender_pic").isNull()) << server;
    EXPECT_EQ(m.mailOrderId().toInt(), 0) << server;
    EXPECT_EQ(m.get("senderUID").toInt(), 0) << server;
    EXPECT_FALSE(m.checked()) << server;
  }
}

TEST_F(MailControllerTest, TheControllerIsOneInstance) {
  MailController& first = MailController::inst();
  EXPECT_EQ(&MailController::inst(), &first);
  // Before the first fetch the list is null, not an empty array.
  EXPECT_TRUE(first.mailList().isNull());
  try {
    MailController second;
    FAIL() << "a second controller was made";
  } catch (const rt::Error& e) {
    // The text is compared letter by letter, its spelling included.
    EXPECT_STREQ(e.what(), "MailController should be sigleton");
  }
  // The failed construction must not have taken the place of the first instance.
  EXPECT_EQ(&MailController::inst(), &first);
}

TEST_F(MailControllerTest, FetchRebuildsTheListInTheServersOrderAndAFailureKeepsIt) {
  CEngine::enterModule(MailController::MODULE_NAME);
  rt::Value got;
  mail().getAllMails([&](const rt::Value& list) { got = list; });
  EXPECT_TRUE(overlay());
  EXPECT_EQ(session->sent.back().route, MailController::LIST_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
  ASSERT_TRUE(reply(kMails));
  EXPECT_FALSE(overlay());
  // The callback gets the very list the controller holds, not a copy.
  EXPECT_TRUE(got.sameReference(mail().mailList()));
  EXPECT_EQ(orderIds(mail().mailList()), "1,2,3,4");
  rt::Value before = mail().mailList();
  // A refusal, or a success without its list of mails, leaves the mailbox, calls nothing back and keeps
  // the list.
  for (const char* failure : {R"({"errcode": 201})", "{}", R"({"errcode": 0, "allMail": 7})"}) {
    SCOPED_TRACE(failure);
    // A failed fetch leaves the module, so it is entered again for each case; otherwise the check
    // that it was left would hold from the case before.
    CEngine::enterModule(MailController::MODULE_NAME);
    bool called = false;
    mail().getAllMails([&](const rt::Value&) { called = true; });
    ASSERT_TRUE(reply(failure));
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(called);
    EXPECT_FALSE(entered(MailController::MODULE_NAME));
    // Both checks are needed: the same reference shows the list was not replaced, the ids that it
    // was not emptied in place.
    EXPECT_TRUE(mail().mailList().sameReference(before));
    EXPECT_EQ(orderIds(mail().mailList()), "1,2,3,4");
  }
}

// A single id asks MAIL_MSG_9 whatever its award. With several ids, an unclaimed award among them
// asks MAIL_MSG_7, else it is MAIL_MSG_8.
TEST_F(MailControllerTest, TheDeleteQuestionDependsOnCountAndUnclaimedAwards) {
  fetch();
  struct Case {
    const char* ids;
    const char* question;
  };
  const Case cases[] = {
      {"[2]", "MAIL_MSG_9"},           // one mail, even an unclaimed award mail
      {"[1, 4, 2]", "MAIL_MSG_7"},     // the last one has an unclaimed award
      {"[1, 3, 4]", "MAIL_MSG_8"},     // a claimed award and common mails
      {"[1, 4]", "MAIL_MSG_8"},
      {"[1, 99]", "MAIL_MSG_8"},       // an id not in the list
  };
  for (const auto& c : cases) {
    // Drops the messages sent so far, so the check after cancelling sees just what this case sent.
    session->sent.clear();
    mail().deleteMails(rt::JSON::parse(c.ids), nullptr);
    auto qs = questions();
    ASSERT_EQ(qs.size(), 1u) << c.ids;
    EXPECT_EQ(qs[0]->content()->getChild<fl::TextField>("msg")->text(), text(c.question)) << c.ids;
    // Cancelling sends nothing.
    tap(qs[0]->cancelBtn());
    advance(1000);
    EXPECT_TRUE(questions().empty()) << c.ids;
    EXPECT_TRUE(session->sent.empty()) << c.ids;
    EXPECT_FALSE(overlay());
  }
  // An empty list asks nothing.
  mail().deleteMails(rt::Value::array(), [](const rt::Value&) { FAIL(); });
  EXPECT_TRUE(questions().empty());
}

TEST_F(MailControllerTest, ADeleteRemovesOnlyTheIdsTheServerListed) {
  fetch();
  // This handle is kept through the whole test to show that deletes work on the same array instead
  // of building a new one.
  rt::Value list = mail().mailList();
  int calls = 0;
  rt::Value got;
  mail().deleteMails(rt::JSON::parse("[1, 2, 4]"), [&](const rt::Value& r) {
    ++calls;
    got = r;
  });
  // The request goes out on the confirmation, not on the call to deleteMails().
  confirm(questions().at(0));
  EXPECT_TRUE(overlay());
  EXPECT_EQ(session->sent.back().route, MailController::DELETE_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"orderidList":[1,2,4]})");
  // A reply without deleteMails removes nothing, calls nothing back and tells the player.
  ASSERT_TRUE(reply(R"({"status": 500})"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(orderIds(list), "1,2,3,4");
  EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
  // boxes() is compared as a whole, so a box left open would spoil the next comparison.
  closeBoxes();
  // Replies that must delete nothing: an empty one, a channel code, a status 200 whose deleteMails
  // is not a list, and a refusal with its own text, which is shown as it is.
  const struct {
    const char* reply;
    std::string box;
  } failures[] = {{"{}", "未知错误"},
                  {R"({"errcode": 203})", text("LOGIN_CONNECT_FAIL")},
                  {R"({"status": 200, "deleteMails": 7})", "未知错误"},
                  {R"({"errcode": 500, "errmsg": "稍后再删"})", "稍后再删"}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.reply);
    mail().deleteMails(rt::JSON::parse("[1, 2, 4]"), [&](const rt::Value&) { ++calls; });
    advance(1000);
    confirm(questions().at(0));
    ASSERT_TRUE(reply(f.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(orderIds(list), "1,2,3,4");
    EXPECT_EQ(boxes(), std::vector<std::string>{f.box});
    closeBoxes();
  }
  // The server deleted 4 and 1 (and names an id it does not know): only those leave, the same array.
  mail().deleteMails(rt::JSON::parse("[1, 2, 4]"), [&](const rt::Value& r) {
    ++calls;
    got = r;
  });
  advance(1000);
  confirm(questions().at(0));
  // From 1,2,3,4 the reply takes out 4 and 1, leaving 2,3. Mail 2 was asked for but not listed, so
  // it stays; the unknown 77 is ignored.
  ASSERT_TRUE(reply(R"({"status": 200, "deleteMails": [4, 1, 77]})"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.get("status").toInt(), 200);
  EXPECT_TRUE(mail().mailList().sameReference(list));
  EXPECT_EQ(orderIds(list), "2,3");
}

TEST_F(MailControllerTest, AClaimMarksTheMailsAndShowsTheRewards) {
  fetch();
  // Removes the fetch's own message, or the check that nothing was sent would fail.
  session->sent.clear();
  // The listener holds its own share of the counter, so it stays valid even if a failed assertion
  // ends the test before the listener is taken off the bus.
  auto events = std::make_shared<int>(0);
  gpu::EventListener counter = [events](gpu::Event&) { ++*events; };
  CEventBus::sharedBus()->addEventListener(MailController::CHECK_AWARD_MAIL, counter);
  int calls = 0;
  rt::Value gotIds;
  auto cb = [&](const rt::Value&, const rt::Value& ids) {
    ++calls;
    gotIds = ids;
  };
  // Nothing to claim: nothing sent.
  mail().getAwards(rt::Value::array(), cb);
  // A null list of ids is treated like an empty one.
  mail().getAwards(nullptr, cb);
  EXPECT_TRUE(session->sent.empty());
  // A refusal: no event, no marks, no callback, no box.
  mail().getAwards(rt::JSON::parse("[2]"), cb);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"orderLists":[2]})");
  // The status decides, not the awards: five coins come with this refusal and still nothing
  // happens. The event count of 1 after the next claim shows that this one raised none.
  ASSERT_TRUE(reply(R"({"status": 500, "awards": {"coin": 5}})"));
  // Only zero amounts: the event, but no marks, no callback and no box.
  mail().getAwards(rt::JSON::parse("[2]"), cb);
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"coin": 0, "diamond": 0, "card": {"1011": 0}}})"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(*events, 1);
  EXPECT_EQ(calls, 0);
  // Unchanged from the fetch, so mail 2 can still be claimed below.
  EXPECT_EQ(states(mail().mailList()), "10 00 11 00 ");
  advance(10);
  EXPECT_EQ(VUXDialogQueue::o()->currentDialog(), nullptr);
  // A claim: items in order (a card of three copies gives three), both states set on the listed mails.
  mail().getAwards(rt::JSON::parse("[2, 4]"), cb);
  ASSERT_TRUE(reply(R"({"status": 200, "awards": {"card": {"1011": 3}, "fragment": 2, "ldticket": 1,
      "diamond": 0, "coin": 7}})"));
  EXPECT_EQ(*events, 2);
  EXPECT_EQ(calls, 1);
  // The callback's second argument holds the ids that were asked for.
  EXPECT_EQ(rt::JSON::stringify(gotIds), "[2,4]");
  // Mails 2 and 4 go from "00" to "11". Mail 4 is a common mail and is marked as well, because
  // marking goes by the ids of the claim and not by type.
  EXPECT_EQ(states(mail().mailList()), "10 11 11 11 ");
  advance(10);
  EXPECT_NE(VUXDialogQueue::o()->currentDialog(), nullptr);
  // The items have an order of their own: coin, ticket, fragment, then cards, although the JSON
  // starts with the card. The zero diamond is dropped and ldticket becomes ticket.
  EXPECT_EQ(rt::JSON::stringify(MailController::awardItems(rt::JSON::parse(
                R"({"card": {"1011": 3}, "fragment": 2, "ldticket": 1, "diamond": 0, "coin": 7})"))),
            R"([{"name":"coin","value":7},{"name":"ticket","value":1},{"name":"fragment","value":2},)"
            R"({"name":"cardid","value":1011},{"name":"cardid","value":1011},{"name":"cardid","value":1011}])");
  // Awards of another type: nothing marked, no callback, and a warning naming the route.
  lines.clear();
  // Mail 1 is still unclaimed, so a mark set by mistake would turn its "10" into "11".
  mail().getAwards(rt::JSON::parse("[1]"), cb);
  ASSERT_TRUE(reply(R"({"status": 200, "awards": 7})"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(states(mail().mailList()), "10 11 11 11 ");
  EXPECT_TRUE(warnedNaming(MailController::AWARD_ROUTE));
  // The bus is shared, so the listener is taken off before the test ends.
  CEventBus::sharedBus()->removeEventListener(MailController::CHECK_AWARD_MAIL, counter);
}

TEST_F(MailControllerTest, TheRewardItemsOfAClaimAreBoundedInTotal) {
  const int bound = MailController::MAX_REWARD_ITEMS;
  // Builds an award of 9 coins and the given number of different cards, with ids from 1000 up and
  // the same copies of each. The coins make one item whatever their amount, which leaves bound - 1
  // places for cards.
  auto cardsOf = [](int ids, int copies) {
    rt::Value card = rt::Value::object();
    for (int i = 0; i < ids; ++i) card.set(std::to_string(1000 + i), copies);
    return rt::Value::object({{"coin", 9}, {"card", card}});
  };
  // Counts the log lines that carry both the error mark and the words "reward items"; each match
  // adds 1.
  auto errorCount = [this] {
    size_t n = 0;
    for (const auto& l : lines)
      n += l.find("[ERROR]") != std::string::npos && l.find("reward items") != std::string::npos;
    return n;
  };
  // Two limits work together: copies are first capped per card, then the whole list is cut at the
  // bound. Only the cut of the whole list is logged, so a million copies of three cards give 1 + 3
  // * MAX_CARD_COPIES items and no error.
  struct Case {
    int ids, copies;
    int items;  // coin included
    bool logged;
  };
  const Case cases[] = {
      {1, 3, 4, false},
      {bound - 1, 1, bound, false},              // exactly the bound: nothing left out
      {bound, 1, bound, true},                    // one copy too many
      {2000, MailController::MAX_CARD_COPIES, bound, true},
      {3, 1000000, 1 + 3 * MailController::MAX_CARD_COPIES, false},  // each card at its own bound
  };
  for (const auto& c : cases) {
    // The log lines pile up over the cases, so the difference is what counts.
    size_t before = errorCount();
    rt::Value items = MailController::awardItems(cardsOf(c.ids, c.copies));
    EXPECT_EQ(static_cast<int>(items.size()), c.items) << c.ids << " x " << c.copies;
    // The coin stays in front even when the list is cut, so what is left out are cards.
    EXPECT_EQ(items.at(0).get("name").toString(), "coin");
    EXPECT_EQ(errorCount() - before, c.logged ? 1u : 0u) << c.ids << " x " << c.copies;
  }
  // A claim of such an award still marks the mail and shows the bounded box.
  fetch();
  int calls = 0;
  mail().getAwards(rt::JSON::parse("[2]"), [&](const rt::Value&, const rt::Value&) { ++calls; });
  // This local hides the fixture's reply() from here on, which is why the answer goes through
  // session->replyLast().
  rt::Value reply = rt::Value::object({{"status", 200}, {"awards", cardsOf(2000, 50)}});
  ASSERT_TRUE(session->replyLast(reply));
  EXPECT_EQ(calls, 1);
  // Just mail 2 was claimed, so mail 4 keeps its "00".
  EXPECT_EQ(states(mail().mailList()), "10 11 11 00 ");
  advance(10);
  EXPECT_NE(VUXDialogQueue::o()->currentDialog(), nullptr);
}

TEST_F(MailControllerTest, ARefusedWriteOrFeedbackShowsTheServersTextOnceAndCallsTheFailure) {
  std::vector<std::string> got;
  int failures = 0;
  auto sent = [&](const rt::Value& r) { got.push_back(rt::JSON::stringify(r)); };
  auto failed = [&] { ++failures; };
  mail().writeMail("2602", "  hello", sent, failed);
  EXPECT_TRUE(overlay());
  EXPECT_EQ(session->sent.back().route, MailController::WRITE_ROUTE);
  // The text goes out with its leading blanks, and the key recieveerId is matched exactly as
  // spelled here.
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"recieveerId":"2602","content":"  hello"})");
  ASSERT_TRUE(reply(R"({"errcode": 0})"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(got, std::vector<std::string>{R"({"errcode":0})"});
  EXPECT_TRUE(boxes().empty());
  // Refusals: the server's text; else for the channel's own codes the connection failure text, for any
  // other reply the general failure text.
  struct Case {
    const char* reply;
    std::string box;
  };
  // A non-empty errmsg comes first. An empty one counts as missing, so code 203 with "" falls back
  // to the connection text.
  const Case cases[] = {
      {R"({"errcode": 1, "errmsg": "只能给好友写信"})", "只能给好友写信"},
      {R"({"errcode": 202})", text("LOGIN_CONNECT_FAIL")},
      {R"({"errcode": 203, "errmsg": ""})", text("LOGIN_CONNECT_FAIL")},
      {"null", "未知错误"},
      // An empty reply confirms nothing: no "sent" for it.
      {"{}", "未知错误"},
  };
  // Feedback and mail writing go through the same cases, so a change to how one treats a refusal
  // has to hold for the other.
  for (bool feedback : {false, true}) {
    for (const auto& c : cases) {
      got.clear();
      failures = 0;
      if (feedback)
        mail().feedback("me", "bug", sent, failed);
      else
        mail().writeMail("2602", "hi", sent, failed);
      ASSERT_TRUE(reply(c.reply));
      EXPECT_FALSE(overlay());
      EXPECT_TRUE(got.empty()) << c.reply;
      // The failure callback runs once for each refusal, next to a single box.
      EXPECT_EQ(failures, 1) << c.reply;
      EXPECT_EQ(boxes(), std::vector<std::string>{c.box}) << c.reply;
      closeBoxes();
    }
  }
  // The failure callback may be left out. The reply below has a code of 200 and no errcode, and
  // still counts as a success.
  mail().feedback("me", "bug", sent);
  EXPECT_EQ(session->sent.back().route, MailController::FEEDBACK_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"name":"me","content":"bug"})");
  ASSERT_TRUE(reply(R"({"code": 200})"));
  EXPECT_EQ(got.size(), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MailControllerTest, AwardTextsReadAsText) {
  const std::string coin = text("COMMON_COIN"), diamond = text("COMMON_DIAMAND"), ticket = text("COMMON_TICKET");
  // A card's name is looked up by its id without the last digit: 1011 reads CARD_NAME_101 and
  // 10011 reads CARD_NAME_1001.
  const std::string card = text("COMMON_CARD"), hero = text("CARD_NAME_101"), guard = text("CARD_NAME_1001");
  struct Case {
    const char* award;
    std::string reads;
  };
  // Amounts are cut to whole numbers, so 3.9 reads +3, while zero, negative and non-numeric
  // amounts are left out. Cards differ: a count of 0 still shows the name, without an "x", and the
  // string "2" counts as 2. After the unknown card 999999 the known 10011 is not shown either.
  // Text that is not a JSON object reads as empty.
  const Case cases[] = {
      {R"({"msg": "", "coin": 100, "diamond": 0, "fragment": 2})", coin + "+100 ,碎片+2 "},
      {R"({"msg": "Hi ", "diamond": 3.9, "ldticket": "x", "coin": -4})", "Hi " + diamond + "+3 "},
      {R"({"ldticket": 2, "card": {"1011": 3, "10011": 0}})",
       ticket + "+2 " + card + "[" + hero + "]x3" + card + "[" + guard + "]"},
      {R"({"card": {"1011": "2", "999999": 1, "10011": 1}})", card + "[" + hero + "]x2"},
      {"not json", ""},
      {"[1, 2]", ""},
      {R"({"gems": 5})", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MailController::parseAwardStr(c.award), c.reads) << c.award;
}

TEST_F(MailControllerTest, FittingATextCutsItToTheWidth) {
  // Measures with a fresh field like the one under test, so the limits follow the font in use and
  // not fixed numbers.
  auto width = [](const std::string& s) {
    fl::TextField probe;
    probe.setText(s);
    return probe.textWidth();
  };
  struct Case {
    std::string text;
    double len;
    std::string shown;
  };
  // A text exactly as wide as the limit stays whole. Otherwise characters go from the end until
  // the rest fits together with the dots: "abcdef" in the width of "abc..." becomes "abc...".
  // Chinese text is cut between whole characters, and a limit of 1 still leaves the bare dots,
  // though they are wider.
  const Case cases[] = {
      {"abcdef", width("abcdef"), "abcdef"},
      {"abcdef", width("abc..."), "abc..."},
      {"你好世界", width("你好..."), "你好..."},
      {"abcdef", 1, "..."},
  };
  for (const auto& c : cases) {
    fl::TextField field;
    field.setText(c.text);
    // The field is changed in place, so the result is read back from it.
    MailController::solidString(field, c.len);
    EXPECT_EQ(field.text(), c.shown) << c.text << " " << c.len;
  }
}
