// The award-card draw: free and paid draws, a second draw while one is out, the leave question and the
// reveal, the flip's turn and order, sharing a rare draw (and never after a reconnection), the
// background, and a screen without a GPU half.
#include <string>
#include <vector>

#include "TowerFixture.h"
#include "assets/VUXImageLoader.h"
#include "fl/Bitmap.h"
#include "gpu/Texture.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "rewards/BigCardTextures.h"
#include "tower/CModuleGetCard.h"
#include "tower/GetCardMainView.h"
#include "ui/VUX3DImage.h"

namespace {

constexpr const char* kDraw = CModuleGetCard::DRAW_ROUTE;

// Fixture for the draw screen. A test enters the module, taps a back, answers the request on
// kDraw, answers the faces the view then asks for, and lets time run so the turn can finish.
// Entries into the share module are recorded in share instead of opening it.
class AwardDrawTest : public TowerTest {
 protected:
  void SetUp() override {
    TowerTest::SetUp();
    BigCardTextures::install(nullptr);
    share = recordModule("CModuleShareWeibo");
  }
  // Leaves the module while the engine is still up, and gives its exit a second to finish before
  // the base fixture is torn down. A test that has already left is fine, since a second exit does
  // nothing.
  void TearDown() override {
    CEngine::exitModule("CModuleGetCard");
    advance(1000);
    TowerTest::TearDown();
  }
  static std::shared_ptr<CModuleGetCard> draw() { return module<CModuleGetCard>("CModuleGetCard"); }
  // Null once the module is left, so tests read it again after each entry instead of keeping it.
  static std::shared_ptr<GetCardMainView> view() { return draw()->mainView(); }
  // The ASSERT here ends only this helper, not the calling test, so a failed entry is reported but
  // the test runs on.
  void enterDraw(const rt::Value& params = rt::Value::object({{"bgImageName", "battleground_3_0.atf"}})) {
    CEngine::enterModule("CModuleGetCard", params);
    advance(1000);
    ASSERT_TRUE(view());
  }
  // i counts from 0, while the request's index counts from 1: tapping back 2 sends {"index":3}.
  void tapBack(int i) { tapOn(view()->backs()[size_t(i)].clip); }
  // The faces asked so far, as their ids; each is answered with a plain texture.
  std::vector<std::string> answerFaces() {
    // Returns the ids in the order they were asked, and an empty list when no recorder is
    // installed or nothing was asked. Tests compare that order, so it must not be sorted.
    std::vector<std::string> ids;
    auto* r = BigCardTextures::recorder();
    if (!r) return ids;
    // The calls are taken out before any callback runs, so a face asked from within a callback
    // stays in the recorder for the next answerFaces() and does not disturb this loop.
    auto calls = std::move(r->calls);
    r->calls.clear();
    for (auto& c : calls) {
      ids.push_back(c.cardid.toString());
      EXPECT_DOUBLE_EQ(c.scale, 291.0 / 382.0);
      c.callback(gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(152, 200, true, 0xFF808080)));
    }
    return ids;
  }
  // Draws at back i with the reply, answers the face and runs the turn to its end.
  void drawAt(int i, const char* reply) {
    // Fits only the free draw: a later tap raises the price question first, which this helper does
    // not confirm. The 1200 ms cover both halves of the turn, after which the backs take taps
    // again.
    tapBack(i);
    answer(kDraw, reply);
    answerFaces();
    advance(1200);
  }
  std::string tip() const { return view()->ui()->getChild<fl::TextField>("tipsTxt")->text(); }

  std::shared_ptr<TowerRecordingModule> share;
};

TEST_F(AwardDrawTest, TheFirstTapDrawsFreeWithItsPositionAndASecondTapWhileOutIsIgnored) {
  // Each position gets its own visit, because only the first draw of a visit is free.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    enterDraw();
    tapBack(i);
    EXPECT_TRUE(questions().empty());
    tapBack((i + 1) % 3);  // while the first is out
    // Comparing the whole list checks both the position and that the second tap sent nothing. For
    // i = 2 the second tap falls on back 0, and the one request still reads {"index":3}.
    EXPECT_EQ(sentOn(kDraw), std::vector<std::string>{"{\"index\":" + std::to_string(i + 1) + "}"});
    // The price comes as the text "20" here and must still be read as the number 20.
    answer(kDraw, R"({"errcode":0,"diamond":"20","cards":[1011,1012,1013]})");
    EXPECT_EQ(draw()->currentGetCardNum(), 1);
    EXPECT_EQ(draw()->againDiamond(), 20);
    // opened is set by the reply itself; no face has been answered yet.
    EXPECT_TRUE(view()->backs()[size_t(i)].opened);
    CEngine::exitModule("CModuleGetCard");
    advance(1000);
    session->sent.clear();
  }
}

TEST_F(AwardDrawTest, ADrawAnsweredWithoutItsCardsOrPriceIsToldAndTurnsNothing) {
  // In order: nothing at all, no cards, an empty card list, both fields of the wrong type, no
  // price, and an array where an object belongs. Each must count as a failed draw, so the free
  // chance is kept.
  for (const char* reply : {R"({})", R"({"errcode":0,"diamond":20})", R"({"errcode":0,"diamond":20,"cards":[]})",
                            R"({"errcode":0,"diamond":"x20","cards":7})", R"({"errcode":0,"cards":[1011,1012,1013]})",
                            R"([1011])"}) {
    SCOPED_TRACE(reply);
    enterDraw();
    tapBack(0);
    answer(kDraw, reply);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(answerFaces().empty());
    EXPECT_FALSE(view()->backs()[0].opened);
    EXPECT_EQ(draw()->currentGetCardNum(), 0);
    tapAt(5, 5);  // the box goes
    advance(1);
    // The next tap is still the free draw.
    tapBack(0);
    EXPECT_TRUE(questions().empty());
    // The failed request and the new one; no question came between them.
    EXPECT_EQ(sentOn(kDraw).size(), 2u);
    CEngine::exitModule("CModuleGetCard");
    advance(1000);
    session->sent.clear();
  }
}

TEST_F(AwardDrawTest, PaidDrawsAskWithTheLastPriceAndAFailedFirstStaysFree) {
  enterDraw();
  tapBack(0);
  // An error reply must not use up the free draw, so the next tap sends a second request without
  // asking.
  answer(kDraw, R"({"errcode":500})");  // told, still closed and free
  EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
  tapAt(5, 5);  // the box goes
  advance(1);
  EXPECT_FALSE(view()->backs()[0].opened);
  tapBack(0);
  EXPECT_TRUE(questions().empty());
  EXPECT_EQ(sentOn(kDraw).size(), 2u);
  answer(kDraw, R"({"errcode":0,"diamond":40,"cards":[1011,1012,1013]})");
  answerFaces();
  advance(1200);
  // The next tap asks; a second confirm while that draw is out sends nothing.
  tapBack(1);
  // The question quotes the 40 from the last successful reply, not a fixed price.
  auto qs = questions();
  ASSERT_EQ(qs.size(), 1u);
  EXPECT_EQ(questionText(qs[0]), "再次抽卡需要花费40晶钻,是否继续?");
  confirm(qs[0]);
  // (the wait overlay takes the taps meanwhile; a call that gets through is still held back)
  draw()->getTowerAward(nullptr, 3);
  EXPECT_TRUE(questions().empty());
  // The failed draw, the free one and the confirmed paid one. The direct getTowerAward call would
  // have been a fourth.
  EXPECT_EQ(sentOn(kDraw).size(), 3u);
  EXPECT_TRUE(mentions("a draw is out already"));
  answer(kDraw, R"({"errcode":2002})");  // the no-diamond question
  ASSERT_EQ(questions().size(), 1u);
  questions()[0]->close();
  // A refused paid draw leaves the last price in place.
  EXPECT_EQ(draw()->againDiamond(), 40);
  // A new visit is free again, whatever the price held.
  CEngine::exitModule("CModuleGetCard");
  advance(1000);
  enterDraw();
  tapBack(2);
  EXPECT_TRUE(questions().empty());
  EXPECT_EQ(sentOn(kDraw).back(), R"({"index":3})");
}

TEST_F(AwardDrawTest, LeavingAlwaysCompletesTheAwardAndPopsTheScene) {
  enterDraw(rt::Value());
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(draw()->mainScene()));
  EXPECT_FALSE(overlayUp());
  tapOn(view()->ui()->getChild<fl::DisplayObject>("completeBtn"));
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questionText(questions()[0]), "确定要离开吗？\r你还有翻卡机会！");
  // Closing the question without confirming is not leaving. The exit below does that, and sends
  // the completion request although no card was drawn.
  questions()[0]->close();
  CEngine::exitModule("CModuleGetCard");
  advance(1000);
  EXPECT_EQ(sentOn(CModuleGetCard::COMPLETE_ROUTE), std::vector<std::string>{"{}"});
  EXPECT_EQ(VUXDirector::o()->runningScene(), std::static_pointer_cast<IScene>(base));
  EXPECT_FALSE(draw()->mainView());
  // Leaving again does nothing.
  CEngine::exitModule("CModuleGetCard");
  // Still one completion request: a second exit must not complete the award twice.
  EXPECT_EQ(sentOn(CModuleGetCard::COMPLETE_ROUTE).size(), 1u);
}

TEST_F(AwardDrawTest, AfterOneDrawTheTipAndLeavingRevealsTheOthersThenLeaves) {
  enterDraw();
  EXPECT_EQ(tip(), "您有一次免费抽卡的机会！");
  drawAt(0, R"({"errcode":0,"diamond":20,"cards":[1011,1012,1013]})");
  // openTime() counts the chances left: 2 after the first draw, 0 after the third.
  EXPECT_EQ(view()->openTime(), 2);
  EXPECT_EQ(tip(), "只需20晶钻就能再抽一次，试试手气吧！");
  tapOn(view()->ui()->getChild<fl::DisplayObject>("completeBtn"));
  ASSERT_EQ(questions().size(), 1u);
  confirm(questions()[0]);
  // Back 0 took the first card, 1011. The other two are asked from the end of the reply's list, so
  // 1013 comes before 1012.
  EXPECT_EQ(answerFaces(), (std::vector<std::string>{"1013", "1012"}));
  // A revealed back is turned but not marked opened, which is kept for positions the player drew.
  EXPECT_FALSE(view()->backs()[1].opened);
  // The module leaves about 3000 ms after the confirm, so the revealed cards can be seen: still
  // entered at 2990 ms, gone by 3010 ms.
  advance(2990);
  EXPECT_TRUE(draw()->isEnter());
  advance(20);
  EXPECT_FALSE(draw()->isEnter());
}

TEST_F(AwardDrawTest, LeavingBeforeAnyDrawRevealsTheFixedListByPosition) {
  enterDraw();
  tapOn(view()->ui()->getChild<fl::DisplayObject>("completeBtn"));
  confirm(questions()[0]);
  // With no draw there is no reply to take cards from, so the view shows three ids of its own and
  // sends no draw request.
  EXPECT_EQ(answerFaces(), (std::vector<std::string>{"50039", "20061", "30051"}));
  EXPECT_TRUE(sentOn(kDraw).empty());
}

TEST_F(AwardDrawTest, AfterThreeDrawsLeavingAsksNothing) {
  enterDraw();
  drawAt(0, R"({"errcode":0,"diamond":20,"cards":[1011,1012,1013]})");
  // The second and third draws are paid, so each needs its question confirmed before there is a
  // request to answer.
  for (int i = 1; i < 3; ++i) {
    tapBack(i);
    confirm(questions()[0]);
    answer(kDraw, R"({"errcode":0,"diamond":20,"cards":[1012,1013,1011]})");
    answerFaces();
    advance(1200);
  }
  EXPECT_EQ(view()->openTime(), 0);
  tapOn(view()->ui()->getChild<fl::DisplayObject>("completeBtn"));
  EXPECT_TRUE(questions().empty());
  // With no chances left nothing is revealed, so the module is left at once, without the
  // three-second wait.
  EXPECT_FALSE(draw()->isEnter());
}

TEST_F(AwardDrawTest, TheBackTurnsAwayAndHidesBeforeTheFaceTurnsIn) {
  enterDraw();
  tapBack(1);
  answer(kDraw, R"({"errcode":0,"diamond":20,"cards":[1011,1012,1013]})");
  const auto& back = view()->backs()[1];
  EXPECT_FALSE(back.clip->visible());
  // All three backs stop taking the mouse, not just the turning one, so no other draw can start
  // during a turn.
  for (const auto& b : view()->backs()) EXPECT_FALSE(b.clip->mouseEnabled());
  answerFaces();
  ASSERT_TRUE(back.backImage && back.frontImage);
  // The face starts edge-on at -90 degrees and waits there until the back has reached 90, so the
  // two are never seen together.
  EXPECT_DOUBLE_EQ(back.frontImage->rotationY(), -90);
  EXPECT_DOUBLE_EQ(back.backImage->x(), back.clip->x());
  advance(250);
  EXPECT_GT(back.backImage->rotationY(), 0);
  EXPECT_LT(back.backImage->rotationY(), 90);
  EXPECT_DOUBLE_EQ(back.frontImage->rotationY(), -90);
  // 650 ms in: the back has finished its half and is hidden, and the face is on its way.
  advance(400);
  EXPECT_DOUBLE_EQ(back.backImage->rotationY(), 90);
  EXPECT_FALSE(back.backImage->visible());
  EXPECT_GT(back.frontImage->rotationY(), -90);
  for (const auto& b : view()->backs()) EXPECT_FALSE(b.clip->mouseEnabled());
  advance(550);
  EXPECT_DOUBLE_EQ(back.frontImage->rotationY(), 0);
  for (const auto& b : view()->backs()) EXPECT_TRUE(b.clip->mouseEnabled());
  // Still the fixture's 100 diamonds: the reply's 20 is the price of the next draw, not a charge
  // for this one.
  EXPECT_EQ(view()->ui()->getChild<fl::TextField>("diomandTxt")->text(), "100");
}

TEST_F(AwardDrawTest, OnlyARareCardThePlayerDrewIsShared) {
  struct Case {
    const char* cards;
    bool reveal;  // turned by the reveal rather than drawn
    int shares;
  } cases[] = {
      {"[10041,1012,1013]", false, 1},
      {"[1011,1012,1013]", false, 0},
      {R"(["coin:100",1012,1013])", false, 0},
      {"[1011,1012,10041]", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    share->entered.clear();
    enterDraw();
    drawAt(0, (std::string(R"({"errcode":0,"diamond":20,"cards":)") + c.cards + "}").c_str());
    if (c.reveal) {
      tapOn(view()->ui()->getChild<fl::DisplayObject>("completeBtn"));
      confirm(questions()[0]);
      answerFaces();
      advance(1200);
    }
    advance(100);
    ASSERT_EQ(share->entered.size(), size_t(c.shares));
    if (c.shares) {
      const auto& p = share->entered[0];
      EXPECT_EQ(p.get("style").toInt(), 3);
      EXPECT_NE(p.get("defaultTxt").toString().find("A级"), std::string::npos);
      EXPECT_TRUE(p.get("image").as<fl::Bitmap>());
    }
    CEngine::exitModule("CModuleGetCard");
    // Outlasts the reveal's three-second wait, so a pending leave cannot reach into the next
    // case's visit.
    advance(3100);
  }
}

TEST_F(AwardDrawTest, AReconnectionTurnsEveryDrawnPositionAgainWithoutSharing) {
  enterDraw();
  drawAt(0, R"({"errcode":0,"diamond":20,"cards":[10041,1012,1013]})");
  advance(100);
  ASSERT_EQ(share->entered.size(), 1u);
  EXPECT_EQ(view()->openTime(), 2);
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer);
  EXPECT_EQ(sentOn(CModuleGetCard::DRAWN_ROUTE), std::vector<std::string>{"{}"});
  // The list goes by position, with 0 for one not drawn: backs 0 and 2 are turned and back 1 asks
  // for no face.
  answer(CModuleGetCard::DRAWN_ROUTE, R"({"errcode":0,"cards":[10041,0,1011]})");
  EXPECT_EQ(answerFaces(), (std::vector<std::string>{"10041", "1011"}));
  advance(1300);
  EXPECT_EQ(view()->openTime(), 0);
  EXPECT_TRUE(view()->backs()[0].opened);
  EXPECT_FALSE(view()->backs()[2].opened);
  // Still the one share from the live draw, although the rare 10041 was turned again.
  EXPECT_EQ(share->entered.size(), 1u);
}

TEST_F(AwardDrawTest, TheBackgroundByNameAndAScreenWithoutAGpuHalf) {
  struct Case {
    rt::Value data;
    const char* path;
  } cases[] = {{rt::Value::object({{"bgImageName", "battleground_3_0.atf"}}), "battleground_3_0.atf"},
               {rt::Value(), "battleground_1_0.atf"},
               {rt::Value::object({{"bgImageName", ""}}), "battleground_1_0.atf"},
               {rt::Value::object({{"bgImageName", "../../secret.atf"}}), "battleground_1_0.atf"}};
  // A missing name, an empty one and one with a folder path all fall back to battleground_1_0.atf.
  for (const auto& c : cases) EXPECT_EQ(GetCardMainView::backgroundOf(c.data), c.path);
  enterDraw();
  auto loader = std::dynamic_pointer_cast<VUXImageLoader>(view()->background());
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->path(), "battleground_3_0.atf");
  // The picture is held by the GPU loader, so the clip's own background holder stays empty.
  EXPECT_EQ(view()->ui()->getChild<fl::MovieClip>("bgMC")->numChildren(), 0);
  CEngine::exitModule("CModuleGetCard");
  advance(1000);
  // On a display-list scene alone: no background, and a draw still turns.
  auto clip = CClass::getClassDirect(CModuleGetCard::SYMBOL, CModuleGetCard::LIBRARY)->createAs<fl::MovieClip>();
  auto alone = std::make_shared<GetCardMainView>(clip);
  // Added to the scene before show(), with no module entered. The view's taps still send the draw
  // request on the same route.
  base->normalLayer()->addChild(alone);
  alone->show(rt::Value());
  EXPECT_FALSE(alone->background());
  tapOn(alone->backs()[0].clip);
  answer(kDraw, R"({"errcode":0,"diamond":20,"cards":[1011,1012,1013]})");
  answerFaces();
  advance(1200);
  EXPECT_EQ(alone->openTime(), 2);
  EXPECT_DOUBLE_EQ(alone->backs()[0].frontImage->rotationY(), 0);
  alone->removeFromParent(true);
  // Removing the view with true also lets go of the texture its backs share.
  EXPECT_FALSE(alone->backImageTexture());
}

}  // namespace
