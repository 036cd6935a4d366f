// The new special event notice: its text, one notice at a time, its two buttons, and taps outside it.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "events/SpecialEvtNotifyView.h"
#include "services/HomeNeighbours.h"
#include "ui/VUXDialogQueue.h"

namespace {

// The home screen's entrance, recorded.
struct NoticeHome : CModuleBase, IHomeScreen {
  // Carries the home module's name, so a look-up by that name finds this recorder once it is
  // registered.
  NoticeHome() : CModuleBase("CModuleMainSceneStarling") {}
  void hideFirstChargeBtn() override {}
  void checkBuyEnergy() override {}
  void showSpEnter(const rt::Value& record) override { calls.push_back("show " + rt::JSON::stringify(record)); }
  void hideSpEnter() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

// Pushes event notices to the notify module and checks what it does with them: the call on the
// home screen, the notice on the root's above layer, and what its buttons lead to. Whether a
// notice is open is kept by the view class itself, not by the fixture, so it is reset before and
// after each test.
class EventNoticeTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    SpecialEvtNotifyView::resetForTests();
    _home = std::make_shared<NoticeHome>();
    // The name has to be free before the recorder takes it. The notify module is started last,
    // with the recorder already in place.
    CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleMainSceneStarling"));
    CEngine::sharedEngine()->moduleManager()->register_(rt::Value(_home));
    CEngine::initModule("CModuleSpecialEventNotify");
  }
  void TearDown() override {
    // The notify module goes before the base fixture takes down what it runs on.
    CEngine::destroyModule("CModuleSpecialEventNotify");
    SpecialEvtNotifyView::resetForTests();
    EventsTest::TearDown();
  }
  std::shared_ptr<NoticeHome> home() const { return _home; }
  // data is raw JSON put into the message as it stands, so "null" makes a push without a record.
  // The wait gives the notice time to come up before it is tapped.
  void happened(const std::string& data) {
    session->push(CModuleSpecialEventNotify::PUSH, rt::JSON::parse(R"({"data":)" + data + "}"));
    advance(600);
  }
  // The notices on show, oldest first.
  static std::vector<std::shared_ptr<SpecialEvtNotifyView>> notices() {
    // The layer also holds other children, which the cast passes over; children added later come
    // later, which gives the order.
    std::vector<std::shared_ptr<SpecialEvtNotifyView>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto n = std::dynamic_pointer_cast<SpecialEvtNotifyView>(layer->getChildAt(i))) out.push_back(n);
    return out;
  }
  static std::string textOf(const std::shared_ptr<SpecialEvtNotifyView>& n) {
    auto t = n && n->msgboxMC() ? n->msgboxMC()->getChild<fl::TextField>("contentTxt") : nullptr;
    // A missing notice, box or field gives "?", so a comparison fails with a readable text instead
    // of a crash.
    return t ? t->text() : "?";
  }

 private:
  std::shared_ptr<NoticeHome> _home;
};

TEST_F(EventNoticeTest, TheTextTellsTheOwnEventFromAFriends) {
  // The player is 2841, and the id counts as one's own whether it comes as a number or as text.
  struct Case {
    const char* data;
    const char* text;
  } cases[] = {
      {R"({"user_id":2841,"event_order_id":5,"event_id":3})", CModuleSpecialEventNotify::OWN_TEXT},
      {R"({"user_id":"2841","event_order_id":5,"event_id":3})", CModuleSpecialEventNotify::OWN_TEXT},
      {R"({"user_id":2842,"event_order_id":5,"event_id":3})", CModuleSpecialEventNotify::FRIEND_TEXT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    happened(c.data);
    auto shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(textOf(shown[0]), c.text);
    // Closed before the next case, since a push opens no second notice while one is up.
    tapOn(shown[0]->cancelBtn());
    advance(600);
    EXPECT_TRUE(notices().empty());
    EXPECT_FALSE(SpecialEvtNotifyView::hasOpen());
  }
}

TEST_F(EventNoticeTest, OneNoticeAtATimeAndTapsOutsideLeaveIt) {
  happened(R"({"user_id":2841,"event_order_id":5,"event_id":3})");
  happened(R"({"user_id":2842,"event_order_id":7,"event_id":5})");
  EXPECT_EQ(notices().size(), 1u);
  // The second push still reaches the home screen although it opens no notice, and both calls pass
  // a null record.
  EXPECT_EQ(home()->calls, (std::vector<std::string>{"show null", "show null"}));
  tapAt(5, 5);
  advance(600);
  ASSERT_EQ(notices().size(), 1u);
  // Order 5 is the first push, so the later one for order 7 did not replace it.
  EXPECT_EQ(notices()[0]->data()["event_order_id"].toInt(), 5);
  tapOn(notices()[0]->cancelBtn());
  advance(600);
  happened(R"({"user_id":2842,"event_order_id":7,"event_id":5})");
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0]->data()["event_order_id"].toInt(), 7);
  // A push without an event record does nothing.
  happened("null");
  // Two calls from the first pushes and one after the cancel; the null push adds none.
  EXPECT_EQ(home()->calls.size(), 3u);
}

TEST_F(EventNoticeTest, OkFromHomeEntersTheEventWithItsDrama) {
  // Configuration 3 has drama 803. There is no configuration 42, so that entry leaves the dramaid
  // key out and still carries the order id.
  struct Case {
    const char* data;
    const char* entry;
  } cases[] = {
      {R"({"user_id":2842,"event_order_id":5,"event_id":3})", R"({"dramaid":"803","event_order_id":5})"},
      {R"({"user_id":2842,"event_order_id":11,"event_id":42})", R"({"event_order_id":11})"},
  };
  // Stands in for the event module, so its entry parameters can be read without opening the
  // screen.
  auto entered = recordModule(CModuleSpecialEvent::NAME);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    happened(c.data);
    ASSERT_EQ(notices().size(), 1u);
    tapOn(notices()[0]->okBtn());
    advance(600);
    EXPECT_TRUE(notices().empty());
    ASSERT_FALSE(entered->entered.empty());
    EXPECT_EQ(rt::JSON::stringify(entered->entered.back()), c.entry);
    // Left again so that the next notice is not answered with the event screen open, which takes
    // the other road tested below.
    CEngine::exitModule(CModuleSpecialEvent::NAME);
  }
}

TEST_F(EventNoticeTest, WithTheEventScreenOpenTheListReloadsInstead) {
  CEngine::enterModule(CModuleSpecialEvent::NAME);
  advance(50);
  answer(CModuleSpecialEvent::LIST_ROUTE, listReply({record(5, 3)}));
  advance(600);
  answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
  ASSERT_TRUE(events()->isEnter());
  ASSERT_FALSE(overlayUp());
  // Forgets the list request of the entry, so the counts start from zero: the push reloads the
  // list once, and OK a second time.
  session->sent.clear();
  happened(R"({"user_id":2842,"event_order_id":7,"event_id":5})");
  EXPECT_EQ(sentOn(CModuleSpecialEvent::LIST_ROUTE).size(), 1u);
  ASSERT_EQ(notices().size(), 1u);
  tapOn(notices()[0]->okBtn());
  advance(600);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::LIST_ROUTE).size(), 2u);
  EXPECT_TRUE(notices().empty());
}

}  // namespace
