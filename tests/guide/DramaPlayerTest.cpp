// The dialogue module and player over the sample "drama.swf" and a dialogue table of the test's own, on
// the manual clock: each line in the view its type names, clicks moving on inside the dismissing click,
// the title card's bars, fade and title move, the timed "503" card, head pictures placed against their
// edge and kept when the next line names the same, backgrounds on either side, line breaks only where
// they belong, and the end: module left, then the callback once (also for a bad id or type).
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLanguage.h"
#include "guide/DramaDialogView6.h"
#include "guide/DramaHeadLoader.h"
#include "guide/DramasHelper.h"
#include "guide/CModuleDrama.h"
#include "guide/DramaDialogViews.h"
#include "guide/DramaMainUI.h"
#include "ui/common/HeadImageLoader.h"
#include "assets/VUXImageLoader.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"

#include "StoryFixture.h"

namespace {

rt::Value dramaLine(const std::string& id, rt::Value type, int cardid, const std::string& text, rt::Value next,
               const std::string& bg = "", const std::string& headpic = "") {
  rt::Value row = rt::Value::object({{"id", id}, {"type", type}, {"cardid", cardid}, {"title", ""}, {"text", text},
                                     {"headpic", headpic}, {"nextid", next}});
  if (!bg.empty()) row.set("bg", bg);
  return row;
}

class DramaPlayerTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    bundle->copySample("drama.swf");
    std::filesystem::copy(LibraryBundle::builtBundle() / "asset" / "media" / "drama",
                          bundle->root() / "asset" / "media" / "drama",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Texts of the test's own: one with a backslash-n pair.
    rt::Value lang = CEngine::assetManager()->getObject("lang_cn");
    lang.push(rt::Value::object({{"langid", "T_BREAK"}, {"lang_cn", "one\\ntwo"}}));
    lang.push(rt::Value::object({{"langid", "T_PLAIN"}, {"lang_cn", "plain"}}));
    CEngine::assetManager()->addObject("lang_cn", lang);
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    RegisteredModules::install<CModuleDrama>("CModuleDRAMA");
    CEventBus::sharedBus()->addEventListener(DramaEvents::DIALOG_NEXT, countNext);
  }
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener(DramaEvents::DIALOG_NEXT, countNext);
    CEngine::exitModule("CModuleDRAMA");
    DramasHelper::_reset();
    CToolLanguage::resetInstance();
    StoryTest::TearDown();
  }
  static void table(std::vector<rt::Value> rows) {
    rt::Value t = rt::Value::array();
    for (auto& r : rows) t.push(r);
    CEngine::assetManager()->addObject("drama", t);
    DramasHelper::_reset();
  }
  // Enters the drama and lets "drama.swf" load; the callback records the module's state at its call.
  void play(const std::string& id) {
    CEngine::enterModule("CModuleDRAMA", rt::Value::object({{"dramaID", id}, {"callback", rt::Value::function([this](const rt::ValueList&) {
                                                                ends.push_back(drama()->isEnter() ? "entered" : "left");
                                                                return rt::Value();
                                                              })}}));
    for (int i = 0; i < 30 && !player(); ++i) advance(1000.0 / 30);
  }
  static std::shared_ptr<CModuleDrama> drama() { return RegisteredModules::module<CModuleDrama>("CModuleDRAMA"); }
  static std::shared_ptr<DramaMainUI> player() { return drama() ? drama()->mainView() : nullptr; }
  void run(double ms) {
    for (double t = 0; t < ms - 1e-9; t += 1000.0 / 30) advance(std::min(1000.0 / 30, ms - t));
  }
  // A tap on the dialogue panel (the lower part of the stage).
  void tapPanel() {
    tapAt(480, 600);
    advance(1);
  }
  // The visible line views of the player, by name.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    auto p = player();
    if (!p) return out;
    const std::pair<const char*, std::shared_ptr<DramaDialogBase>> views[] = {
        {"1", p->view1()}, {"2L", p->headLeft()}, {"2L'", p->headLeftNoShadow()}, {"2R", p->headRight()},
        {"2R'", p->headRightNoShadow()}, {"3", p->view3()}, {"4", p->view4()}, {"5", p->view5()}};
    for (const auto& [name, v] : views)
      if (v->visible()) out.push_back(name);
    return out;
  }
  static bool hasBackslashN(const std::shared_ptr<fl::TextField>& tf) { return tf->text().find("\\n") != std::string::npos; }

  std::vector<std::string> ends;
  int nexts = 0;
  gpu::EventListener countNext = [this](gpu::Event&) { ++nexts; };
};

TEST_F(DramaPlayerTest, EachTypeHasItsViewAndOthersNone) {
  table({dramaLine("1", "0", 0, "T_PLAIN", "0")});
  play("1");
  ASSERT_TRUE(player());
  auto p = player();
  const std::pair<rt::Value, std::shared_ptr<DramaDialogBase>> cases[] = {
      {rt::Value("0"), p->headLeft()},  {rt::Value("1"), p->headRight()},        {rt::Value("2"), p->view4()},
      {rt::Value("3"), p->view1()},     {rt::Value("4"), p->view3()},            {rt::Value("5"), p->view5()},
      {rt::Value("7"), p->headLeftNoShadow()}, {rt::Value("8"), p->headRightNoShadow()}, {rt::Value(3), nullptr},
      {rt::Value("6"), nullptr},        {rt::Value("03"), nullptr},              {rt::Value(), nullptr}};
  for (const auto& [type, view] : cases) EXPECT_EQ(p->viewFor(type), view) << rt::JSON::stringify(type);
  // The views are the player's children in the order they were made, hidden until a line shows.
  EXPECT_EQ(p->getChildAt(0), p->view1());
  EXPECT_EQ(p->getChildAt(7), p->view5());
}

TEST_F(DramaPlayerTest, ALineWithoutAViewOrAnUnknownIdEndsTheDramaOnce) {
  for (const rt::Value& type : {rt::Value(3), rt::Value("6")}) {
    table({dramaLine("1", type, 0, "T_PLAIN", "0")});
    ends.clear();
    play("1");
    EXPECT_TRUE(shown().empty());
    run(100);
    EXPECT_EQ(ends, std::vector<std::string>{"left"}) << rt::JSON::stringify(type);
    EXPECT_FALSE(player());
  }
  // A later line naming no line ends it as well, after the line that named it.
  table({dramaLine("1", "4", 0, "T_PLAIN", "99")});
  ends.clear();
  play("1");
  ASSERT_EQ(shown(), std::vector<std::string>{"3"});
  tapPanel();
  run(100);
  EXPECT_EQ(ends, std::vector<std::string>{"left"});
  EXPECT_TRUE(mentions("no line 99"));
}

TEST_F(DramaPlayerTest, ADramaPlaysLineByLineAndEndsAfterTheModuleIsLeft) {
  table({dramaLine("1", "3", 0, "T_BREAK", "2"), dramaLine("2", "0", 4, "T_BREAK", "3"), dramaLine("3", "0", 4, "T_PLAIN", "4"),
         dramaLine("4", "1", 4, "T_PLAIN", "5"), dramaLine("5", "4", 0, "T_BREAK", "6"),
         dramaLine("6", "2", 0, "T_BREAK", "7", "drama/bg.atf"), dramaLine("7", "5", 0, "T_BREAK", "8"),
         dramaLine("8", "3", 0, "T_PLAIN", "9"), dramaLine("9", "7", 0, "T_PLAIN", rt::Value(0))});
  play("1");
  ASSERT_TRUE(player());
  auto p = player();
  auto v1 = p->view1();
  // The first title card: bars out of sight, texts clear; no clicks until the text has faded in.
  ASSERT_EQ(shown(), std::vector<std::string>{"1"});
  EXPECT_EQ(v1->topBar()->y(), -63);
  EXPECT_EQ(v1->bottomBar()->y(), 640);
  EXPECT_EQ(v1->contentTxt()->alpha(), 0);
  EXPECT_FALSE(hasBackslashN(v1->contentTxt()));
  tapPanel();
  EXPECT_EQ(shown(), std::vector<std::string>{"1"});
  run(100 + 1000 + 50);
  EXPECT_EQ(v1->topBar()->y(), 0);
  EXPECT_EQ(v1->bottomBar()->y(), 560);
  EXPECT_DOUBLE_EQ(v1->contentTxt()->alpha(), 1);
  tapPanel();
  // The title moves before the next line comes.
  EXPECT_EQ(nexts, 0);
  EXPECT_FALSE(v1->contentTxt()->visible());
  run(600);
  EXPECT_EQ(nexts, 1);
  EXPECT_DOUBLE_EQ(v1->titleMC()->x(), 480);
  EXPECT_DOUBLE_EQ(v1->titleMC()->y(), 31);
  EXPECT_DOUBLE_EQ(v1->titleMC()->scaleX(), 0.71);
  // A speaker on the left: the boss picture mirrored against the left edge on the baseline; the text
  // shows its backslash and n.
  ASSERT_EQ(shown(), std::vector<std::string>{"2L"});
  auto left = p->headLeft();
  EXPECT_TRUE(hasBackslashN(left->contentTxt()));
  run(200);
  auto head = left->headPic();
  ASSERT_EQ(left->headPlacements(), 1);
  EXPECT_EQ(head->scaleX(), -1);
  EXPECT_DOUBLE_EQ(head->x(), head->width());
  EXPECT_DOUBLE_EQ(head->y(), 504 - head->height());
  // The same picture on the next line: kept where it is, not loaded or placed again.
  tapPanel();
  ASSERT_EQ(shown(), std::vector<std::string>{"2L"});
  EXPECT_EQ(left->data().get("id").toString(), "3");
  run(200);
  EXPECT_EQ(left->headPlacements(), 1);
  // Nor logged again: the speaker's picture is one line for both of its lines.
  size_t headLines = 0;
  for (const auto& m : messages()) headLines += m.rfind("headpic:", 0) == 0;
  EXPECT_EQ(headLines, 1u);
  // On the right: against the right edge, unmirrored.
  tapPanel();
  ASSERT_EQ(shown(), std::vector<std::string>{"2R"});
  run(200);
  auto right = p->headRight()->headPic();
  EXPECT_EQ(right->scaleX(), 1);
  EXPECT_DOUBLE_EQ(right->x(), 960 - right->width());
  // A second dismissal of the same line is ignored.
  int sent = nexts;
  p->headRight()->next();
  p->headRight()->next();
  EXPECT_EQ(nexts, sent + 1);
  // Plain text, then title and text with a GPU background (no GPU scene runs: loaded, not shown).
  ASSERT_EQ(shown(), std::vector<std::string>{"3"});
  EXPECT_TRUE(hasBackslashN(p->view3()->contentTxt()));
  tapPanel();
  ASSERT_EQ(shown(), std::vector<std::string>{"4"});
  ASSERT_TRUE(p->view4()->background().gpu());
  EXPECT_FALSE(p->view4()->background().gpu()->parent());
  const int before = nexts;
  p->view4()->next();
  p->view4()->next();
  EXPECT_FALSE(p->view4()->background().gpu());
  ASSERT_EQ(shown(), std::vector<std::string>{"5"});
  EXPECT_TRUE(hasBackslashN(p->view5()->contentTxt()));
  p->view5()->next();
  p->view5()->next();
  EXPECT_EQ(nexts, before + 2) << "one for view 4, one for view 5";
  // A later title card: at once, and a click dismisses it.
  ASSERT_EQ(shown(), std::vector<std::string>{"1"});
  EXPECT_DOUBLE_EQ(v1->speakerNameTxt()->alpha(), 1);
  tapPanel();
  ASSERT_EQ(shown(), std::vector<std::string>{"2L'"});
  // The last line (nextid the number 0): the module is left, then the callback runs once.
  EXPECT_TRUE(ends.empty());
  tapPanel();
  EXPECT_EQ(ends, std::vector<std::string>{"left"});
  EXPECT_FALSE(player());
  run(6000);
  EXPECT_EQ(ends.size(), 1u);
}

struct TitleCardCase {
  const char* id;
  double clickAt;  // ms after the line showed; negative: no click
  bool titleMoves;
  double dismissedBy;  // ms after the line showed
};

class TitleCardTest : public DramaPlayerTest, public ::testing::WithParamInterface<TitleCardCase> {};

TEST_P(TitleCardTest, TheFirstCardIsDismissedOnceWithOrWithoutTheTitleMove) {
  const TitleCardCase& c = GetParam();
  table({dramaLine(c.id, "3", 0, "T_PLAIN", "0")});
  play(c.id);
  ASSERT_EQ(shown(), std::vector<std::string>{"1"});
  auto v1 = player()->view1();
  const double x0 = v1->titleMC()->x();
  if (c.clickAt >= 0) {
    run(c.clickAt);
    tapPanel();
  }
  run(c.dismissedBy - std::max(0.0, c.clickAt) + 100);
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(ends, std::vector<std::string>{"left"});
  run(6000);
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(ends.size(), 1u);
  if (!c.titleMoves) EXPECT_DOUBLE_EQ(v1->titleMC()->x(), x0);
  else EXPECT_DOUBLE_EQ(v1->titleMC()->x(), 480);
}

INSTANTIATE_TEST_SUITE_P(Cards, TitleCardTest,
                         ::testing::Values(TitleCardCase{"503", -1, false, 5000}, TitleCardCase{"503", 4000, false, 4000},
                                           TitleCardCase{"504", 2000, false, 2000}, TitleCardCase{"77", 2000, true, 2500}));

TEST_F(DramaPlayerTest, AGpuBackgroundGoesOnTheRunningGpuScenesAboveLayerUntilTheLineIsDismissed) {
  auto scene = std::make_shared<VUXLayerScene>();
  VUXDirector::o()->pushScene(scene);
  advance(10);
  table({dramaLine("1", "2", 0, "T_PLAIN", "0", "drama/bg.atf")});
  play("1");
  ASSERT_EQ(shown(), std::vector<std::string>{"4"});
  // Without a display-list scene running, the player is on the root's above layer.
  EXPECT_EQ(player()->parent(), VFlashRootNode::o()->aboveLayer().get());
  auto bg = player()->view4()->background().gpu();
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->parent(), scene->aboveLayer().get());
  tapPanel();
  EXPECT_FALSE(bg->parent());
  EXPECT_EQ(ends, std::vector<std::string>{"left"});
}

TEST_F(DramaPlayerTest, LeavingTheModuleMidDramaDisposesThePlayerAndItsTimers) {
  table({dramaLine("503", "3", 0, "T_PLAIN", "2"), dramaLine("2", "0", 4, "T_PLAIN", "0")});
  play("503");
  auto p = player();
  ASSERT_TRUE(p);
  CEngine::exitModule("CModuleDRAMA");
  EXPECT_FALSE(p->parent());
  EXPECT_FALSE(player());
  run(6000);
  EXPECT_EQ(nexts, 0) << "the 5000 ms card timer went with the player";
  EXPECT_TRUE(ends.empty());
  // A later entry plays anew.
  play("503");
  ASSERT_TRUE(player());
  EXPECT_NE(player(), p);
  run(5100);
  EXPECT_EQ(shown(), std::vector<std::string>{"2L"});
}

TEST_F(DramaPlayerTest, TheLayerThePlayerStandsOnGetsItsMouseInputBackAsItWasWhenTheDramaGoes) {
  table({dramaLine("503", "3", 0, "T_PLAIN", "2"), dramaLine("2", "0", 4, "T_PLAIN", "0")});
  // The layer the player goes on: the running display-list scene's above layer, else the root's.
  std::shared_ptr<fl::DisplayObjectContainer> layer = VFlashRootNode::o()->aboveLayer();
  if (auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene())) layer = scene->aboveLayer();
  struct Case {
    bool enabled, children, leaveMidDrama;
  } cases[] = {{false, false, true}, {false, true, false}, {true, false, true}, {true, true, false}};
  for (const auto& c : cases) {
    layer->setMouseEnabled(c.enabled);
    layer->setMouseChildren(c.children);
    play("503");
    ASSERT_TRUE(player());
    ASSERT_EQ(player()->parent(), layer.get());
    EXPECT_TRUE(layer->mouseEnabled());
    EXPECT_TRUE(layer->mouseChildren());
    if (c.leaveMidDrama) {
      CEngine::exitModule("CModuleDRAMA");
    } else {
      run(5100);
      tapPanel();
      run(1000);
    }
    ASSERT_FALSE(player()) << c.enabled << c.children;
    EXPECT_EQ(layer->mouseEnabled(), c.enabled) << c.enabled << c.children << c.leaveMidDrama;
    EXPECT_EQ(layer->mouseChildren(), c.children) << c.enabled << c.children << c.leaveMidDrama;
  }
}

TEST_F(DramaPlayerTest, AFlashBackgroundStaysBehindTheView) {
  table({dramaLine("1", "2", 0, "T_PLAIN", "2", "drama/bg.png"), dramaLine("2", "2", 0, "T_PLAIN", "0", "../secret.png")});
  play("1");
  ASSERT_EQ(shown(), std::vector<std::string>{"4"});
  auto v4 = player()->view4();
  EXPECT_TRUE(std::dynamic_pointer_cast<HeadImageLoader>(v4->getChildAt(0)));
  EXPECT_FALSE(v4->background().gpu());
  tapPanel();
  // A refused name shows nothing more (logged); the first picture stays.
  EXPECT_TRUE(mentions("refused background name"));
  EXPECT_TRUE(std::dynamic_pointer_cast<HeadImageLoader>(v4->getChildAt(0)));
  EXPECT_FALSE(std::dynamic_pointer_cast<HeadImageLoader>(v4->getChildAt(1)));
}

// A line waits for a tap, and a tap anywhere is one: a press where no art of the line is drawn (the
// corners, the middle above a speaker's panel, between a title card's bars) dismisses it, and nothing
// under the drama (the map a stage was tapped on) hears any press while a line is up.
TEST_F(DramaPlayerTest, APressAnywhereDismissesTheLineAndNoneGoesThroughToTheScreenBelow) {
  auto below = std::make_shared<fl::Sprite>();
  below->graphics().beginFill(0xFFFFFF, 1);
  below->graphics().drawRect(0, 0, 960, 640);
  below->graphics().endFill();
  int pressedBelow = 0;
  rt::EventListener countBelow = [&](rt::Event&) { ++pressedBelow; };
  below->addEventListener(fl::MouseEvent::MOUSE_DOWN, countBelow);
  fl::Stage::main()->addChildAt(below, 0);
  table({dramaLine("1", "3", 0, "T_PLAIN", "2"), dramaLine("2", "0", 4, "T_PLAIN", "3"), dramaLine("3", "1", 4, "T_PLAIN", "4"),
         dramaLine("4", "7", 4, "T_PLAIN", "5"), dramaLine("5", "8", 4, "T_PLAIN", "6"), dramaLine("6", "4", 0, "T_PLAIN", "7"),
         dramaLine("7", "2", 0, "T_PLAIN", "8"), dramaLine("8", "5", 0, "T_PLAIN", "9"), dramaLine("9", "3", 0, "T_PLAIN", "0")});
  play("1");
  ASSERT_TRUE(player());
  // The first title card takes presses before its text has faded in, and does nothing with them.
  tapAt(480, 320);
  advance(1);
  EXPECT_EQ(shown(), std::vector<std::string>{"1"});
  run(100 + 1000 + 50);
  struct Step {
    double x, y;
    std::vector<std::string> next;  // the views shown after the press; none: the drama has ended
  } steps[] = {{480, 320, {"2L"}}, {20, 20, {"2R"}},  {940, 20, {"2L'"}}, {480, 150, {"2R'"}}, {20, 620, {"3"}},
               {940, 620, {"4"}},  {480, 40, {"5"}},  {200, 300, {"1"}},  {700, 100, {}}};
  for (const auto& step : steps) {
    tapAt(step.x, step.y);
    run(600);  // the first card's title move
    EXPECT_EQ(shown(), step.next) << "after a press at " << step.x << "," << step.y;
  }
  EXPECT_EQ(ends, std::vector<std::string>{"left"});
  EXPECT_EQ(pressedBelow, 0);
  // With the drama gone, a press reaches the screen again.
  tapAt(480, 320);
  EXPECT_EQ(pressedBelow, 1);
  below->removeEventListener(fl::MouseEvent::MOUSE_DOWN, countBelow);
  fl::Stage::main()->removeChild(below);
}

}  // namespace
