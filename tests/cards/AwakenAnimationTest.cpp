// The awakening result over a combined scene, stepped frame by frame on the sample art: the snapshot
// under the veil, the cards' entry and growth, the reveal window of the awakened face, the ray and the
// label, the closing touch, a card without an awakened form, a view disposed half-way or let go
// undisposed, and the awakening screen's reply playing it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FaceFixture.h"
#include "UpgradeFixture.h"
#include "artlib/Button.h"
#include "artlib/StarlingSwfManager.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "cards/CardViewStarling.h"
#include "common/MessageBox.h"
#include "fl/Bitmap.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "gpu/Tween.h"
#include "kernel/CSoundManager.h"
#include "rewards/RewardBox.h"
#include "support/Pointer.h"
#include "ui/VFlashRootNode.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDialogQueue.h"
#include "ui/VUXDirector.h"
#include "ui/VUXScene.h"
#include "upgrade/CardAwakenAnimationView.h"
#include "upgrade/CardUpgradeViewStarling.h"

// Plays the awakening animation on a scene with a display-list half and a GPU half and checks it
// at chosen frames. SetUp puts the card rows, names and libraries in place and pushes the scene; a
// test then starts a view through play() or the screen's reply, steps it with until() and frame(),
// and reads its clips, tweens and faces. The closing callback reports back through calls and
// flashShownAtCall. The fixture's view pointer is a strong reference, so a test about the view
// being freed has to reset it before looking at a weak pointer.
class AwakenAnimationTest : public GpuFaceTest {
 protected:
  void SetUp() override {
    GpuFaceTest::SetUp();
    loadUpgradeTables();
    // Type 940 (rarity 4) awakens from 9401 into 9403.
    auto* assets = CEngine::assetManager();
    // The new rows are appended to the loaded table and the result is registered again under the
    // same name, so the fixture's own cards such as 9001 and 9002 stay usable beside type 940.
    rt::Value base = JsonManager::o()->getJson("cardbase", false);
    rt::Value awakened = upgradeRow(9403, 940, 3, 4, 1);
    awakened.set("awaken", 1);
    for (const auto& row : {upgradeRow(9401, 940, 1, 4, 1), upgradeRow(9402, 940, 2, 4, 1), awakened}) base.push(row);
    assets->addObject("cardbase", base);
    rt::Value lang = JsonManager::o()->getJson("lang_cn", false);
    lang.push(rt::Value::object({{"langid", "CARD_NAME_940"}, {"lang_cn", "CARD_NAME_940"}}));
    assets->addObject("lang_cn", lang);
    // The resets come after the tables are registered, so that cards and texts are looked up with
    // the new rows in place.
    CardDataManager::_reset();
    CToolLanguage::resetInstance();
    CToolLanguage::o()->init();
    for (const char* lib : {CardUpgradeViewStarling::LIBRARY, CardViewStarling::LIBRARY}) {
      bool done = false;
      StarlingSwfManager::o()->loadStarlingSwf(lib, [&] { done = true; });
      // Loading reports through a callback while frames run, so frames are stepped until it fires,
      // 200 at the most.
      for (int i = 0; i < 200 && !done; ++i) frame();
      ASSERT_TRUE(done) << lib;
    }
    scene = std::make_shared<VFlashStarlingScene>();
    auto panel = std::make_shared<fl::Sprite>();
    // An opaque red block gives the display-list half something to draw when the view takes its
    // snapshot.
    panel->addChild(std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(200, 100, false, 0xFFD02020)));
    scene->flashScene->normalLayer()->addChild(panel);
    VUXDirector::o()->pushScene(scene, nullptr, false);
    for (int i = 0; i < 3; ++i) frame();
  }
  void TearDown() override {
    // The view goes before the scene and the scene before the libraries, because the view's clips
    // come from those libraries. A test that has reset the pointer itself skips this step.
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
  // The callback notes the visibility of the display-list half at the moment it runs; a look after
  // the tap could not tell whether that half came back before or after the call.
  void play(uint32_t origin, uint32_t consumed) {
    view = std::make_shared<CardAwakenAnimationView>();
    scene->starlingScene->aboveLayer()->addChild(view);
    view->PlayAnimation(origin, consumed, [this] {
      ++calls;
      flashShownAtCall = scene->flashScene->visible();
    });
  }
  // Tests the predicate before each frame, so it returns 0 when the state is already reached and
  // otherwise stops on the first frame where it holds. Callers rely on that to check exactly that
  // frame. Reaching the limit fails the expectation but does not end the test.
  int until(const std::function<bool()>& pred, int limit = 400) {
    int n = 0;
    while (!pred() && n < limit) {
      frame();
      ++n;
    }
    EXPECT_TRUE(pred()) << "not reached in " << limit << " frames";
    return n;
  }
  std::shared_ptr<rt::Sound> librarySound(const char* name) const {
    return StarlingSwfManager::o()->getSwf(CardUpgradeViewStarling::LIBRARY)->assets()->getSound(name);
  }
  // The address serves for an identity check against librarySound(), which tells which of the
  // library's sounds was started last.
  const void* lastSound() const { return CSoundManager::getInstance()->curSound().sound.get(); }
  bool onJuggler(const std::shared_ptr<gpu::Tween>& t) const { return t && starling->juggler().contains(t.get()); }
  // Sends the event straight to the click layer instead of touching the stage, so the layer must
  // exist: wait for it with until() first.
  void tapToClose() {
    gpu::Event triggered(gpu::Event::TRIGGERED);
    view->clickLayer()->dispatchEvent(triggered);
  }
  // A face's leadership text: the fixture's card ids differ in it (twice the level).
  static std::string face(const std::shared_ptr<CardViewStarling>& v) { return v->fightValueTF()->text(); }
  // The last digit stands for the level: 9401 gives "2", 9403 gives "6", and 9002 and 9402 both
  // give "4". The text tells levels apart, not types.
  static std::string face(int cardId) { return std::to_string(cardId % 10 * 2); }
  // The awakened face's drawn height on the stage.
  double shownHeight() const { return view->cardViewAwaken()->getBounds(starling->stage().get()).height; }

  std::shared_ptr<VFlashStarlingScene> scene;
  std::shared_ptr<CardAwakenAnimationView> view;
  int calls = 0;
  bool flashShownAtCall = false;
};

// One run is followed from the start to the closing tap, and the order of the blocks matters: each
// until() leaves the view on the frame that the next checks are about. The consumed card is of
// another type, yet the awakened face follows the first card, 9401 to 9403.
TEST_F(AwakenAnimationTest, TheAwakenedFaceIsRevealedAfterTheEntryAndTheTouchComesAfterTheLabel) {
  play(9401, 9002);
  // The display-list half as a picture under the veil; the faces in their holders, all clips stopped.
  EXPECT_FALSE(scene->flashScene->visible());
  ASSERT_TRUE(view->snapshot());
  EXPECT_EQ(view->getChildIndex(view->snapshot().get()), 0);
  EXPECT_EQ(view->getChildIndex(view->veil().get()), 1);
  EXPECT_DOUBLE_EQ(view->veil()->alpha(), 0.7);
  EXPECT_EQ(view->getChildIndex(view->animationSprite().get()), 2);
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.62);
  EXPECT_DOUBLE_EQ(view->cardViewVictim()->scaleX(), 0.62);
  EXPECT_DOUBLE_EQ(view->cardViewAwaken()->scaleX(), 0.82);
  EXPECT_FALSE(view->cardViewAwaken()->visible());
  auto holder = view->cardView()->parent();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->name(), "cardViewPos");
  EXPECT_EQ(view->cardViewAwaken()->parent(), holder);
  EXPECT_GT(holder->getChildIndex(view->cardViewAwaken().get()), holder->getChildIndex(view->cardView().get()))
      << "the awakened face lies on top";
  ASSERT_TRUE(view->cardViewVictim()->parent());
  EXPECT_EQ(view->cardViewVictim()->parent()->name(), "cardviewPos");
  EXPECT_EQ(face(view->cardView()), face(9401));
  EXPECT_EQ(face(view->cardViewAwaken()), face(9403));
  EXPECT_EQ(face(view->cardViewVictim()), face(9002));
  ASSERT_TRUE(view->cardViewAwaken()->clipRect());
  // The window has its full width but no height, so making the face visible shows nothing of it
  // until the reveal opens the window.
  EXPECT_EQ(*view->cardViewAwaken()->clipRect(), (fl::Rectangle{0, 0, 388, 0}));
  // None of the three loops, so each comes to an end once started; the later stages wait for such
  // ends.
  for (const auto& clip : {view->laserMC(), view->laserFrame(), view->rayMC()}) {
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->visible());
    EXPECT_FALSE(clip->isPlay());
    EXPECT_FALSE(clip->loop());
  }
  EXPECT_TRUE(view->cardLeftMC()->isPlay());
  EXPECT_TRUE(view->cardRightMC()->isPlay());
  ASSERT_TRUE(view->scaleTween());
  // 16 / 30 is about 0.533 in the tween's time.
  EXPECT_DOUBLE_EQ(view->scaleTween()->totalTime(), 16.0 / 30);

  // The growth ends with its sound and leaves the juggler.
  auto grow = view->scaleTween();
  // The copy in grow keeps this tween under watch even if the view drops its own pointer to it.
  until([&] { return !onJuggler(grow); });
  EXPECT_DOUBLE_EQ(view->cardView()->scaleX(), 0.82);
  ASSERT_TRUE(librarySound("awaken_3")) << "the library's folder carries its sounds";
  EXPECT_EQ(lastSound(), librarySound("awaken_3").get());

  // The awakened face stays hidden until the left card's clip ends; then the window grows from 0.
  until([&] { return view->cardViewAwaken()->visible(); });
  EXPECT_FALSE(view->cardLeftMC()->isPlay()) << "played to its end";
  ASSERT_TRUE(view->clipTween());
  // The same 35 is stepped below as 17 + 18 frames, which must bring the window to its full
  // height.
  EXPECT_DOUBLE_EQ(view->clipTween()->totalTime(), 35.0 / 30);
  EXPECT_DOUBLE_EQ(view->cardviewClipRectHeight(), 0);
  EXPECT_DOUBLE_EQ(shownHeight(), 0) << "nothing of the new face at the start of the reveal";
  EXPECT_TRUE(view->laserMC()->visible());
  EXPECT_TRUE(view->laserFrame()->visible());
  EXPECT_EQ(lastSound(), librarySound("awaken_2").get());
  for (int i = 0; i < 17; ++i) frame();
  // Mid-reveal: only the top part of the new face shows, in the face's own coordinates.
  const double mid = view->cardviewClipRectHeight();
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 583);
  // The window is measured in the face's own units and the face is scaled by 0.82, so a window of
  // 200 shows 164 on the stage. The minimum covers a face that is shorter than the window.
  EXPECT_NEAR(shownHeight(), std::min(mid, view->cardViewAwaken()->getBounds(view->cardViewAwaken().get()).height) * 0.82,
              1e-6);
  for (int i = 0; i < 18; ++i) frame();
  EXPECT_DOUBLE_EQ(view->cardviewClipRectHeight(), 583);
  EXPECT_EQ(*view->cardViewAwaken()->clipRect(), (fl::Rectangle{0, 0, 388, 583}));
  EXPECT_FALSE(onJuggler(view->clipTween())) << "taken off at its end";

  // The laser's end: the ray and the label; no closing button until the label has played.
  until([&] { return view->labelMC() != nullptr; });
  EXPECT_FALSE(view->laserMC()->visible());
  EXPECT_TRUE(view->rayMC()->visible());
  EXPECT_EQ(view->getChildIndex(view->labelMC().get()), view->numChildren() - 1);
  EXPECT_EQ(lastSound(), librarySound("awaken_4").get());
  EXPECT_FALSE(view->clickLayer());
  // This tap lands on the same point as the closing tap further down; what differs is that no
  // click layer exists yet.
  tapAt(480, 320);
  frame();
  EXPECT_EQ(calls, 0) << "a tap before the label's end does nothing";
  until([&] { return view->clickLayer() != nullptr; });
  EXPECT_EQ(view->getChildIndex(view->clickLayer().get()), view->numChildren() - 1);
  EXPECT_GE(view->getChildIndex(view->labelMC().get()), 0) << "the label stays on its last frame";
  EXPECT_FALSE(view->labelMC()->isPlay());
  EXPECT_TRUE(view->labelMC()->visible());
  // Idle frames after the label show that the view waits for the touch and does not close by
  // itself.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(scene->flashScene->visible());

  // The touch: the display-list half first, the callback once, the view gone.
  auto layer = scene->starlingScene->aboveLayer();
  tapAt(480, 320);
  frame();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(flashShownAtCall);
  EXPECT_EQ(layer->getChildIndex(view.get()), -1);
  // A second event on the used click layer must not run the callback again.
  tapToClose();
  EXPECT_EQ(calls, 1);
}

// Card 9001 has no awakened row, so there is no face to reveal. The later stages must still
// follow, or the click layer would never come and the caller would never be called back.
TEST_F(AwakenAnimationTest, ACardWithoutAnAwakenedFormStillEnds) {
  play(9001, 9002);
  EXPECT_FALSE(view->cardViewAwaken());
  EXPECT_TRUE(loggedWith("no awakened form"));
  view->cardviewClipRectHeight(100);  // the window alone, with no face to clip
  until([&] { return view->clickLayer() != nullptr; });
  tapToClose();
  EXPECT_EQ(calls, 1);
}

TEST_F(AwakenAnimationTest, AViewDisposedMidRevealLeavesNothingRunning) {
  play(9401, 9002);
  until([&] { return view->cardViewAwaken()->visible(); });
  for (int i = 0; i < 10; ++i) frame();
  auto reveal = view->clipTween();
  ASSERT_TRUE(onJuggler(reveal));
  const double height = view->cardviewClipRectHeight();
  view->removeFromParent(true);
  EXPECT_FALSE(onJuggler(reveal)) << "the reveal left the juggler";
  std::weak_ptr<CardAwakenAnimationView> gone = view;
  view.reset();
  // The tween refers to the view, so this local pointer has to go as well before the view can
  // expire.
  reveal.reset();
  EXPECT_TRUE(gone.expired()) << "nothing keeps the view";
  // 200 frames reach far past the 35 of the reveal, time enough for a leftover callback to fire.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(calls, 0);
  // A height above 0 proves that the view was disposed with the window already opening.
  EXPECT_GT(height, 0);
}

// The program ending mid-reveal: the stage lets the view go without disposing it and the engine's
// juggler is emptied. The reveal's target is the view itself, so nothing may be left holding the two.
TEST_F(AwakenAnimationTest, AViewLetGoUndisposedMidRevealIsFreedWithTheJuggler) {
  play(9401, 9002);
  until([&] { return view->cardViewAwaken()->visible(); });
  for (int i = 0; i < 10; ++i) frame();
  // Held weakly, so that the test itself is not an owner of the tween or, through it, of the view.
  std::weak_ptr<gpu::Tween> reveal = view->clipTween();
  ASSERT_TRUE(onJuggler(reveal.lock()));
  view->removeFromParent(false);
  std::weak_ptr<CardAwakenAnimationView> gone = view;
  view.reset();
  EXPECT_FALSE(gone.expired()) << "the running reveal keeps it while the juggler runs";
  // Purging drops the juggler's hold on the tween; the tween goes, and its hold on the view goes
  // with it.
  starling->juggler().purge();
  EXPECT_TRUE(gone.expired()) << "nothing else keeps the view";
  EXPECT_TRUE(reveal.expired());
  EXPECT_EQ(calls, 0);
}

// Here the reply handler creates the view, so calls is not involved and the effect of the touch is
// read off the screen itself.
TEST_F(AwakenAnimationTest, TheScreensReplyPlaysItAndTheMessageFollowsTheTouch) {
  CEngine::setData("CDataUserInfo", rt::Value::object({{"coin", 100000}}));
  auto screen = std::make_shared<CardAwakenViewAlt>(
      rt::Value::array({owned(1, 9401, 1), rt::Value::array({owned(2, 9402, 2)})}));
  // The entry is built and kept by the test, which then plays the list's part: first the selected
  // flag, then the handler with the same entry.
  rt::Value entry = screen->_makeEntry(owned(2, 9402, 2));
  screen->dataProvider(rt::Value::array({entry}));
  entry.as<Card>()->set("isSelected", true);
  entry.as<Card>()->get("onSelect").call({true, entry});
  ASSERT_EQ(screen->selectedCardId(), 9402u);
  // Switched on beforehand, so that finding it off after the touch proves that the closing path
  // cleared it.
  RewardBox::SetDoNotDisturbMode(true);
  screen->_onAwakenReply(rt::Value::object());
  auto layer = scene->starlingScene->aboveLayer();
  ASSERT_EQ(layer->numChildren(), 1);
  // Stored in the fixture's member, because tapToClose() and TearDown work on that pointer.
  view = std::dynamic_pointer_cast<CardAwakenAnimationView>(layer->getChildAt(0));
  ASSERT_TRUE(view);
  EXPECT_EQ(face(view->cardView()), face(9401));
  EXPECT_EQ(face(view->cardViewVictim()), face(9402));
  EXPECT_EQ(face(view->cardViewAwaken()), face(9403));
  until([&] { return view->clickLayer() != nullptr; }, 600);
  EXPECT_EQ(screen->selectedCardId(), 9402u) << "the result shows only after the touch";
  EXPECT_TRUE(VUXDialogQueue::doNotDisturb());
  tapToClose();
  EXPECT_TRUE(scene->flashScene->visible());
  EXPECT_EQ(screen->selectedCardId(), 0u);
  EXPECT_FALSE(VUXDialogQueue::doNotDisturb());
  EXPECT_EQ(layer->numChildren(), 0);
  view.reset();
  auto boxes = VFlashRootNode::o()->aboveLayer();
  bool told = false;
  // Runs from the top down, since closing a box may take it out of the layer and shift the indices
  // above it.
  for (int i = boxes->numChildren(); i-- > 0;)
    if (auto m = std::dynamic_pointer_cast<MessageBox>(boxes->getChildAt(i)); m && !m->closed()) {
      told = true;
      m->close();
    }
  EXPECT_TRUE(told);
}
