// The home chat strip over the sample common art: empty start, a start over a log, the bubble only
// while the window is closed, the prefixes and caps, and the tap.
#include <string>

#include "HomeFixture.h"
#include "artlib/SwfMovieClip.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/ChatEntery.h"
#include "home/HomeModules.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"

namespace {

// The chat window, opened and closed by the test only.
class EntryTestChatWindow : public CModuleChat {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    static const rt::ClassInfo c =
        rt::ClassInfo::make<EntryTestChatWindow>("test.EntryTestChatWindow", &CModuleChat::cls());
    return c;
  }
  // Sets the flag directly, without running an enter or a leave, because the strip is to see only
  // the open or closed state.
  void open(bool v) { _isEnter = v; }
  rt::Value entered;

 protected:
  void onEnter(const rt::Value& params) override {
    entered = params;
    CModuleBase::onEnter(params);  // no window: the test opens and closes it
  }
};

rt::Value chatMessage(const rt::Value& uid, const std::string& nick, const std::string& text) {
  return rt::Value::object({{"uid", uid}, {"nickname", nick}, {"msgTxt", text}, {"headpic", "head/1.png"}});
}

class ChatEntryTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The strip's art comes from this library, so it is loaded before any test builds a strip.
    loadLibrary(CModuleMainSceneStarling::COMMON_LIBRARY);
    auto mm = CEngine::sharedEngine()->moduleManager();
    // The real window is taken out first, so that the name CModuleChat leads to the recording one.
    mm->unregister("CModuleChat");
    window = std::make_shared<EntryTestChatWindow>();
    mm->register_(rt::Value(window));
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", 12}, {"nickname", "me"}}));
    // A fresh, empty log with the push listener running.
    CEngine::initModule("CModuleChatListener");
    CEngine::enterModule("CModuleChatListener");
    // Leaving starts a new log but keeps the push listener, so messages pushed later are still
    // heard.
    CEngine::exitModule("CModuleChatListener");
  }
  void TearDown() override {
    // A test that has disposed of its strip resets the pointer, and then nothing is done here.
    if (entry) entry->dispose();
    entry.reset();
    auto mm = CEngine::sharedEngine()->moduleManager();
    mm->unregister("CModuleChat");
    // Puts a real chat module back for the tests that run after this one.
    mm->register_(rt::Value(std::make_shared<CModuleChat>()));
    HomeTest::TearDown();
  }
  void build() {
    entry = std::make_shared<ChatEntery>();
    onStage()->addChild(entry);
    frame();
    // Checks the parts the tests use without asking again; a missing library would show here.
    ASSERT_TRUE(entry->paopao() && entry->content() && entry->bg());
  }
  // Frames count from 0, so a bubble of 6 frames rests on frame 5.
  int lastFrame() const { return entry->paopao()->totalFrames() - 1; }
  std::shared_ptr<EntryTestChatWindow> window;
  std::shared_ptr<ChatEntery> entry;
};

TEST_F(ChatEntryTest, AnEmptyLogShowsNothingUntilTheFirstMessage) {
  build();
  EXPECT_EQ(entry->y(), ChatEntery::Y);
  EXPECT_EQ(entry->btn()->width(), ChatEntery::TAP_WIDTH);
  EXPECT_EQ(entry->content()->text(), "");
  EXPECT_FALSE(entry->bg()->visible());
  EXPECT_EQ(entry->paopao()->totalFrames(), 6);
  // The bubble rests on its last frame, while playing starts from frame 0.
  EXPECT_EQ(entry->paopao()->currentFrame(), lastFrame());
  EXPECT_FALSE(entry->paopao()->isPlay());

  session->push(CModuleChatListener::PUSH, chatMessage(7, "Ann", "hi"));
  EXPECT_EQ(entry->content()->text(), "【Ann】：hi");
  EXPECT_TRUE(entry->bg()->visible());
  EXPECT_EQ(entry->paopao()->currentFrame(), 0);
  EXPECT_TRUE(entry->paopao()->isPlay());
}

// Both messages arrive before the strip exists, so it has to take its text from the log and not
// from an event.
TEST_F(ChatEntryTest, BuiltOverALogShowsItsLastMessageAndPlaysTheBubbleOnce) {
  session->push(CModuleChatListener::PUSH, chatMessage(7, "Ann", "first"));
  session->push(CModuleChatListener::PUSH, chatMessage(8, "Bo", "second"));
  build();
  EXPECT_EQ(entry->content()->text(), "【Bo】：second");
  EXPECT_TRUE(entry->bg()->visible());
  EXPECT_TRUE(entry->paopao()->isPlay());
  // Long enough for the bubble to run to its end; a looping one would still be playing.
  frames(2000);
  EXPECT_FALSE(entry->paopao()->isPlay());  // played through once, resting on its last picture
}

TEST_F(ChatEntryTest, WhileTheWindowIsOpenTheTextChangesButTheBubbleRests) {
  build();
  window->open(true);
  session->push(CModuleChatListener::PUSH, chatMessage(7, "Ann", "hi"));
  EXPECT_EQ(entry->content()->text(), "【Ann】：hi");
  // The text follows the message, but the bubble calls for attention only while the window is
  // closed.
  EXPECT_EQ(entry->paopao()->currentFrame(), lastFrame());
  EXPECT_FALSE(entry->paopao()->isPlay());
}

TEST_F(ChatEntryTest, LinesNameTheSenderAndCapOutsideTexts) {
  // Both texts are longer than allowed: the name of 40 is cut to 32 and the message of 250 to 200.
  const std::string longNick(40, 'n'), longText(250, 't');
  struct Case {
    rt::Value message;
    std::string line;
  } cases[] = {
      {rt::Value::object({{"from", "me"}, {"nickname", "Me"}, {"msgTxt", "hello"}}), "我:hello"},
      {rt::Value::object({{"from", "other"}, {"nickname", "Ann"}, {"msgTxt", "hi"}}), "【Ann】：hi"},
      {rt::Value::object({{"nickname", "Ann"}, {"msgTxt", 5}}), "【Ann】：5"},
      {rt::Value::object({{"from", "other"}}), "【】："},
      {rt::Value::object({{"from", "other"}, {"nickname", longNick}, {"msgTxt", longText}}),
       "【" + std::string(32, 'n') + "】：" + std::string(200, 't')},
      {rt::Value::object({{"from", "me"}, {"msgTxt", "<b>x</b>"}}), "我:<b>x</b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatEntery::lineOf(c.message), c.line) << rt::JSON::stringify(c.message);
}

TEST_F(ChatEntryTest, ATapRestsTheBubbleAndOpensTheWorldChannel) {
  build();
  session->push(CModuleChatListener::PUSH, chatMessage(7, "Ann", "hi"));
  // The bubble has to be running first, or its rest after the tap would prove nothing.
  ASSERT_TRUE(entry->paopao()->isPlay());
  press(100, ChatEntery::Y + 10);
  release(100, ChatEntery::Y + 10);
  EXPECT_EQ(entries("CModuleChat"), 1u);
  EXPECT_EQ(window->entered["channel"].toString(), "world");
  // Time passes so that a bubble that had merely been paused or restarted would give itself away.
  frames(500);
  EXPECT_EQ(entry->paopao()->currentFrame(), lastFrame());
  EXPECT_FALSE(entry->paopao()->isPlay());

  entry->dispose();
  // After dispose the strip no longer listens, so the later message must not reach its text.
  session->push(CModuleChatListener::PUSH, chatMessage(7, "Ann", "later"));
  EXPECT_EQ(entry->content()->text(), "【Ann】：hi");
  // Keeps TearDown from disposing of the strip a second time.
  entry.reset();
}

}  // namespace
