// The starter hero choice: the carousel's rotation, what confirm sends, the replies that keep or close the
// screen, short lists, and the continuation after the screen has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "data/GuideService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolLanguage.h"
#include "guide/CModuleChooseHero.h"
#include "guide/ChooseHeroView.h"
#include "ui/VFlashRootNode.h"
#include "ui/common/MessageBox.h"
#include "ui/rewards/CardFaces.h"

namespace {

// Plays the hero choice screen from request to reply. open enters the module, waits until the list
// request is out and only then answers it; clicks go straight to the named controls, and the
// outcome is read from the three faces, the message boxes and the messages recorded in
// session->sent. The card art has to be loaded before a test enters the module. Once the screen
// has closed, view() is null, so helpers that use it work only while the screen is up.
class HeroChoiceTest : public FlowTest {
 protected:
  // The big card face's art comes with the game's start.
  void SetUp() override {
    FlowTest::SetUp();
    bool loaded = false;
    CClass::loadSwf({"card.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    // Loading takes frames; the limit of 200 turns a load that never finishes into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 200 && !loaded; ++i) frame();
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    // Some tests have already closed the screen by then, by success or by leaving, so it is left
    // only if still entered.
    if (entered("CModuleChooseHero")) CEngine::exitModule("CModuleChooseHero");
    frames(2);
    FlowTest::TearDown();
  }
  static std::shared_ptr<CModuleChooseHero> hero() { return moduleAs<CModuleChooseHero>("CModuleChooseHero"); }
  static std::shared_ptr<ChooseHeroView> view() { return hero()->mainView(); }
  // Enters with a cb counting its calls, answers the hero list and lets the scene show.
  void open(const char* heroList, bool withCb = true) {
    rt::Value params = rt::Value::object();
    if (withCb)
      params.set("cb", rt::Value::function([this](const rt::ValueList&) {
                   ++calls;
                   // Noted at the moment of the call, since afterwards the view is gone in either
                   // order and the test could not tell which came first.
                   stillShown = view() != nullptr;
                   return rt::Value();
                 }));
    CEngine::enterModule("CModuleChooseHero", params);
    // Waits for the first recorded request. One left in session->sent from an earlier entry would
    // end the wait at once, so a test that enters repeatedly clears the list between rounds.
    for (int i = 0; i < 200 && sentCount(CModuleChooseHero::ENTER_ROUTE) == 0; ++i) frame();
    ASSERT_TRUE(answer(CModuleChooseHero::ENTER_ROUTE, rt::JSON::parse(heroList)));
    frames(3);
    ASSERT_TRUE(view());
  }
  // The cardids the three faces show (- for an empty face) and the description.
  std::string shown() const {
    std::string out;
    for (const auto& face : view()->heroCards()) {
      // A hidden face counts as empty even if it still holds a card's data.
      auto card = face->visible() ? face->cardinfo() : nullptr;
      out += (card ? card->get("cardid").toString() : std::string("-")) + " ";
    }
    return out + view()->descTxt()->text();
  }
  static void click(const char* name) {
    // The event is dispatched on the control itself, so neither its position nor anything lying
    // over it matters.
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    auto ui = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(view()->getChildAt(0));
    ASSERT_TRUE(ui && ui->getChildByName(name)) << name;
    ui->getChildByName(name)->dispatchEvent(e);
  }
  static size_t boxes() {
    size_t n = 0;
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Counts every box still in the layer, closed or not, so tests compare with an earlier count
    // or expect an exact number.
    for (int i = 0; i < layer->numChildren(); ++i) n += dynamic_cast<MessageBox*>(layer->getChildAt(i).get()) != nullptr;
    return n;
  }
  rt::Value lastChoice() const {
    rt::Value out;
    // The last matching message wins; with no choice sent the result is an empty value.
    for (const auto& s : session->sent)
      if (s.route == CModuleChooseHero::CHOOSE_ROUTE) out = s.msg;
    return out;
  }
  int calls = 0;
  // Starts false, so it proves something only together with calls being 1.
  bool stillShown = false;
};

// Four heroes for three faces, so one is always out of sight. The second cardid is a text and the
// others are numbers, which lets a test see whether the type survives.
const char* kFour = R"({"heroList": [{"cardid": 1011, "desc": "A"}, {"cardid": "10011", "desc": "B"},
                                     {"cardid": 10021, "desc": "C"}, {"cardid": 10031, "desc": "D"}]})";

TEST_F(HeroChoiceTest, TheCarouselRotatesBothWaysAndConfirmSendsTheCentreHeroAsReceived) {
  open(kFour);
  // The screen opens with the second hero in the centre, and the description is that hero's.
  EXPECT_EQ(shown(), "1011 10011 10021 B");
  EXPECT_DOUBLE_EQ(view()->heroCards()[1]->scaleX(), 79.0 / 126.0);
  EXPECT_DOUBLE_EQ(view()->heroCards()[0]->scaleX(), 11.0 / 21.0);
  // The cases run on one another's result. rightBtn and leftCard bring the left hero to the
  // centre, wrapping round so that 10031 appears on the left; leftBtn and rightCard go the other
  // way, and centerCard changes nothing.
  struct Case {
    const char* control;
    const char* after;
  } cases[] = {{"rightBtn", "10031 1011 10011 A"}, {"leftBtn", "1011 10011 10021 B"},
               {"leftCard", "10031 1011 10011 A"}, {"rightCard", "1011 10011 10021 B"},
               {"centerCard", "1011 10011 10021 B"}, {"rightCard", "10011 10021 10031 C"}};
  for (const auto& c : cases) {
    click(c.control);
    EXPECT_EQ(shown(), c.after) << c.control;
  }
  click("leftCard");  // back to B in the centre: its cardid was a text
  click("confirmBtn");
  // Compared as a text value rather than through toString, because the cardid should go back as it
  // came.
  EXPECT_EQ(lastChoice()["cardid"], rt::Value("10011"));
  EXPECT_TRUE(entered("CModuleNetworkLoading")) << "the overlay is up while the choice is out";
}

TEST_F(HeroChoiceTest, ThreeTurnsOfThreeHeroesComeBackAndShortListsKeepEmptyFaces) {
  open(R"({"heroList": [{"cardid": 1011, "desc": "A"}, {"cardid": 10011, "desc": "B"},
                        {"cardid": 10021, "desc": "C"}]})");
  // The centre goes B, C, A and back to B.
  for (int i = 0; i < 3; ++i) click("leftBtn");
  EXPECT_EQ(shown(), "1011 10011 10021 B");
  struct Case {
    const char* list;
    const char* shown;
    const char* chosen;  // "" for none
  } cases[] = {{R"([{"cardid": 1011, "desc": "A"}, {"cardid": 10011, "desc": "B"}])", "1011 10011 - B", "10011"},
               {R"([{"cardid": 1011, "desc": "A"}])", "1011 - - A", "1011"},
               {R"([])", "1011 - - A", ""}};
  // The order matters: the empty list leaves the faces as the one-hero list had them, hence the
  // same expected text. With one hero, the choice is the hero on the left face, as the centre is
  // empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    view()->setHeroData(rt::JSON::parse(c.list));
    view()->refreshUI();
    EXPECT_EQ(shown(), c.shown);
    // A turn each way must leave the same hero to be chosen on a short list.
    click("rightBtn");
    click("leftBtn");
    size_t before = sentCount(CModuleChooseHero::CHOOSE_ROUTE);
    click("confirmBtn");
    if (*c.chosen) {
      EXPECT_EQ(lastChoice()["cardid"].toString(), c.chosen);
      // The refusal keeps the screen open for the next list.
      answer(CModuleChooseHero::CHOOSE_ROUTE, rt::JSON::parse(R"({"err_msg": "no"})"));
    } else {
      EXPECT_EQ(sentCount(CModuleChooseHero::CHOOSE_ROUTE), before) << "nothing to choose";
    }
  }
}

TEST_F(HeroChoiceTest, AnEmptyErrMsgSucceedsAndAnErrorTextOrAChannelFailureKeepsTheScreen) {
  struct Case {
    const char* reply;
    bool success;
  } cases[] = {{R"({"err_msg": "taken"})", false}, {R"({"errcode": 202})", false}, {R"({"err_msg": ""})", true}};
  open(kFour);
  // The successful reply has to come last because it closes the screen. The boxes of the earlier
  // failures may still be up, so each round counts from its own start.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    size_t shownBoxes = boxes();
    click("confirmBtn");
    ASSERT_TRUE(answer(CModuleChooseHero::CHOOSE_ROUTE, rt::JSON::parse(c.reply)));
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    EXPECT_EQ(entered("CModuleChooseHero"), !c.success);
    EXPECT_EQ(boxes(), shownBoxes + (c.success ? 0 : 1));
    // The guide step is recorded only once the choice is accepted.
    EXPECT_EQ(GuideService::inst()->isGuide("guide7", 1), c.success);
  }
  // Three confirms, one success, one call.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(stillShown) << "cb comes after the pop, the view dropped";
}

// A hero list that cannot be had is no dead end: the failure text shows (logged) and its confirm asks
// again; the screen comes with the first good list.
TEST_F(HeroChoiceTest, AFailedOrMalformedHeroListShowsTheFailureAndAsksAgain) {
  struct Case {
    const char* reply;
    const char* text;  // null: the connection text (nothing came back)
  } cases[] = {{R"({"errcode": 500, "errmsg": "服务器忙"})", "服务器忙"},
               {R"({"errcode": 202})", nullptr},
               {R"({"heroList": "abc"})", "未知错误"},
               {R"({"heroList": []})", "未知错误"}};
  const std::string connectFail = CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    size_t scenes = sceneCount();
    // Drops the log of earlier rounds, so the warning looked for below must come from this one.
    lines.clear();
    CEngine::enterModule("CModuleChooseHero");
    for (int i = 0; i < 200 && sentCount(CModuleChooseHero::ENTER_ROUTE) == 0; ++i) frame();
    ASSERT_TRUE(answer(CModuleChooseHero::ENTER_ROUTE, rt::JSON::parse(c.reply)));
    frames(3);
    EXPECT_EQ(sceneCount(), scenes) << "no screen of empty faces";
    EXPECT_FALSE(entered("CModuleNetworkLoading"));
    ASSERT_EQ(boxes(), 1u);
    auto layer = VFlashRootNode::o()->aboveLayer();
    std::shared_ptr<MessageBox> box;
    // Takes the first box not yet closed.
    for (int i = 0; i < layer->numChildren() && !box; ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed()) box = m;
    ASSERT_TRUE(box);
    auto msg = box->content() ? box->content()->getChild<fl::TextField>("msg") : nullptr;
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text(), c.text ? std::string(c.text) : connectFail);
    bool warned = false;
    // rfind with position 0 tests the start of the message only.
    for (const auto& m : messages()) warned = warned || m.rfind("CModuleChooseHero: the hero list", 0) == 0;
    EXPECT_TRUE(warned);
    // The box's confirm asks again; a good list then shows the screen.
    session->sent.clear();
    // Closing the box stands for its confirm. The requests were cleared just before, so the one
    // counted below is the repeated request.
    box->close();
    frames(3);
    EXPECT_EQ(sentCount(CModuleChooseHero::ENTER_ROUTE), 1u);
    EXPECT_TRUE(entered("CModuleNetworkLoading"));
    ASSERT_TRUE(answer(CModuleChooseHero::ENTER_ROUTE, rt::JSON::parse(kFour)));
    frames(3);
    EXPECT_EQ(sceneCount(), scenes + 1);
    ASSERT_TRUE(view());
    EXPECT_EQ(shown(), "1011 10011 10021 B");
    CEngine::exitModule("CModuleChooseHero");
    frames(3);
    // Empties the requests so that the next round's wait starts from zero.
    session->sent.clear();
  }
}

TEST_F(HeroChoiceTest, LeavingWithoutCbClosesTheScreenAndALeaveWhileNotEnteredDoesNothing) {
  size_t scenes = sceneCount();
  // Nothing is entered yet, so this leave must not take away another scene.
  CEngine::exitModule("CModuleChooseHero");
  EXPECT_EQ(sceneCount(), scenes);
  open(kFour, false);
  EXPECT_EQ(sceneCount(), scenes + 1);
  CEngine::exitModule("CModuleChooseHero");
  frames(3);
  EXPECT_EQ(sceneCount(), scenes);
  EXPECT_FALSE(view());
}

}  // namespace
