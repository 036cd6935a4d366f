// The chat listener's log and the system-message alerts, over the scripted session client.
#include <string>
#include <vector>

#include "HomeFixture.h"
#include "assets/CClass.h"
#include "fl/TextField.h"
#include "home/ChatText.h"
#include "home/HomeModules.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolDataStore.h"
#include "ui/common/AlertBox.h"

namespace {

// Counts the window calls the listener makes and can play the open window.
class RecordingChat : public CModuleChat {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    static const rt::ClassInfo c = rt::ClassInfo::make<RecordingChat>("test.RecordingChat", &CModuleChat::cls());
    return c;
  }
  // Counts the call and does nothing else, since there is no window to redraw.
  void RefreshChatView() override { ++refreshes; }
  void ClearOldChatInput() override { ++clears; }
  void open(bool v) { _isEnter = v; }
  int refreshes = 0;
  int clears = 0;
};

// An undefined uid leaves the key out altogether, while null is stored as null, so both kinds of
// missing sender can be made.
rt::Value message(const rt::Value& uid, const std::string& nick, const std::string& text) {
  rt::Value m = rt::Value::object({{"nickname", nick}, {"msgTxt", text}, {"headpic", "head/1.png"}});
  if (!uid.isUndefined()) m.set("uid", uid);
  return m;
}

// Runs the real listener against a recording chat window and the scripted session. The tests
// follow a message along three ways out: the log, the bus event and the saved lastChat.
class ChatListenerTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // lastChat lives in a shared store, so it is emptied before and after each test.
    CToolDataStore::resetInstance();
    auto mm = CEngine::sharedEngine()->moduleManager();
    mm->unregister("CModuleChat");
    chat = std::make_shared<RecordingChat>();
    mm->register_(rt::Value(chat));
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 12}, {"nickname", "me"}}));
    listener = std::dynamic_pointer_cast<CModuleChatListener>(mm->getModule("CModuleChatListener"));
    ASSERT_TRUE(listener);
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_NewChatMessage, onBus);
  }
  void TearDown() override {
    // The listener object is a member of the fixture and must leave the bus before the fixture is
    // destroyed.
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_NewChatMessage, onBus);
    CToolDataStore::resetInstance();
    HomeTest::TearDown();
  }
  void enter() {
    CEngine::initModule("CModuleChatListener");
    CEngine::enterModule("CModuleChatListener");
  }
  // Answers the newest history request. After a second entry there are several, and the last one
  // belongs to the current entry.
  void answerHistory(const rt::Value& reply) {
    auto sent = sentTo(CModuleChatListener::HISTORY_ROUTE);
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(session->reply(sent.back().id, reply));
  }
  static rt::Value history(int n, const std::string& prefix = "h") {
    rt::Value list = rt::Value::array();
    // Odd entries carry the user's own uid, as text, and even ones uid 7, so h1 is "me" and h0 is
    // "other".
    for (int i = 0; i < n; ++i) list.push(message(i % 2 ? rt::Value("12") : rt::Value(7), "p", prefix + std::to_string(i)));
    return rt::Value::object({{"msg", list}});
  }
  std::string lastChat() const { return CToolDataStore::o()->loadData("lastChat").toString(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    const rt::Value& log = listener->chatlog();
    for (size_t i = 0; i < log.size(); ++i) out.push_back(log.at(i)["msgTxt"].toString());
    return out;
  }

  std::shared_ptr<RecordingChat> chat;
  std::shared_ptr<CModuleChatListener> listener;
  std::vector<std::string> busTexts;
  // Keeps the text of each announced message, in the order of the events.
  gpu::EventListener onBus{[this](gpu::Event& e) { busTexts.push_back(e.data()["msgTxt"].toString()); }};
};

TEST_F(ChatListenerTest, OwnershipIsALooseUidMatch) {
  struct Case {
    // Numbers and numeric text both match the user's uid 12. A missing or null uid belongs to
    // someone else and must not pass for the user.
    rt::Value uid;
    const char* from;
  } cases[] = {{12, "me"}, {"12", "me"}, {12.0, "me"}, {13, "other"}, {"012x", "other"}, {rt::Value(), "other"},
               {nullptr, "other"}};
  for (const auto& c : cases) {
    rt::Value m = message(c.uid, "n", "t");
    if (c.uid.isNull()) m.set("uid", nullptr);
    EXPECT_STREQ(CModuleChatListener::ownerOf(m), c.from) << rt::JSON::stringify(m);
  }
}

TEST_F(ChatListenerTest, PushesAppendInPlaceAndKeepTheNewestTwenty) {
  enter();
  // A handle to the log taken before the pushes. It sees them because the list is changed in place
  // and not replaced.
  rt::Value log = listener->chatlog();
  // One message more than the log keeps: m0 falls out, and m1 to m20 stay.
  for (int i = 0; i < 21; ++i) session->push(CModuleChatListener::PUSH, message(7, "p", "m" + std::to_string(i)));
  ASSERT_EQ(log.size(), 20u);
  EXPECT_TRUE(log.sameReference(listener->chatlog()));
  EXPECT_EQ(log.at(0)["msgTxt"].toString(), "m1");
  EXPECT_EQ(log.at(19)["msgTxt"].toString(), "m20");
  EXPECT_EQ(chat->refreshes, 21);
}

TEST_F(ChatListenerTest, OwnPushesSaveLastChatQuietlyAndOthersAnnounceFirst) {
  enter();
  std::vector<std::string> logAtEvent;
  // Notes the log's length at the moment of the event, which tells whether the message was already
  // in it.
  gpu::EventListener order([&](gpu::Event&) { logAtEvent.push_back(std::to_string(listener->chatlog().size())); });
  CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_NewChatMessage, order);
  session->push(CModuleChatListener::PUSH, message("12", "我", "hello"));
  // lastChat is the nickname and the text joined without a separator.
  EXPECT_EQ(lastChat(), "我hello");
  EXPECT_TRUE(busTexts.empty());
  EXPECT_EQ(listener->chatlog().at(0)["from"].toString(), "me");

  session->push(CModuleChatListener::PUSH, message(7, "Ann", "hi"));  // window closed: lastChat stays
  EXPECT_EQ(busTexts, std::vector<std::string>{"hi"});
  EXPECT_EQ(logAtEvent, std::vector<std::string>{"1"});  // announced before it is appended
  EXPECT_EQ(lastChat(), "我hello");
  EXPECT_EQ(listener->chatlog().at(1)["from"].toString(), "other");

  chat->open(true);
  session->push(CModuleChatListener::PUSH, message(rt::Value(), "Bo", "yo"));
  // Someone else's message is saved as lastChat only while the window is open, when the user can
  // be taken to have seen it.
  EXPECT_EQ(lastChat(), "Boyo");
  EXPECT_EQ(listener->chatlog().size(), 3u);
  // This listener is local to the test and has captured local variables, so it must be off the bus
  // before the test ends.
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_NewChatMessage, order);
}

TEST_F(ChatListenerTest, HistoryFillsUntrimmedAndTheNextPushTrims) {
  enter();
  answerHistory(history(30));
  // The limit of 20 belongs to pushes. A history of 30 stays whole until the next push cuts it
  // down.
  EXPECT_EQ(listener->chatlog().size(), 30u);
  EXPECT_EQ(chat->clears, 1);
  EXPECT_EQ(chat->refreshes, 1);
  // Only the last entry of a history is announced, and it is announced even though h29 is the
  // user's own.
  EXPECT_EQ(busTexts, std::vector<std::string>{"h29"});
  EXPECT_EQ(listener->chatlog().at(1)["from"].toString(), "me");
  EXPECT_EQ(listener->chatlog().at(0)["from"].toString(), "other");
  session->push(CModuleChatListener::PUSH, message(7, "p", "new"));
  EXPECT_EQ(listener->chatlog().size(), 20u);
  EXPECT_EQ(texts().back(), "new");
}

TEST_F(ChatListenerTest, ARefusedOrEmptyHistory) {
  enter();
  session->push(CModuleChatListener::PUSH, message(7, "p", "kept"));
  busTexts.clear();
  rt::Value refused = history(5);
  refused.set("errcode", 0);  // the key alone refuses
  answerHistory(refused);
  EXPECT_EQ(texts(), std::vector<std::string>{"kept"});
  EXPECT_EQ(chat->clears, 0);
  // Entering again sends a new history request, which the empty list then answers.
  CEngine::enterModule("CModuleChatListener");
  answerHistory(rt::Value::object({{"msg", rt::Value::array()}}));
  // An empty history still counts as accepted, so the window's old input is cleared, but there is
  // no message to announce.
  EXPECT_EQ(chat->clears, 1);
  EXPECT_TRUE(busTexts.empty());
}

TEST_F(ChatListenerTest, AReEntryReplacesTheLogInsteadOfDoublingIt) {
  enter();
  rt::Value log = listener->chatlog();
  answerHistory(history(3));
  CEngine::enterModule("CModuleChatListener");  // a reconnection: no exit in between
  answerHistory(history(4));
  // Only the second history is left; appending would have given seven entries.
  EXPECT_EQ(texts(), (std::vector<std::string>{"h0", "h1", "h2", "h3"}));
  // A second entry empties and refills the same list, so those who hold it stay up to date.
  EXPECT_TRUE(log.sameReference(listener->chatlog()));
}

TEST_F(ChatListenerTest, ExitStartsANewLogAndAHugeHistoryKeepsItsNewest) {
  enter();
  answerHistory(history(3));
  rt::Value old = listener->chatlog();
  CEngine::exitModule("CModuleChatListener");
  // Unlike a second entry, an exit puts a new list in place, so a holder of the old one keeps its
  // three messages.
  EXPECT_EQ(old.size(), 3u);
  EXPECT_TRUE(listener->chatlog().empty());
  session->push(CModuleChatListener::PUSH, message(7, "p", "while out"));  // still heard
  EXPECT_EQ(listener->chatlog().size(), 1u);
  CEngine::enterModule("CModuleChatListener");
  rt::Value big = history(150);
  // The 151st entry is plain text and not a message object.
  big["msg"].push(rt::Value("no message"));
  answerHistory(big);
  ASSERT_EQ(listener->chatlog().size(), CModuleChatListener::MAX_HISTORY - 1);
  // Of 151 entries the newest 100 are kept, so h0 to h50 go. The bad entry is among those kept and
  // is then skipped, which leaves the 99 from h51 to h149.
  EXPECT_EQ(texts().front(), "h51");
  EXPECT_TRUE(loggedWith("newest 100"));
  EXPECT_TRUE(loggedWith("no message: skipped"));
}

TEST(ChatText, UnitsAndCapsCountUtf16) {
  EXPECT_EQ(chattext::units("ab"), 2u);
  // Two units, although the text takes six bytes in UTF-8.
  EXPECT_EQ(chattext::units("中文"), 2u);
  EXPECT_EQ(chattext::units("a\xF0\x9F\x98\x80"), 3u);  // a beyond-BMP character counts 2
  // The second character would need units 2 and 3 and the cap is 2, so it is dropped whole and the
  // result is one unit short of the cap.
  EXPECT_EQ(chattext::cap("a\xF0\x9F\x98\x80", 2, "t"), "a");  // never half a character
  EXPECT_EQ(chattext::cap("中文字", 2, "t"), "中文");
  EXPECT_EQ(chattext::cap("abc", 3, "t"), "abc");
}

// Runs the system-message listener with the message box art loaded and reads the alerts back from
// the layer above the scene.
class SysMsgTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // Loading may take several frames. The loop ends once it is done and gives up after 50.
    for (int i = 0; i < 50 && !done; ++i) frame();
    ASSERT_TRUE(done);
    CEngine::enterModule("CModuleSysMsgListener");
  }
  void TearDown() override {
    CEngine::exitModule("CModuleSysMsgListener");
    HomeTest::TearDown();
  }
  // Lists the alerts in the layer's child order, so the back one is the latest added; other
  // children are passed over.
  std::vector<std::shared_ptr<AlertBox>> alerts() const {
    std::vector<std::shared_ptr<AlertBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto a = std::dynamic_pointer_cast<AlertBox>(layer->getChildAt(i))) out.push_back(a);
    return out;
  }
  // An alert without a text field reads as "?", which fails the comparison instead of crashing the
  // test.
  static std::string textOf(const std::shared_ptr<AlertBox>& a) {
    auto field = std::dynamic_pointer_cast<fl::TextField>(a->content()->getChildByName("msg"));
    return field ? field->text() : "?";
  }
};

TEST_F(SysMsgTest, TheDelayIsWrittenAsSecondsOrMinutes) {
  struct Case {
    rt::Value dtime;
    // The delay is rounded to whole seconds first, and from 60 on to whole minutes: 59400 gives 59
    // seconds, 59500 gives 60 and so 1 minute, 89000 is 1.48 minutes and gives 1, and 90000 is 1.5
    // and gives 2. A delay of 0 or none leaves the placeholder as it is, while unreadable text and
    // negative values are written as 0 seconds.
    const char* shown;
  } cases[] = {{30000, "in 30秒, 30秒!"}, {59400, "in 59秒, 59秒!"}, {59500, "in 1分钟, 1分钟!"},
               {89000, "in 1分钟, 1分钟!"}, {90000, "in 2分钟, 2分钟!"}, {0, "in {0}, {0}!"},
               {rt::Value(), "in {0}, {0}!"}, {"abc", "in 0秒, 0秒!"}, {-5000, "in 0秒, 0秒!"}};
  for (const auto& c : cases) {
    rt::Value m = rt::Value::object({{"msg", "in {0}, {0}!"}});
    if (!c.dtime.isUndefined()) m.set("dtime", c.dtime);
    size_t before = alerts().size();
    session->push(CModuleSysMsgListener::PUSH, m);
    ASSERT_EQ(alerts().size(), before + 1) << rt::JSON::stringify(m);
    EXPECT_EQ(textOf(alerts().back()), c.shown) << rt::JSON::stringify(c.dtime);
  }
  EXPECT_TRUE(loggedWith("negative dtime"));
}

TEST_F(SysMsgTest, TimeoutsEachPushItsOwnAlertAndNoneAfterExit) {
  struct Case {
    rt::Value timeout;
    // Only a positive timeout is used; 0, a missing one and a negative one fall back to 5000.
    unsigned expected;
  } cases[] = {{0, 5000}, {rt::Value(), 5000}, {2000, 2000}, {-1000, 5000}};
  for (const auto& c : cases) {
    rt::Value m = rt::Value::object({{"msg", "note"}});
    if (!c.timeout.isUndefined()) m.set("timeout", c.timeout);
    session->push(CModuleSysMsgListener::PUSH, m);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back()->timeout(), c.expected) << rt::JSON::stringify(c.timeout);
  }
  EXPECT_EQ(alerts().size(), 4u);
  // An empty text opens no alert, so the count stays at 4.
  session->push(CModuleSysMsgListener::PUSH, rt::Value::object({{"msg", ""}}));
  EXPECT_EQ(alerts().size(), 4u);
  CEngine::exitModule("CModuleSysMsgListener");
  session->push(CModuleSysMsgListener::PUSH, rt::Value::object({{"msg", "late"}}));
  EXPECT_EQ(alerts().size(), 4u);
  // Entered again because TearDown leaves the module, and the leave should meet an entered one.
  CEngine::enterModule("CModuleSysMsgListener");
}

}  // namespace
