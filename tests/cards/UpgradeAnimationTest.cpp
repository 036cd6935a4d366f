// The upgrade result animation over a combined scene, stepped frame by frame on the sample art: the
// snapshot under the veil, the card's entry, the bars level by level with their effects, the last bar's
// length, the closing touch, and a view disposed half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FaceFixture.h"
#include "UpgradeFixture.h"
#include "artlib/Button.h"
#include "artlib/CToolStarlingImage.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "cards/CardViewStarling.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "gpu/Tween.h"
#include "common/MessageBox.h"
#include "kernel/CSoundManager.h"
#include "rewards/RewardBox.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardUpgradeAnimationView.h"
#include "upgrade/CardUpgradeViewStarling.h"

namespace {

std::shared_ptr<Card> cardAt(uint32_t id, double exp) {
  auto card = std::make_shared<Card>();
  card->initWithCardid(static_cast<int32_t>(id));
  card->set("exp", exp);
  return card;
}

rt::Value level(double need, double cardId) {
  return rt::Value::object({{"needexp", need}, {"cardid", cardId}});
}

}  // namespace

class UpgradeAnimationTest : public GpuFaceTest {
 protected:
  void SetUp() override {
    GpuFaceTest::SetUp();
    loadUpgradeTables();
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY}) {
      bool done = false;
      StarlingSwfManager::o()->loadStarlingSwf(lib, [&] { done = true; });
      for (int i = 0; i < 200 && !done; ++i) frame();
      ASSERT_TRUE(done) << lib;
    }
    scene = std::make_shared<VFlashStarlingScene>();
    // The display-list half: a red panel over the top left.
    auto panel = std::make_shared<fl::Sprite>();
    panel->addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(200, 100, false, 0xFFD02020)));
    scene->flashScene->normalLayer()->addChild(panel);
    VUXDirector::o()->pushScene(scene, nullptr, false);
    for (int i = 0; i < 3; ++i) frame();
  }
  void TearDown() override {
    if (view) view->removeFromParent(true);
    view.reset();
    VUXDirector::o()->popScene();
    for (int i = 0; i < 3; ++i) frame();
    scene.reset();
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY})
      StarlingSwfManager::o()->disposeStarlingSwf(lib, true);
    CardDataManager::_reset();
    GpuFaceTest::TearDown();
  }
  // The view over the scene, playing; the callback counts its calls and notes whether the display-list
  // half was shown by then.
  void play(std::shared_ptr<Card> oldCard, std::shared_ptr<Card> newCard, double expOld, double expNew,
            double expMax, uint32_t idNew, std::vector<rt::Value> levels, uint32_t expAdd) {
    view = std::make_shared<CardUpgradeAnimationView>();
    scene->starlingScene->aboveLayer()->addChild(view);
    rt::Value over = rt::Value::array();
    for (auto& l : levels) over.push(l);
    view->PlayAnimation(std::move(oldCard), std::move(newCard), expOld, expNew, expMax, idNew, over, expAdd, [this] {
      ++calls;
      flashShownAtCall = scene->flashScene->visible();
    });
  }
  // Frames until pred holds (at most limit); the count.
  int until(const std::function<bool()>& pred, int limit = 400) {
    int n = 0;
    while (!pred() && n < limit) {
      frame();
      ++n;
    }
    EXPECT_TRUE(pred()) << "not reached in " << limit << " frames";
    return n;
  }
  bool ended() const { return view->clickLayer() != nullptr; }
  std::string counter() const { return view->expTF()->text(); }
  // The level-up labels and stars on the view.
  int clipsNamed(const char* symbolPart) const {
    int n = 0;
    for (int i = 0; i < view->numChildren(); ++i)
      if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(view->getChildAt(i)))
        if (clip->classLink.find(symbolPart) != std::string::npos) ++n;
    return n;
  }
  std::shared_ptr<rt::Sound> librarySound(const char* name) const {
    return StarlingSwfManager::o()->getSwf(CardUpgradeViewStarling::LIBRARY)->assets()->getSound(name);
  }
  void tapToClose() {
    gpu::Event triggered(gpu::Event::TRIGGERED);
    view->clickLayer()->dispatchEvent(triggered);
  }

  std::shared_ptr<VFlashStarlingScene> scene;
  std::shared_ptr<CardUpgradeAnimationView> view;
  int calls = 0;
  bool flashShownAtCall = false;
};

TEST_F(UpgradeAnimationTest, AnUpgradeWithinTheLevelFillsOneBarAndClosesOnTheTouch) {
  play(cardAt(9001, 30), cardAt(9001, 60), 30, 60, 100, 9001, {}, 30);
  // The display-list half as a picture under the veil, the face at 0.62, the counter at the start.
  EXPECT_FALSE(scene->flashScene->visible());
  ASSERT_TRUE(view->snapshot());
  EXPECT_EQ(view->getChildIndex(view->snapshot().get()), 0);
  EXPECT_EQ(view->getChildIndex(view->veil().get()), 1);
  EXPECT_DOUBLE_EQ(view->veil()->alpha(), 0.7);
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.62);
  EXPECT_EQ(counter(), "经验值：30 / 100");
  EXPECT_DOUBLE_EQ(view->expBar()->width(), 0.3 * view->expBar()->texture()->width());
  EXPECT_EQ(view->expMaxAdd(), 30u);
  // The card grows in 20 frames; then the bar starts, with its sound.
  until([&] { return view->animationSpriteP2() != nullptr; });
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.85);
  ASSERT_TRUE(view->expTween());
  EXPECT_DOUBLE_EQ(view->expTween()->totalTime(), 0.6);
  ASSERT_TRUE(librarySound("upgrade_1")) << "the library's folder carries its sounds";
  EXPECT_EQ(CSoundManager::getInstance()->curSound().sound, librarySound("upgrade_1"));
  until([&] { return ended(); });
  EXPECT_EQ(clipsNamed("label"), 0) << "no level was reached";
  EXPECT_FALSE(view->animationSpriteP2());
  EXPECT_DOUBLE_EQ(view->expBar()->width(), 0.6 * view->expBar()->texture()->width());
  EXPECT_FALSE(view->expTF()->visible());
  EXPECT_TRUE(view->hintTF()->visible());
  EXPECT_EQ(view->finalMsg()->text(), CToolLanguage::o()->getLanguageString(
                                          "CARD_UPGRADE_MSG_SUCCESS_ALT", rt::Value::object({{"value1", 30}})));
  // Nothing more until the touch: then the display-list half first, the callback once, the view gone.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(scene->flashScene->visible());
  auto layer = scene->starlingScene->aboveLayer();
  tapToClose();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(flashShownAtCall);
  EXPECT_EQ(layer->getChildIndex(view.get()), -1);
  tapToClose();
  EXPECT_EQ(calls, 1);
}

TEST_F(UpgradeAnimationTest, TwoLevelsRunTwoWholeBarsEachGatedByItsLabel) {
  // 9001 with 30 of 100, through levels 1 and 2, to 20 of 200 at level 3.
  play(cardAt(9001, 30), cardAt(9003, 20), 30, 20, 200, 9003, {level(100, 9002), level(150, 9003)}, 240);
  EXPECT_EQ(view->expMaxAdd(), 240u);
  until([&] { return view->animationSpriteP2() != nullptr; });
  // The first bar: whole, a second long, the counter never past the level.
  ASSERT_TRUE(view->expTween());
  EXPECT_DOUBLE_EQ(view->expTween()->totalTime(), 1);
  EXPECT_EQ(view->tempCardId(), 9002u);
  const auto star = view->cardView()->GetFirstGreyStarPostion();
  ASSERT_TRUE(star);
  auto firstBar = view->expTween();
  int counted = 0;
  while (clipsNamed("label") == 0 && counted < 60) {
    const std::string text = counter();
    const double shown = std::stod(text.substr(text.find("：") + 3));
    EXPECT_LE(shown, 100) << text;
    frame();
    ++counted;
  }
  EXPECT_EQ(counted, 30) << "a second of frames";
  // Level reached: the full counter, the bar emptied, the label, a star at the grey star + (8, 7), the
  // next face, the level sound; the next bar waits for the label.
  EXPECT_EQ(counter(), "经验值：100 / 100");
  EXPECT_DOUBLE_EQ(view->expBar()->width(), 0);
  EXPECT_EQ(view->cardView()->fightValueTF()->text(), "4") << "the face of 9002";
  ASSERT_TRUE(librarySound("upgrade_2"));
  EXPECT_EQ(CSoundManager::getInstance()->curSound().sound, librarySound("upgrade_2"));
  std::shared_ptr<SwfMovieClip> starClip;
  for (int i = 0; i < view->numChildren(); ++i)
    if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(view->getChildAt(i)))
      if (clip->classLink.find("star") != std::string::npos) starClip = clip;
  ASSERT_TRUE(starClip);
  EXPECT_DOUBLE_EQ(starClip->x(), star->x + 8);
  EXPECT_DOUBLE_EQ(starClip->y(), star->y + 7);
  EXPECT_TRUE(view->expFullMC()->visible());
  int gated = 0;
  while (clipsNamed("label") > 0 && gated < 60) {
    EXPECT_FALSE(starling->juggler().contains(view->expTween().get()) && view->expTween() != firstBar)
        << "a bar ran during the label";
    frame();
    ++gated;
  }
  EXPECT_GT(gated, 5);
  // The second whole bar, then the last one to 20 / 200 (0.45 s).
  ASSERT_NE(view->expTween(), firstBar);
  EXPECT_EQ(view->tempCardId(), 9003u);
  EXPECT_DOUBLE_EQ(view->expTween()->totalTime(), 1);
  until([&] { return view->tempCardId() == 0; });
  EXPECT_EQ(view->cardView()->fightValueTF()->text(), "6") << "the face of 9003";
  EXPECT_DOUBLE_EQ(view->expTween()->totalTime(), 0.45);
  until([&] { return ended(); });
  EXPECT_EQ(view->finalMsg()->text(), CToolLanguage::o()->getLanguageString(
                                          "CARD_UPGRADE_MSG_SUCCESS_ALT", rt::Value::object({{"value1", 240}})));
}

TEST_F(UpgradeAnimationTest, TheLastBarsLengthAndEnd) {
  struct Case {
    const char* what;
    double expNew, expMax, newCardExp;
    double seconds;       // the last bar's time
    double fraction;      // of the bar at the end
    uint32_t reported;    // in the closing message
    bool levelEffects;    // the label once more at the end
  } cases[] = {
      {"a fifth: at least 0.45 s", 20, 100, 20, 0.45, 0.2, 25, false},
      {"four fifths: 0.8 s", 80, 100, 80, 0.8, 0.8, 25, false},
      {"exactly full: the effects once more, the experience taken", 100, 100, 100, 1, 1, 100, true},
      {"the top level: full at the new card's experience", 0, -1, 150, 1, 1, 150, true},
      {"the top level without experience: 0 / 0 counts as full", 0, -1, 0, 1, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    play(cardAt(9001, 0), cardAt(9004, c.newCardExp), 0, c.expNew, c.expMax, 9004, {}, 25);
    until([&] { return view->animationSpriteP2() != nullptr; });
    ASSERT_TRUE(view->expTween());
    EXPECT_DOUBLE_EQ(view->expTween()->totalTime(), c.seconds);
    until([&] { return ended(); });
    EXPECT_DOUBLE_EQ(view->expBar()->width(), c.fraction * view->expBar()->texture()->width());
    EXPECT_EQ(clipsNamed("label"), c.levelEffects ? 1 : 0);
    EXPECT_EQ(view->finalMsg()->text(),
              CToolLanguage::o()->getLanguageString("CARD_UPGRADE_MSG_SUCCESS_ALT",
                                                    rt::Value::object({{"value1", c.reported}})));
    if (c.levelEffects) {
      EXPECT_EQ(view->cardView()->fightValueTF()->text(), "8") << "the face of 9004";
    }
    tapToClose();
    view.reset();
  }
  EXPECT_EQ(calls, 5);
}

TEST_F(UpgradeAnimationTest, TheCardFlashesBrightTwiceAndEndsPlain) {
  play(cardAt(9001, 30), cardAt(9002, 0), 30, 0, 150, 9002, {level(100, 9002)}, 70);
  until([&] { return view->animationSpriteP2() != nullptr; });
  // One point of the face's panel as drawn before any flash: below the card's picture, which the level
  // reached changes, and read at that same point of the stage while the face flashes (the panel's art
  // is shaded, so a point measured again from the flashing face's bounds would be another colour).
  const auto bounds = view->cardView()->getBounds(starling->stage().get());
  const int px = int(bounds.x + bounds.width / 2), py = int(bounds.y + bounds.height * 0.7);
  auto centreColour = [&] { return CToolStarlingImage::takeScreenshot(1)->getPixel(px, py); };
  const uint32_t plain = centreColour();
  until([&] { return view->cardviewBrightness() > 0; });
  std::vector<double> seen;
  bool brighter = false;
  for (int i = 0; i < 30; ++i) {
    seen.push_back(view->cardviewBrightness());
    if (view->cardviewBrightness() == 0.8) {
      const uint32_t bright = centreColour();
      for (int shift : {0, 8, 16}) {
        const int before = (plain >> shift) & 0xFF, after = (bright >> shift) & 0xFF;
        EXPECT_EQ(after, std::min(255, before + 204)) << shift;
      }
      brighter = true;
    }
    frame();
  }
  EXPECT_TRUE(brighter) << "the jump to 0.8 was drawn";
  EXPECT_DOUBLE_EQ(*std::max_element(seen.begin(), seen.end()), 0.8);
  EXPECT_NE(std::find(seen.begin(), seen.end(), 0.2), seen.end()) << "the first flash reaches 0.2";
  EXPECT_EQ(view->cardviewBrightness(), 0);
  EXPECT_FALSE(view->cardView()->filter()) << "no filter left on the face";
}

TEST_F(UpgradeAnimationTest, AViewDisposedHalfWayTouchesNothingAfterwards) {
  play(cardAt(9001, 30), cardAt(9003, 20), 30, 20, 200, 9003, {level(100, 9002), level(150, 9003)}, 240);
  until([&] { return view->animationSpriteP2() != nullptr; });
  for (int i = 0; i < 10; ++i) frame();
  const size_t running = starling->juggler().numObjects();
  view->removeFromParent(true);
  EXPECT_LT(starling->juggler().numObjects(), running) << "its tweens left the juggler";
  view.reset();
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(calls, 0);
}

TEST_F(UpgradeAnimationTest, TheScreensReplyPlaysItOverTheSceneAndFinishesAfterTheTouch) {
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
  // 9001 with 30 of 100 consumes a level-3 card (320): levels 1 and 2 pass, 100 of 200 at level 3.
  auto screen = std::make_shared<CardUpgradeViewAlt>(
      rt::Value::array({owned(1, 9001, 1, 30), rt::Value::array({owned(2, 9003, 3, 40)})}));
  rt::Value entry = screen->_makeEntry(owned(2, 9003, 3, 40));
  screen->dataProvider(rt::Value::array({entry}));
  entry.as<Card>()->set("isSelected", true);
  entry.as<Card>()->get("onSelect").call({true, entry});
  ASSERT_EQ(screen->overUpgrade().size(), 2u);
  RewardBox::SetDoNotDisturbMode(true);
  screen->_onUpgradeReply(rt::Value::object({{"cardIdNew", 9003}, {"expNew", 100}, {"cardLevelNew", 3}}));
  auto layer = scene->starlingScene->aboveLayer();
  ASSERT_EQ(layer->numChildren(), 1);
  view = std::dynamic_pointer_cast<CardUpgradeAnimationView>(layer->getChildAt(0));
  ASSERT_TRUE(view);
  EXPECT_FALSE(scene->flashScene->visible());
  EXPECT_EQ(counter(), "经验值：30 / 100") << "from the old card";
  EXPECT_EQ(view->expMaxAdd(), 70u + 150 + 100) << "the levels' experience and the new level's";
  EXPECT_EQ(view->expAdd(), 320u);
  until([&] { return ended(); }, 600);
  EXPECT_EQ(screen->orginCardInfo()->get("cardid").toNumber(), 9001) << "the target moves only after the touch";
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
  tapToClose();
  EXPECT_TRUE(scene->flashScene->visible());
  EXPECT_EQ(screen->orginCardInfo()->get("cardid").toNumber(), 9003);
  EXPECT_EQ(screen->expAdd(), 0u);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_EQ(layer->numChildren(), 0);
  view.reset();
  // The level message, closed.
  auto boxes = VFlashRootNode::o()->aboveLayer();
  bool told = false;
  for (int i = boxes->numChildren(); i-- > 0;)
    if (auto m = std::dynamic_pointer_cast<MessageBox>(boxes->getChildAt(i)); m && !m->closed()) {
      told = true;
      m->close();
    }
  EXPECT_TRUE(told);
}
