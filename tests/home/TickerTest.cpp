// The home screen's news ticker over the sample common art, on the manual clock: the welcome text, a
// broadcast's slide out, slide in, hold and hide, a long text's scroll, the queue of the newest ten,
// the texts of the types and card ids, the tap and disposal.
#include <string>
#include <vector>

#include "HomeFixture.h"
#include "assets/CClass.h"
#include "fl/TextField.h"
#include "ui/common/MessageBox.h"
#include "cards/detail/CModuleCardShow.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/RemoteMSGView.h"
#include "tw/TimelineLite.h"
#include "tw/TweenLite.h"

namespace {

// The card detail, entered and left by the test only.
class TickerTestCardShow : public CModuleCardShow {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    static const rt::ClassInfo c =
        rt::ClassInfo::make<TickerTestCardShow>("test.TickerTestCardShow", &CModuleCardShow::cls());
    return c;
  }
  // Holds the params of the latest entry, which the tap test compares with the ticker's own card.
  rt::Value entered;

 protected:
  void onEnter(const rt::Value& params) override {
    entered = params;
    CModuleBase::onEnter(params);
  }
};

const std::string kWelcome = "欢迎来到星卡守望！";

// Fills all three fields, so a push that lacks one has to be built by hand, as the case without a
// card id does.
rt::Value broadcast(const std::string& name, int type, uint32_t cardid) {
  return rt::Value::object({{"playername", name}, {"type", type}, {"cardid", cardid}});
}

class TickerTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    CardDataManager::_reset();
    // The tables are loaded before the ticker exists, because the expected texts need card data:
    // 10011 must read as rarity D and 铁卫士.
    for (const char* name : {"cardbase", "cardLevelup", "elemental", "group"}) loadContentTable(name);
    loadLibrary(CModuleMainSceneStarling::COMMON_LIBRARY);
    auto mm = CEngine::sharedEngine()->moduleManager();
    mm->unregister("CModuleCardShow");
    cardShow = std::make_shared<TickerTestCardShow>();
    mm->register_(rt::Value(cardShow));
    ticker = std::make_shared<RemoteMSGView>();
    onStage()->addChild(ticker);
    frame();
    // Stops the test here if the frame built no label, since later code dereferences it without a
    // check.
    ASSERT_TRUE(ticker->label());
    // Times given to until() count from here as long as nothing has been pushed.
    start = rt::Loop::main().now();
  }
  void TearDown() override {
    // The disposal test has already reset the pointer, hence the check.
    if (ticker) ticker->dispose();
    ticker.reset();
    CEngine::exitModule("CModuleCardShow");
    auto mm = CEngine::sharedEngine()->moduleManager();
    mm->unregister("CModuleCardShow");
    mm->register_(rt::Value(std::make_shared<CModuleCardShow>()));
    CardDataManager::_reset();
    HomeTest::TearDown();
  }
  // Frames until ms after the push (or the build) at start.
  void until(double ms) { frames(start + ms - rt::Loop::main().now()); }
  // Moves start to the moment of the push, so the times of a test restart with each call. Pushing
  // through session directly leaves start alone.
  void push(const rt::Value& b) {
    session->push(RemoteMSGView::BROADCAST_PUSH, b);
    start = rt::Loop::main().now();
  }
  void tap() {
    press(400, RemoteMSGView::Y + 15);
    release(400, RemoteMSGView::Y + 15);
  }
  // The news text of a broadcast of type 0 or 1.
  static std::string news(int type, const std::string& name, const std::string& rarity, const std::string& card) {
    // The expected wording comes from the language table, so the tests pin the chosen entry and
    // its values, not the sentence itself.
    return CToolLanguage::o()->getLanguageString(
        type == 1 ? "NON_SYS_MSG_TYPE1" : "NON_SYS_MSG_TYPE0",
        rt::Value::object({{"name", name}, {"rarity", rarity}, {"cardname", card}}));
  }
  std::shared_ptr<RemoteMSGView> ticker;
  std::shared_ptr<TickerTestCardShow> cardShow;
  double start = 0;
};

TEST_F(TickerTest, TheWelcomeTextStaysFiveSecondsThenTheTickerHidesAndTapsDoNothing) {
  EXPECT_EQ(ticker->x(), RemoteMSGView::X);
  EXPECT_EQ(ticker->y(), RemoteMSGView::Y);
  EXPECT_EQ(ticker->label()->text(), kWelcome);
  EXPECT_EQ(ticker->maxMsgLength(), 580);
  // The welcome text runs without a timeline; the hide delay alone ends it, bracketed here by 4900
  // and 5100 ms.
  EXPECT_FALSE(ticker->timeline());
  tap();
  until(4900);
  EXPECT_TRUE(ticker->visible());
  EXPECT_EQ(ticker->label()->text(), kWelcome);
  until(5100);
  EXPECT_FALSE(ticker->visible());
  EXPECT_EQ(ticker->label()->text(), "");
  EXPECT_EQ(ticker->msgTimeoutId(), 0u);
  // Covers the tap made above while the welcome text still stood: with no card there is nothing to
  // enter.
  EXPECT_EQ(entries("CModuleCardShow"), 0u);
}

TEST_F(TickerTest, ABroadcastGoesOutAfterTwoSecondsSlidesInByThreeHoldsToNineAndTheTickerHidesAtFourteen) {
  // The push comes 1000 ms into the welcome text, whose five-second delay would end 4000 ms after
  // the push. The rows from 8900 on are still visible, which shows that this delay was cancelled.
  frames(1000);
  push(broadcast("Ann", 0, 10011));
  const std::string text = news(0, "Ann", "D", "铁卫士");
  // ms counts from the push. yMin and yMax are inclusive: a range while the label slides, and the
  // same number twice where it must stand still.
  struct Step {
    double ms;
    std::string text;
    double yMin, yMax;
    bool visible;
  } steps[] = {
      {1900, kWelcome, 0, 0, true},        // the welcome text waits (its hide delay was cancelled)
      {2250, kWelcome, -29, -1, true},     // going up
      {2450, kWelcome, -30, -20, true},
      {2600, text, 1, 29, true},           // the news comes in from below
      {3100, text, 0, 0, true},            // in by 3 s
      {8900, text, 0, 0, true},            // held
      {9200, text, 0, 0, true},            // the hold ended: the hide delay runs
      {13900, text, 0, 0, true},
      {14100, "", 0, 0, false},            // hidden at 14 s
  };
  for (const auto& s : steps) {
    until(s.ms);
    SCOPED_TRACE(s.ms);
    EXPECT_EQ(ticker->label()->text(), s.text);
    EXPECT_GE(ticker->label()->y(), s.yMin);
    EXPECT_LE(ticker->label()->y(), s.yMax);
    EXPECT_EQ(ticker->visible(), s.visible);
    // A text that fits never moves sideways, in contrast to the scroll test below.
    EXPECT_EQ(ticker->label()->x(), 10);
    // The timeline covers the hold up to 9 s; the five-second hide delay starts after it, which
    // gives 9 + 5 = 14 s.
    if (s.ms == 8900) {
      EXPECT_TRUE(ticker->timeline()->active());
    }
    if (s.ms == 9200) {
      EXPECT_TRUE(ticker->timeline()->ended());
    }
  }
}

TEST_F(TickerTest, ALongTextIsWrittenTwiceAndScrollsItsWidthAtEightyASecondAfterTwoSeconds) {
  const std::string name(32, 'W');
  push(broadcast(name + "and more", 1, 10021));  // the name is cut to 32 units
  const std::string text = news(1, name, "C", "狼骑兵");
  // Measures one copy with the label's own font, size and weight, so w is the distance the scroll
  // must cover.
  gpu::TextField measure(580, 26, text, ticker->label()->fontName(), ticker->label()->fontSize(), 0,
                         ticker->label()->bold());
  const double w = measure.textWidth();
  // A precondition: a text no wider than the limit would not scroll, and the checks below would
  // test nothing.
  ASSERT_GT(w, ticker->maxMsgLength());
  until(3100);
  EXPECT_EQ(ticker->label()->text(), text + text);
  EXPECT_EQ(ticker->label()->autoSize(), "horizontal");
  EXPECT_GT(ticker->label()->width(), 2 * w - 1);
  EXPECT_EQ(ticker->label()->y(), 0);
  EXPECT_EQ(ticker->label()->x(), 10);
  until(4900);
  EXPECT_EQ(ticker->label()->x(), 10);
  // The text is in by 3 s and waits 2 s, so the scroll starts at 5000 ms. At 80 a second a w of
  // 800 would take 10 s and end at 15000 ms.
  const double end = 5000 + w / RemoteMSGView::SCROLL_SPEED * 1000;
  until((5000 + end) / 2);
  EXPECT_NEAR(ticker->label()->x(), 10 - w / 2, 3);  // within a frame's travel
  until(end - 100);
  EXPECT_TRUE(ticker->timeline()->active());
  until(end + 100);
  // After travelling exactly one width, the second copy stands where the first one began.
  EXPECT_DOUBLE_EQ(ticker->label()->x(), 10 - w);
  EXPECT_TRUE(ticker->timeline()->ended());
  // The hide delay counts from the end of the scroll, not from the push.
  until(end + 4900);
  EXPECT_TRUE(ticker->visible());
  until(end + 5100);
  EXPECT_FALSE(ticker->visible());
}

TEST_F(TickerTest, TwelveBroadcastsDuringAShowLoseTheTwoOldestAndTheRestFollowInOrder) {
  push(broadcast("P0", 0, 0));
  // P0's show is under way by now, so the twelve that follow have to queue.
  frames(500);
  for (int i = 1; i <= 12; ++i) session->push(RemoteMSGView::BROADCAST_PUSH, broadcast("P" + std::to_string(i), 0, 0));
  EXPECT_EQ(ticker->queued(), RemoteMSGView::QUEUE_MAX);
  std::vector<std::string> shown;
  // Ends once the label empties after more than one text. The time limit of 114 s keeps a stuck
  // ticker from looping forever; eleven shows of 9 s and the hide delay need about 104 s.
  for (double t = 0; t < 12 * 9000 + 6000 && !(shown.size() > 1 && ticker->label()->text().empty()); t += kFrameMs) {
    frame();
    const std::string& now = ticker->label()->text();
    // The label is read every frame, so a text is noted just when it differs from the last one
    // noted.
    if (now != kWelcome && !now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
  }
  std::vector<std::string> expected = {news(0, "P0", "", "")};
  // Twelve into ten places pushes out P1 and P2, so the list goes on from P3.
  for (int i = 3; i <= 12; ++i) expected.push_back(news(0, "P" + std::to_string(i), "", ""));
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(ticker->visible());
}

TEST_F(TickerTest, TypesAndCardIdsNameTheCardAndTheTapOpensTheLatestCard) {
  struct Case {
    rt::Value broadcast;
    std::string text;
    const char* card;  // the tap's card id afterwards ("" none)
  } cases[] = {
      {broadcast("Ann", 1, 10011), news(1, "Ann", "D", "铁卫士"), "10011"},
      {broadcast("Bo", 0, 0), news(0, "Bo", "", ""), "10011"},  // card id 0 keeps the card
      {broadcast("Cy", 2, 10021), "", "10021"},                  // another type: an empty text
      {rt::Value::object({{"playername", "Dee"}, {"type", 0}}), "", "10021"},  // no card id: dropped
      {broadcast("<b>Eve</b>", 0, 99999), news(0, "<b>Eve</b>", "", ""), ""},  // unknown card: none
  };
  // The rows share one ticker and their order matters: the card carries over, so Bo's tap still
  // opens Ann's 10011 and Dee's still opens Cy's 10021.
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::JSON::stringify(c.broadcast));
    push(c.broadcast);
    until(3500);
    EXPECT_EQ(ticker->label()->text(), c.text);
    EXPECT_EQ(ticker->card()->has("cardid") ? ticker->card()->get("cardid").toString() : "", c.card);
    // The count grows over the rows, so each tap is judged by its difference.
    const size_t before = entries("CModuleCardShow");
    tap();
    EXPECT_EQ(entries("CModuleCardShow"), before + (*c.card ? 1 : 0));
    if (*c.card) {
      EXPECT_EQ(cardShow->entered.as<Card>(), ticker->card());
      CEngine::exitModule("CModuleCardShow");
    }
    // Past the end of the hold at 9 s, so the next row's push does not wait behind this one.
    until(9500);
  }
  EXPECT_TRUE(loggedWith("ticker: a broadcast names the unknown card 99999"));
  EXPECT_TRUE(loggedWith("ticker: a broadcast without playername, cardid or type"));
}

TEST_F(TickerTest, DisposalMidTextStopsTheTimelineAndTheHideDelay) {
  push(broadcast("Ann", 0, 10011));
  // Halfway through the slide in, so a timeline left running would still change y.
  until(2700);
  const double y = ticker->label()->y();
  const std::string text = ticker->label()->text();
  ticker->dispose();
  EXPECT_TRUE(ticker->timeline()->stopped());
  EXPECT_EQ(ticker->msgTimeoutId(), 0u);
  EXPECT_EQ(tw::TweenLite::activeCount(), 0u);
  // Well past the 14 s at which the ticker would have hidden; staying visible shows the delay is
  // gone too.
  until(20000);
  EXPECT_EQ(ticker->label()->y(), y);
  EXPECT_EQ(ticker->label()->text(), text);
  EXPECT_TRUE(ticker->visible());
  session->push(RemoteMSGView::BROADCAST_PUSH, broadcast("Bo", 0, 0));  // no longer heard
  EXPECT_EQ(ticker->queued(), 0u);
  // Leaves TearDown nothing to dispose a second time.
  ticker.reset();
}

TEST_F(TickerTest, CommonMessagesShowAsPlainCappedTextInAMessageBox) {
  bool loaded = false;
  CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  // The library arrives over some frames; the limit of 50 turns a load that never ends into a
  // failed assertion.
  for (int i = 0; i < 50 && !loaded; ++i) frame();
  ASSERT_TRUE(loaded);
  // Collects the texts in the layer's child order. A box without a msg field yields "?", so it
  // shows up in the comparison instead of crashing.
  auto boxes = [] {
    std::vector<std::string> texts;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) {
        auto field = std::dynamic_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"));
        texts.push_back(field ? field->text() : "?");
      }
    return texts;
  };
  // No msg, a null msg and a value that is no object: none of them may open a box.
  for (const rt::Value& ignored : {rt::Value::object(), rt::Value::object({{"msg", nullptr}}), rt::Value(5)})
    session->push(RemoteMSGView::COMMON_PUSH, ignored);
  EXPECT_TRUE(boxes().empty());
  session->push(RemoteMSGView::COMMON_PUSH, rt::Value::object({{"msg", "<b>维护</b>"}}));
  session->push(RemoteMSGView::COMMON_PUSH, rt::Value::object({{"msg", std::string(600, 'x')}}));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"<b>维护</b>", std::string(RemoteMSGView::COMMON_MAX, 'x')}));
  auto layer = VFlashRootNode::o()->aboveLayer();
  // Runs backwards because a closed box leaves the layer and shifts the indexes after it.
  for (int i = layer->numChildren() - 1; i >= 0; --i)
    if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) box->close();
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
