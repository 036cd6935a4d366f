// The chat window over a two-layer scene with the sample "chat.swf": where it opens, the backdrop, the
// list bound to the log, the send checks and interval, the tip, the kept input, the lines (rows, VIP,
// alignment, nickname) and profile taps; and its faults: a late symbol, a second entry, a scene
// without both halves, a refused send.
#include <memory>
#include <string>

#include "HomeFixture.h"
#include "assets/VFlashImageLoader.h"
#include "data/ButtonService.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "home/CModuleChat.h"
#include "home/CModuleChatListener.h"
#include "home/ChatItemRenderer.h"
#include "home/ChatView.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolDataStore.h"
#include "kernel/ChatUtil.h"
#include "ui/CReuseVerticalList.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

namespace {

// Builds a chat message as a push delivers it. It carries no "from" key, so tests that give the
// message straight to a line add "from" themselves.
rt::Value windowMessage(const rt::Value& uid, const std::string& nick, const std::string& text) {
  return rt::Value::object({{"uid", uid}, {"nickname", nick}, {"msgTxt", text}, {"headpic", "head/1.png"}});
}

// Each test starts with user 12 ("Me"), a running message log and a two-layer scene. The modules,
// ButtonService and ChatUtil outlive a single window, so what a test changes in them has to be
// undone in SetUp or TearDown or it leaks into the next test.
class ChatWindowTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    loadContentTable("xdata");
    loadContentTable("vip");
    ChatUtil::reset();
    ButtonService::inst()->init();
    // While this flag is off, a send is refused with LOCKED_TEXT, so it is raised here and lowered
    // just for the locked cases.
    ButtonService::inst()->cardUpUnlocked(true);
    CEngine::setData("CDataUserInfo",
                     rt::Value::object({{"uid", 12}, {"nickname", "Me"}, {"headpic", "head/12.png"}}));
    // The listener is entered and left again at once. Messages pushed afterwards still reach its
    // log, which the first test relies on when it pushes before the chat is opened.
    CEngine::initModule("CModuleChatListener");
    CEngine::enterModule("CModuleChatListener");
    CEngine::exitModule("CModuleChatListener");
    scene = std::make_shared<VFlashStarlingScene>();
    VUXDirector::o()->pushScene(scene);
    // The tests count one frame as about one millisecond: an interval of 3000 still holds after
    // frames(2999). This wait gives the scene change 300 ms to finish before a window is opened on
    // it.
    frames(300);
  }
  void TearDown() override {
    // The order matters: closing the window stores its input as the kept draft, so the draft can
    // be cleared only after the exit. The other way round, the text of this test would turn up in
    // the next test's window.
    CEngine::exitModule("CModuleChat");
    chat()->ClearOldChatInput();
    ButtonService::inst()->init();
    ChatUtil::reset();
    VUXDirector::o()->popScene();
    frames(300);
    scene.reset();
    HomeTest::TearDown();
  }
  // The module object stays registered after exitModule, so tests may call this on a closed chat
  // to see what it kept. The cast gives null if the module under that name has another type.
  static std::shared_ptr<CModuleChat> chat() {
    return std::dynamic_pointer_cast<CModuleChat>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleChat"));
  }
  static std::shared_ptr<CModuleChatListener> listener() {
    return std::dynamic_pointer_cast<CModuleChatListener>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleChatListener"));
  }
  // Enters the chat and waits for its window.
  std::shared_ptr<ChatView> open(const std::string& channel = "world") {
    CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", channel}}));
    // The window appears only once "chat.swf" has loaded, so this polls for up to 200 frames and
    // then runs one more. If no window came, the result is null, which is why callers assert on it
    // before use.
    for (int i = 0; i < 200 && !chat()->chatView(); ++i) frame();
    frame();
    return chat()->chatView();
  }
  // Types text into the window's input and presses send.
  void send(ChatView& view, const std::string& text) {
    view.inputField()->setText(text);
    // The button's handler is called directly, without a touch event, so the send checks run even
    // where a press might not reach the button.
    view._onSendMsgButtonClicked();
  }
  // Counts every request on the send route so far in the test, so a test that sends repeatedly
  // compares it with an earlier count.
  size_t sends() const { return sentTo(ChatView::SEND_ROUTE).size(); }
  static std::string text(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }
  std::shared_ptr<VFlashStarlingScene> scene;
};

TEST_F(ChatWindowTest, OpensOverTheSceneBlockingTheHomeAndBoundToTheLog) {
  // Pushed before the window exists, so the list has to take this line from the log when it opens.
  // The later push then tests the live update.
  session->push(CModuleChatListener::PUSH, windowMessage(7, "Ann", "hi"));
  auto view = open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->parent(), scene->flashScene->normalLayer().get());
  ASSERT_TRUE(chat()->touchBlocker());
  // The window sits in the display-list half of the scene and the blocker in the GPU half, so both
  // halves have to be checked on opening and again on closing.
  EXPECT_EQ(chat()->touchBlocker()->parent(), scene->starlingScene->aboveLayer().get());
  // The backdrop: the whole stage, half dark, under the art.
  EXPECT_EQ(view->backdrop()->width(), 960);
  EXPECT_EQ(view->backdrop()->height(), 640);
  EXPECT_DOUBLE_EQ(view->backdrop()->alpha(), 0.5);
  // A lower child index is drawn first, so this puts the backdrop beneath the art.
  EXPECT_LT(view->getChildIndex(view->backdrop().get()), view->getChildIndex(view->movieClip().get()));
  // The first tab selected, the second never shown; the list is the log itself, from y 90.
  auto& art = *view->movieClip();
  EXPECT_FALSE(art.getChildByName("tabButton1")->visible());
  EXPECT_TRUE(art.getChildByName("tabCover1")->visible());
  EXPECT_FALSE(art.getChildByName("tabButton2")->visible());
  EXPECT_FALSE(art.getChildByName("tabCover2")->visible());
  // Being the same array, not an equal copy, is what lets a message appended to the log show in
  // the open list.
  EXPECT_TRUE(view->scrollGrid()->dataProvider().sameReference(listener()->chatlog()));
  EXPECT_EQ(view->scrollGrid()->y(), 90);
  EXPECT_EQ(view->scrollGrid()->currentItems.size(), 1u);
  EXPECT_EQ(view->chatInterval(), 3000u);
  // The stored value is the nickname followed directly by the text: "Ann" + "hi".
  EXPECT_EQ(CToolDataStore::o()->loadData(CModuleChatListener::LAST_CHAT_KEY).toString(), "Annhi");
  // A push while open shows at once.
  session->push(CModuleChatListener::PUSH, windowMessage(8, "Bo", "yo"));
  EXPECT_EQ(view->scrollGrid()->currentItems.size(), 2u);
  // A tap on the backdrop closes the window and lifts the blocker.
  rt::Event click(fl::MouseEvent::CLICK, true);
  view->backdrop()->dispatchEvent(click);
  EXPECT_FALSE(chat()->isEnter());
  EXPECT_FALSE(chat()->chatView());
  // The local pointer keeps the closed window alive, so its lost parent can still be read after
  // the module has let go of it.
  EXPECT_EQ(view->parent(), nullptr);
  EXPECT_EQ(scene->starlingScene->aboveLayer()->numChildren(), 0);
}

TEST_F(ChatWindowTest, SendChecksTheFilteredTextAndTheLastFailingCheckWins) {
  // Two words are loaded, parted by "|". The cases below use both: the one-unit word becomes
  // longer when filtered, taking 39 + 1 = 40 units over the limit, and the four-unit word becomes
  // shorter, bringing 37 + 4 = 41 units back within it.
  ChatUtil::load("abcd|坏");
  // Shows that the limit of 40 counts UTF-16 units: 38 letters and the emoji make 40 and pass, 39
  // letters and the emoji make 41 and fail, though that is just 40 characters.
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  // Where several checks fail, the expected tip gives their order: blank text overrides the lock,
  // and the busy tip overrides both the lock and the length.
  struct Case {
    const char* what;
    std::string input;
    bool unlocked, busy;
    std::string tip;  // empty: sent
  } cases[] = {
      {"40 units", std::string(38, 'a') + emoji, true, false, ""},
      {"41 units", std::string(39, 'a') + emoji, true, false,
       text("CHAT_TOO_LONG", rt::Value::object({{"value1", 40}}))},
      {"a filter that lengthens", std::string(39, 'a') + "坏", true, false,
       text("CHAT_TOO_LONG", rt::Value::object({{"value1", 40}}))},
      {"a filter that shortens", std::string(37, 'x') + "abcd", true, false, ""},
      {"blank", " \t\u3000 ", true, false, text("CHAT_EMPTY")},
      {"empty", "", true, false, text("CHAT_EMPTY")},
      {"locked", "hi", false, false, ChatView::LOCKED_TEXT},
      {"locked and blank", "  ", false, false, text("CHAT_EMPTY")},
      {"busy", "hi", true, true, text("CHAT_TOO_BUSY")},
      {"busy, locked and too long", std::string(41, 'a'), false, true, text("CHAT_TOO_BUSY")},
  };
  auto view = open();
  ASSERT_TRUE(view);
  std::string heard;
  // The listener is a named object because the same one must be handed to removeEventListener at
  // the end. It writes to a local string, so it must be off the bus before the test returns.
  const gpu::EventListener hear([&](gpu::Event& e) { heard = e.data()["msgTxt"].toString(); });
  CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_NewChatMessage, hear);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CEngine::exitModule("CModuleChat");
    view = open();  // a fresh window: no send lock
    ButtonService::inst()->cardUpUnlocked(c.unlocked);
    if (c.busy) {
      // The first send has to succeed to start the interval, so the feature is unlocked for it
      // even in a locked case. The case's own flag is put back afterwards.
      ButtonService::inst()->cardUpUnlocked(true);
      send(*view, "first");
      ASSERT_FALSE(view->canSendChatMsg());
      ButtonService::inst()->cardUpUnlocked(c.unlocked);
    }
    // Counted after the "first" message of a busy case, so that message does not pass for the one
    // under test.
    const size_t before = sends();
    heard.clear();
    send(*view, c.input);
    if (c.tip.empty()) {
      ASSERT_EQ(sends(), before + 1);
      const auto sent = sentTo(ChatView::SEND_ROUTE).back().msg;
      // The server gets the filtered text, while the input goes on showing what was typed until
      // the reply arrives.
      EXPECT_EQ(sent["msgTxt"].toString(), ChatUtil::filter(c.input));
      EXPECT_EQ(sent["nickname"].toString(), "Me");
      EXPECT_EQ(sent["headpic"].toString(), "head/12.png");
      // Out on the bus and cleared from the input once the server has taken it.
      EXPECT_EQ(heard, "");
      EXPECT_EQ(view->GetCurrentChatInput(), c.input);
      ASSERT_TRUE(session->replyLast(rt::Value::object()));
      EXPECT_EQ(heard, ChatUtil::filter(c.input));
      EXPECT_EQ(view->GetCurrentChatInput(), "");
      EXPECT_FALSE(view->tip()->visible());
    } else {
      EXPECT_EQ(sends(), before);
      EXPECT_EQ(heard, "");
      EXPECT_TRUE(view->tip()->visible());
      EXPECT_EQ(view->tipText(), c.tip);
      // A refused text stays in the input, so the player can correct it.
      EXPECT_EQ(view->GetCurrentChatInput(), c.input);
    }
  }
  CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_NewChatMessage, hear);
}

TEST_F(ChatWindowTest, TheIntervalLocksSendingAndReopeningLiftsIt) {
  auto view = open();
  ASSERT_TRUE(view);
  send(*view, "one");
  ASSERT_EQ(sends(), 1u);
  // One millisecond short of the interval of 3000, so the next send must still be refused.
  frames(2999);
  send(*view, "two");
  EXPECT_EQ(sends(), 1u);
  EXPECT_EQ(view->tipText(), text("CHAT_TOO_BUSY"));
  // The refused attempt did not restart the interval: 2999 + 1 = 3000 ms after the first message
  // the lock is gone.
  frames(1);
  send(*view, "two");
  EXPECT_EQ(sends(), 2u);
  // A new window sends at once.
  CEngine::exitModule("CModuleChat");
  view = open();
  send(*view, "three");
  EXPECT_EQ(sends(), 3u);
  // Without an "xdata" row of id 7 the lock lifts at the next timer turn.
  CEngine::assetManager()->addObject("xdata", rt::Value::array());
  // The table was emptied while a window was open, so a new window is opened to meet it.
  CEngine::exitModule("CModuleChat");
  view = open();
  EXPECT_EQ(view->chatInterval(), 0u);
  send(*view, "four");
  // Even an interval of 0 locks the window right after a send; the lock is lifted by the timer,
  // not within the send itself.
  EXPECT_FALSE(view->canSendChatMsg());
  frame();
  EXPECT_TRUE(view->canSendChatMsg());
}

TEST_F(ChatWindowTest, TheTipHidesThreeSecondsAfterItWasLastShown) {
  auto view = open();
  ASSERT_TRUE(view);
  send(*view, "");
  frames(2000);
  send(*view, " ");
  // The second tip came 2000 ms after the first, so this is 4999 ms after the first and 2999 ms
  // after the second. The tip is still up because showing it again restarted its time-out.
  frames(2999);
  EXPECT_TRUE(view->tip()->visible());
  frames(2);  // past 3000 ms whatever the rounding of the clock's sums
  EXPECT_FALSE(view->tip()->visible());
  // Closing ends a pending tip time-out.
  send(*view, "");
  CEngine::exitModule("CModuleChat");
  frames(3000);
  // The tip stays visible on the closed window because the time-out that would have hidden it was
  // cancelled. Had it still fired, it would have acted on a window already closed.
  EXPECT_TRUE(view->tip()->visible());
}

TEST_F(ChatWindowTest, TheInputIsKeptOnClosingAndClearedBySendOrHistory) {
  auto view = open();
  view->inputField()->setText("draft");
  CEngine::exitModule("CModuleChat");
  EXPECT_EQ(chat()->prevChatInput(), "draft");
  view = open();
  EXPECT_EQ(view->GetCurrentChatInput(), "draft");
  send(*view, "draft");
  // Closed while the send is still unanswered, so the text is kept as a draft at this point; the
  // reply below has to remove it from the module, not from a window.
  CEngine::exitModule("CModuleChat");
  // Taken by the server after the window closed: the kept draft goes too.
  ASSERT_TRUE(session->replyLast(rt::Value::object()));
  EXPECT_EQ(open()->GetCurrentChatInput(), "");
  chat()->chatView()->inputField()->setText("again");
  CEngine::exitModule("CModuleChat");
  // A history reply (a reconnection) forgets it.
  CEngine::enterModule("CModuleChatListener");
  // Entering the listener sends its history request, and this answers it. Even an empty history
  // clears the draft.
  session->replyLast(rt::Value::object({{"msg", rt::Value::array()}}));
  EXPECT_EQ(open()->GetCurrentChatInput(), "");
}

// The line shown for a message, refreshed on a stage.
std::shared_ptr<ChatItemRenderer> shownLine(const std::shared_ptr<fl::Stage>& stage, const rt::Value& m) {
  auto r = std::make_shared<ChatItemRenderer>();
  stage->addChild(r);
  r->setData(m);
  // Called directly after setData so that callers can read the finished layout without running a
  // frame. The caller removes the line from the stage.
  r->refreshData();
  return r;
}

// The shortest text of "w"s that a line of that side lays out in n lines.
std::string textOfLines(const std::shared_ptr<fl::Stage>& stage, const char* from, int n) {
  // Tries the odd lengths 1, 3, 5 and so on up to 299, so the result can be one letter longer than
  // the true shortest. Measuring with a real line keeps the tests free of assumptions about font
  // widths.
  for (size_t k = 1; k < 300; k += 2) {
    const std::string t(k, 'w');
    auto r = shownLine(stage, rt::Value::object({{"from", from}, {"nickname", "Ann"}, {"msgTxt", t}}));
    // Each side has its own text field. The other player's field also holds the nickname before
    // the text, so the same number of lines takes fewer letters there.
    auto field =
        r->itemMC()->getChild<fl::TextField>(std::string(from) == "me" ? "messageMeTxt" : "messageTxt");
    const int lines = field->numLines();
    r->removeFromParent(true);
    if (lines == n) return t;
  }
  // This marks the test as failed but does not stop it; the caller goes on with an empty text.
  ADD_FAILURE() << "no text of " << n << " lines";
  return "";
}

TEST_F(ChatWindowTest, LinesSitByTheirRowsAndAlignTheOwnText) {
  open();  // "chat.swf" loaded
  struct Case {
    const char* from;
    int lines;
    // Each further line moves the field up by 14: 20, then 20 - 14 = 6, then 6 - 14 = -8.
    double y;
  } cases[] = {{"other", 1, 20}, {"other", 2, 6}, {"other", 3, -8},
               {"me", 1, 20},    {"me", 2, 6},    {"me", 3, -8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.lines));
    const std::string text = textOfLines(stage, c.from, c.lines);
    auto r = shownLine(stage, rt::Value::object({{"from", c.from}, {"nickname", "Ann"}, {"msgTxt", text}}));
    auto& art = *r->itemMC();
    const bool mine = std::string(c.from) == "me";
    auto field = art.getChild<fl::TextField>(mine ? "messageMeTxt" : "messageTxt");
    EXPECT_EQ(field->numLines(), c.lines);
    EXPECT_EQ(field->y(), c.y);
    EXPECT_TRUE(field->visible());
    EXPECT_EQ(art.getChildByName("avatar")->visible(), !mine);
    EXPECT_EQ(art.getChildByName("avatarMe")->visible(), mine);
    if (mine) {
      EXPECT_FALSE(art.getChildByName("nickname")->visible());
      EXPECT_FALSE(art.getChildByName("messageTxt")->visible());
      EXPECT_EQ(field->text(), text);
      // Own text is right-aligned on one line and left-aligned when it wraps. The height limit of
      // 40 and the line count checked next must lead to the same choice.
      EXPECT_EQ(*field->defaultTextFormat().align, field->height() > 40 ? "left" : "right");
      EXPECT_EQ(*field->defaultTextFormat().align, c.lines > 1 ? "left" : "right");
    } else {
      auto nick = art.getChild<fl::TextField>("nickname");
      // The name appears twice: as the start of the message text and in a separate underlined
      // field at the same y, which is the one that takes the profile tap.
      EXPECT_EQ(field->text(), "Ann：" + text);
      EXPECT_EQ(nick->text(), "Ann");
      EXPECT_TRUE(*nick->getTextFormat(0, 3).underline);
      EXPECT_EQ(nick->y(), c.y);
      EXPECT_FALSE(art.getChildByName("messageMeTxt")->visible());
    }
    r->removeFromParent(true);
  }
}

TEST_F(ChatWindowTest, VipBadgesAndHeadPictures) {
  open();
  // The frame is the level plus one, kept within 1 to 16: level 3 gives frame 4, 99 gives 16 and
  // -5 gives 1. A value that is no number counts as level 0, while a missing key hides the badge.
  struct Case {
    rt::Value viplevel;  // undefined: no key
    bool shown;
    int frame;
  } cases[] = {{rt::Value(), false, 0},     {rt::Value(0), true, 1},   {rt::Value(3), true, 4},
               {rt::Value("abc"), true, 1}, {rt::Value(99), true, 16}, {rt::Value(-5), true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.viplevel));
    rt::Value m = windowMessage(3001, "Ann", "hi");
    m.set("from", rt::Value("other"));
    if (!c.viplevel.isUndefined()) m.set("viplevel", c.viplevel);
    auto r = shownLine(stage, m);
    auto avatar = r->itemMC()->getChild<fl::DisplayObjectContainer>("avatar");
    auto vip = avatar->getChild<fl::MovieClip>("vipMC");
    EXPECT_EQ(vip->visible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(vip->currentFrame(), c.frame);
    }
    EXPECT_EQ(r->imageLoader()->x(), avatar->x());
    EXPECT_EQ(r->imageLoader()->scaleX(), 0.6);
    // Index 0 puts the picture behind the rest of the line.
    EXPECT_EQ(r->getChildIndex(r->imageLoader().get()), 0);
    r->removeFromParent(true);
  }
  // A head picture that is no content key stays a placeholder.
  rt::Value bad = windowMessage(3001, "Ann", "hi");
  bad.set("from", rt::Value("other"));
  bad.set("headpic", rt::Value("../../secret.png"));
  auto r = shownLine(stage, bad);
  EXPECT_EQ(r->imageLoader()->source(), "");
  EXPECT_FALSE(r->imageLoader()->visible());
  EXPECT_TRUE(loggedWith("no content key"));
  r->removeFromParent(true);
}

TEST_F(ChatWindowTest, OnlyAnotherPlayersLineWithAUidOpensAProfile) {
  open();
  struct Case {
    rt::Value m;
    bool opens;
  } cases[] = {
      {rt::Value::object({{"from", "other"}, {"uid", 3001}}), true},
      {rt::Value::object({{"from", "other"}, {"uid", "3001"}}), true},
      {rt::Value::object({{"from", "me"}, {"uid", 12}}), false},
      {rt::Value::object({{"from", "other"}}), false},
      {rt::Value::object({{"from", "other"}, {"uid", ""}}), false},
      {rt::Value::object({{"from", "other"}, {"uid", 0}}), false},
      {rt::Value::object({{"from", "other"}, {"uid", nullptr}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.m));
    const size_t before = entries("CModuleUserInfo");
    auto r = shownLine(stage, c.m);
    rt::Event click(fl::MouseEvent::CLICK, true);
    // Sent straight to the nickname, which is hidden on an own line, so the "me" case tests the
    // check on the message and not just the field's visibility.
    r->itemMC()->getChildByName("nickname")->dispatchEvent(click);
    EXPECT_EQ(entries("CModuleUserInfo"), before + (c.opens ? 1 : 0));
    // Leaves the profile again so that the next case starts with it closed.
    CEngine::exitModule("CModuleUserInfo");
    r->removeFromParent(true);
  }
}

TEST_F(ChatWindowTest, ALateSymbolAfterLeavingBuildsNothing) {
  CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", "world"}}));
  CEngine::exitModule("CModuleChat");  // before "chat.swf" has loaded
  // Long enough for the symbol to arrive after the exit; neither the window nor the blocker may
  // then be attached.
  frames(2000);
  EXPECT_FALSE(chat()->chatView());
  EXPECT_EQ(scene->flashScene->normalLayer()->numChildren(), 0);
  EXPECT_EQ(scene->starlingScene->aboveLayer()->numChildren(), 0);
}

TEST_F(ChatWindowTest, ASecondEntryLeavesOneWindowTheNewest) {
  CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", "world"}}));
  // The second entry comes before the first one's symbol has loaded, so two loads may end in this
  // module, yet one window must result.
  CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", "world"}}));
  frames(2000);
  auto first = chat()->chatView();
  ASSERT_TRUE(first);
  first->inputField()->setText("kept");
  auto second = open();
  EXPECT_NE(second, first);
  EXPECT_EQ(first->parent(), nullptr);
  // The replaced window hands its typed text to the new one, just as an ordinary closing does.
  EXPECT_EQ(second->GetCurrentChatInput(), "kept");
  EXPECT_EQ(scene->flashScene->normalLayer()->numChildren(), 1);
  EXPECT_EQ(scene->starlingScene->aboveLayer()->numChildren(), 1);
}

TEST_F(ChatWindowTest, ASceneWithoutBothHalvesIsLoggedAndLeft) {
  auto flashOnly = std::make_shared<VFlashLayerScene>();
  VUXDirector::o()->pushScene(flashOnly);
  frames(300);
  CEngine::enterModule("CModuleChat", rt::Value::object({{"channel", "world"}}));
  frames(2000);
  // The module was entered but leaves again by itself when it finds no place for its window and
  // blocker.
  EXPECT_FALSE(chat()->isEnter());
  EXPECT_FALSE(chat()->chatView());
  EXPECT_TRUE(loggedWith("lacks a display-list or GPU half"));
  // The extra scene must go before TearDown, which pops a single scene and expects it to be the
  // fixture's.
  VUXDirector::o()->popScene();
  frames(300);
}

TEST_F(ChatWindowTest, ARefusedSendShowsItsMessageWhileOpenAndIsAlwaysLogged) {
  // A missing errcode and errcode 0 both mean success. A refusal shows the server's own errmsg if
  // there is one; errcode 203 without a message falls back to the connection text.
  struct Case {
    rt::Value reply;
    std::string tip;  // empty: no tip
  } cases[] = {
      {rt::Value::object(), ""},
      {rt::Value::object({{"errcode", 0}}), ""},
      {rt::Value::object({{"errcode", 7}, {"errmsg", "发言太频繁"}}), "发言太频繁"},
      {rt::Value::object({{"errcode", 203}}), text("LOGIN_CONNECT_FAIL")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.reply));
    CEngine::exitModule("CModuleChat");
    auto view = open();
    send(*view, "hello");
    // The starting value "none" tells an event that never came from one that carried an empty
    // text.
    std::string heard = "none";
    const gpu::EventListener hear([&](gpu::Event& e) { heard = e.data()["msgTxt"].toString(); });
    CEventBus::sharedBus()->addEventListener(CEventConsts::KEvent_NewChatMessage, hear);
    ASSERT_TRUE(session->replyLast(c.reply));
    CEventBus::sharedBus()->removeEventListener(CEventConsts::KEvent_NewChatMessage, hear);
    EXPECT_EQ(view->tip()->visible(), !c.tip.empty());
    if (!c.tip.empty()) {
      EXPECT_EQ(view->tipText(), c.tip);
      // Refused: the strip hears nothing and the input keeps the text.
      EXPECT_EQ(heard, "none");
      EXPECT_EQ(view->GetCurrentChatInput(), "hello");
    } else {
      EXPECT_EQ(heard, "hello");
      EXPECT_EQ(view->GetCurrentChatInput(), "");
    }
  }
  // After closing: logged only.
  auto view = open();
  send(*view, "late");
  CEngine::exitModule("CModuleChat");
  // The loop above has already logged a refusal with errcode 7, so the log is emptied to make sure
  // the match below comes from this late reply.
  lines.clear();
  ASSERT_TRUE(session->replyLast(rt::Value::object({{"errcode", 7}, {"errmsg", "晚了"}})));
  EXPECT_FALSE(view->tip()->visible());
  EXPECT_TRUE(loggedWith("the message was refused (errcode 7)"));
}

}  // namespace
