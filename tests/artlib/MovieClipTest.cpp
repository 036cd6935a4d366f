/*
 * Exercises the art library's movie clip: playing, jumping, labels, events, and how a frame's
 * records are applied to prebuilt instances. Most tests call update() by hand for exact control,
 * while those about the stage or the ticker use frame(). Two positions matter throughout: the
 * frame on display, read with shown(), and currentFrame(), which an update has normally already
 * moved on to the frame it will show next. A pass over n frames therefore takes n + 1 updates, the
 * last one reporting completion and either wrapping or stopping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArtFixture.h"
#include "artlib/SwfScale9Image.h"
#include "ctl/FeathersControl.h"
#include "fl/Bitmap.h"
#include "gpu/TextField.h"

namespace {

class MovieClipTest : public ArtTest {
 protected:
  // Drives a clip with update() by hand: the frames shown, "C" for each completion.
  std::vector<std::string> run(SwfMovieClip& clip, int updates) {
    std::vector<std::string> out;
    for (int i = 0; i < updates; ++i) {
      clip.update();
      out.push_back(std::to_string(shown(clip)));
    }
    return out;
  }
};

TEST_F(MovieClipTest, ClipSequencesByLoopAndRange) {
  struct Case {
    bool loop;
    // Looping, the completing update already shows frame 0 and the next update shows it again.
    // Without a loop the last frame stays on display.
    std::vector<std::string> seq;  // after each update; "c" marks a completion in that update
  } cases[] = {
      {true, {"0", "1", "2", "0c", "0", "1", "2", "0c"}},
      {false, {"0", "1", "2", "2c", "2", "2"}},
  };
  for (const auto& c : cases) {
    auto swf = library();
    auto clip = counter(swf, 3, c.loop);
    root->addChild(clip);
    EXPECT_EQ(shown(*clip), 0);  // shown by construction
    int completions = 0;
    clip->setCompleteFunction([&](SwfMovieClip&) { ++completions; });
    std::vector<std::string> got;
    for (size_t i = 0; i < c.seq.size(); ++i) {
      int before = completions;
      clip->update();
      got.push_back(std::to_string(shown(*clip)) + (completions > before ? "c" : ""));
    }
    EXPECT_EQ(got, c.seq) << c.loop;
    // A finished clip leaves the ticker with its position back at 0 while frame 2 is still shown;
    // play() followed by one update brings frame 0 up.
    if (!c.loop) {
      EXPECT_FALSE(clip->isPlay());
      EXPECT_EQ(clip->currentFrame(), 0);
      EXPECT_FALSE(swf->swfUpdateManager()->hasSwfAnimation(clip.get()));
      clip->play();
      clip->update();
      EXPECT_EQ(shown(*clip), 0);
    }
  }
}

TEST_F(MovieClipTest, TheTickerDrivesAClipOnStageAtTheLibraryRate) {
  auto swf = library(25);
  auto clip = counter(swf, 3, true);
  std::vector<int> seen;
  frame();  // not on a stage: no update
  root->addChild(clip);
  // Passes fall on the first, third, fifth and seventh of these frames and give 0, 1, 2 and the
  // wrap to 0.
  for (int i = 0; i < 8; ++i) {
    frame();
    seen.push_back(shown(*clip));
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 0}));  // a pass every second frame
}

TEST_F(MovieClipTest, AOneFrameLabelStopsDespiteLoop) {
  auto swf = library();
  // A label holds its name with its first and last frame, both included.
  auto clip = counter(swf, 4, true, {{"one", 2, 2}, {"tail", 1, 3}});
  int completions = 0;
  clip->setCompleteFunction([&](SwfMovieClip&) { ++completions; });
  clip->gotoAndPlay("one");
  EXPECT_EQ(shown(*clip), 2);
  EXPECT_EQ(*clip->currentLabel(), "one");
  // The jump has already shown frame 2, the first update shows it again, and the second completes.
  // A loop over a single frame would repeat forever, so the clip stops.
  clip->update();
  EXPECT_EQ(shown(*clip), 2);
  clip->update();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(clip->isPlay());
}

TEST_F(MovieClipTest, JumpsByLabelAndIndex) {
  auto swf = library();
  auto clip = counter(swf, 8, true, {{"tail", 1, 3}});
  clip->gotoAndStop("tail");
  EXPECT_EQ(shown(*clip), 1);
  EXPECT_FALSE(clip->isPlay());
  EXPECT_EQ(*clip->currentLabel(), "tail");
  // A jump by index plays from that frame to the end of the clip, here 5 to 7, and leaves the
  // label name as it was.
  clip->gotoAndPlay(5);
  EXPECT_EQ(*clip->currentLabel(), "tail");
  EXPECT_EQ(clip->startFrame(), 5);
  EXPECT_EQ(clip->endFrame(), 7);
  // The wrap goes back to the start of the range, not to frame 0.
  EXPECT_EQ(run(*clip, 4), (std::vector<std::string>{"5", "6", "7", "5"}));
  EXPECT_THROW(clip->goTo("nowhere"), rt::Error);
  // A failed jump leaves the range untouched.
  EXPECT_EQ(clip->startFrame(), 5);
  EXPECT_TRUE(clip->hasLabel("tail"));
  EXPECT_EQ(clip->labels(), (std::vector<std::string>{"tail"}));
  EXPECT_FALSE(clip->getLabelData("x"));
  // Range limits outside the clip are pulled to its first or last frame instead of raising an
  // error.
  clip->setStartFrame(-3);
  EXPECT_EQ(clip->startFrame(), 0);
  clip->setEndFrame(99);
  EXPECT_EQ(clip->endFrame(), 7);
}

TEST_F(MovieClipTest, CallbackRunsBeforeCompleteOnEveryWrapAndCompleteNeedsAListener) {
  auto swf = library();
  auto clip = counter(swf, 2, true);
  std::vector<std::string> order;
  clip->setCompleteFunction([&](SwfMovieClip&) { order.push_back("callback"); });
  gpu::EventListener onComplete = [&](gpu::Event&) { order.push_back("complete"); };
  clip->addEventListener(gpu::Event::COMPLETE, onComplete);
  // Two frames need three updates a pass, so six updates wrap twice.
  run(*clip, 6);
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "complete", "callback", "complete"}));
  clip->removeEventListener(gpu::Event::COMPLETE, onComplete);
  EXPECT_FALSE(clip->hasCompleteListener());
  clip->addEventListener(gpu::Event::COMPLETE, onComplete);
  // Removing all listeners must clear the complete flag too, but the callback is no listener and
  // keeps running.
  clip->removeEventListeners();
  EXPECT_FALSE(clip->hasCompleteListener());
  order.clear();
  run(*clip, 3);
  EXPECT_EQ(order, (std::vector<std::string>{"callback"}));
}

TEST_F(MovieClipTest, FrameEventsOnPlayJumpAndDirectWrite) {
  auto swf = library();
  auto clip = counter(swf, 5, true, {}, {{4, "hit"}});
  int hits = 0;
  clip->addEventListener("hit", [&](gpu::Event&) { ++hits; });
  run(*clip, 5);  // frames 0..4
  EXPECT_EQ(hits, 1);
  // Jumping to a frame fires its event, and so does writing the same frame number again below,
  // although the frame does not change.
  clip->goTo(4);
  EXPECT_EQ(hits, 2);
  clip->setCurrentFrame(4);
  EXPECT_EQ(hits, 3);
}

TEST_F(MovieClipTest, HandlersMayJumpStopOrDisposeTheClip) {
  auto swf = library();
  {
    auto clip = counter(swf, 4, false, {{"end", 3, 3}});
    clip->setCompleteFunction([](SwfMovieClip& c) { c.goTo("end"); });
    run(*clip, 5);  // the jump shows frame 3; the clip does not loop, so it stops
    EXPECT_EQ(shown(*clip), 3);
    EXPECT_FALSE(clip->isPlay());
  }
  {
    auto clip = counter(swf, 3, true, {}, {{1, "stopHere"}});
    clip->addEventListener("stopHere", [&](gpu::Event&) { clip->stop(); });
    // The second update shows frame 1 and the handler stops the clip, but that update still moves
    // the position to 2. The third finds the clip stopped and changes nothing.
    run(*clip, 3);
    EXPECT_FALSE(clip->isPlay());
    EXPECT_EQ(clip->currentFrame(), 2);  // advanced after the handler returned
  }
  {
    auto clip = counter(swf, 2, true);
    root->addChild(clip);
    std::weak_ptr<SwfMovieClip> weak = clip;
    // The callback drops the test's own reference in the middle of the clip's update, so the
    // running update must keep the object alive until it returns. Capturing by reference matters:
    // a copy of the pointer stored in the clip would keep it alive for good.
    clip->setCompleteFunction([&](SwfMovieClip& c) {
      c.dispose();
      c.removeFromParent();
      clip.reset();
    });
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(uncaught.empty());
  }
}

TEST_F(MovieClipTest, TheFrameStepNullsEntriesAndSetsThoseShown) {
  auto swf = library();
  auto clip = counter(swf, 2, true);
  auto mine = std::make_shared<gpu::Sprite>();
  clip->setEntry("stored", mine);
  // The frame step sets known names to null before filling in those on the new frame. The key
  // "stored" therefore remains with no object, while "f" refers to the instance used on frame 1.
  clip->setCurrentFrame(1);
  EXPECT_TRUE(clip->hasEntry("stored"));
  EXPECT_FALSE(clip->entry("stored"));
  EXPECT_EQ(clip->entry("f"), clip->displayObjects().at("spr_f")[1]);
}

TEST_F(MovieClipTest, FrameStepWritesKindsThroughTheirSetters) {
  auto swf = library();
  auto text = std::make_shared<gpu::TextField>(2, 2, "");
  auto panel = std::make_shared<gpu::Sprite>();
  struct Control : ctl::FeathersControl {
    int inits = 0;
    void initialize() override { ++inits; }
  };
  auto control = std::make_shared<Control>();
  auto r = rec("t", 0, "text", "label");
  r.text = {120, 30, "Arial", 0xFF0000, 18, "left", true, false, "Hello"};
  auto keep = rec("t", 0, "text");
  // A text of just "\r" tells the frame step to leave the current text alone, so what the game
  // wrote survives on frame 1.
  keep.text = {120, 30, "Arial", 0xFF0000, 18, "left", true, false, "\r"};
  auto s = rec("spr_p", 0, "spr");
  s.x = 5, s.y = 6, s.scaleX = 2, s.scaleY = 3, s.skewX = 90, s.alpha = 0.5, s.blend = "add";
  auto c = rec("comp_c", 0, "comp");
  auto nine = std::make_shared<SwfScale9Image>(
      gpu::Texture::fromBitmapData(std::make_shared<fl::BitmapData>(30, 30, true, 0xFFFFFFFF)),
      fl::Rectangle{10, 10, 10, 10});
  auto n = rec("s9_n", 0, "s9");
  n.width = 100, n.height = 40, n.scaleX = 3;
  SwfMovieClip::Instances objs{{"t", {text}}, {"spr_p", {panel}}, {"comp_c", {control}}, {"s9_n", {nine}}};
  // Frame 0 holds all four objects, frame 1 the text and the control, and frame 2 nothing.
  auto clip = SwfMovieClip::create({{r, s, c, n}, {keep, c}, {}}, {}, objs, swf);
  EXPECT_EQ(nine->width(), 100);
  EXPECT_EQ(nine->scaleX(), 1);  // the nine-slice setters, not the scale
  // The texture is 30 wide with 10 on either side, so at a width of 100 the middle cell gets 100 -
  // 10 - 10 = 80. Applying the record's scale of 3 would stretch the borders.
  EXPECT_DOUBLE_EQ(nine->cell(4)->width(), 80);
  root->addChild(clip);
  EXPECT_EQ(text->text(), "Hello");
  EXPECT_EQ(text->width(), 120);
  EXPECT_TRUE(text->italic());
  EXPECT_EQ(text->fontName(), "Arial");
  EXPECT_EQ(panel->x(), 5);
  EXPECT_EQ(panel->scaleY(), 3);
  // Records give skew in degrees, while display objects take radians.
  EXPECT_DOUBLE_EQ(panel->skewX(), 90 * Swf::ANGLE_TO_RADIAN);
  EXPECT_EQ(panel->alpha(), 0.5);
  EXPECT_EQ(panel->blendMode(), "add");
  text->setText("set by the game");
  clip->setCurrentFrame(1);
  EXPECT_EQ(text->text(), "set by the game");
  clip->setCurrentFrame(0);
  clip->setCurrentFrame(1);
  // The control is on both frames, and going back and forth must not initialize it again.
  EXPECT_EQ(control->inits, 1);
  EXPECT_EQ(control->stage(), stage.get());
  EXPECT_THROW(clip->setCurrentFrame(3), rt::Error);
  // The old children are taken off before the missing frame raises, so the clip is left empty.
  EXPECT_EQ(clip->numChildren(), 0);
}

TEST_F(MovieClipTest, StopAndPlayReachTheNestedClips) {
  auto swf = library();
  auto inner = counter(swf, 3, true);
  SwfMovieClip::Instances objs{{"mc_inner", {inner}}};
  auto outer = SwfMovieClip::create({{rec("mc_inner", 0, "mc")}}, {}, objs, swf);
  // Two updates put the inner clip at position 2, so the 0 expected after play() shows that it
  // restarts.
  inner->update(), inner->update();
  outer->stop(false);
  EXPECT_TRUE(inner->isPlay());
  outer->stop();
  EXPECT_FALSE(inner->isPlay());
  outer->play();
  EXPECT_TRUE(inner->isPlay());
  EXPECT_EQ(inner->currentFrame(), 0);
  EXPECT_EQ(shown(*inner), 0);
}

TEST_F(MovieClipTest, AMissingInstanceRaisesAndTheTickerKeepsTheOthersGoing) {
  auto swf = library(50, "{}", "fx");
  auto good = counter(swf, 2, true);
  // The first frame is empty, so creation succeeds; the error comes when the ticker reaches the
  // second, whose record has no instance.
  auto bad = SwfMovieClip::create({{}, {rec("spr_none", 3)}}, {}, {}, swf);
  bad->classLink = "mc_bad";
  root->addChild(bad);
  root->addChild(good);
  for (int i = 0; i < 6; ++i) frame();
  // One error over six frames means the failing clip was taken off the ticker instead of raising
  // on each pass. It was added before the good clip, which must still get its turn.
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_NE(uncaught[0].find("mc_bad"), std::string::npos);
  EXPECT_TRUE(swf->swfUpdateManager()->hasSwfAnimation(good.get()));
  EXPECT_FALSE(swf->swfUpdateManager()->hasSwfAnimation(bad.get()));
}

TEST_F(MovieClipTest, AClipOutlivingItsLibraryStopsQuietly) {
  auto swf = library();
  auto clip = counter(swf, 2, false);
  swf->dispose(false);
  libs.clear();
  swf.reset();
  EXPECT_NO_THROW(clip->stop());
  EXPECT_NO_THROW(run(*clip, 3));
  // Stopping and updating work without the library, but playing needs its ticker and so raises.
  EXPECT_THROW(clip->play(), rt::Error);
}

TEST_F(MovieClipTest, ColorTintsEveryPrebuiltInstance) {
  auto swf = library();
  // Only the first image is on the frame; the second must be tinted too, or it would appear
  // untinted on a later frame.
  auto a = std::make_shared<gpu::Image>(), b = std::make_shared<gpu::Image>();
  SwfMovieClip::Instances objs{{"img_a", {a, b}}};
  auto clip = SwfMovieClip::create({{rec("img_a", 0, "img")}}, {}, objs, swf);
  clip->setColor(0xFF0000);
  EXPECT_EQ(a->color(), 0xFF0000u);
  EXPECT_EQ(b->color(), 0xFF0000u);
}

}  // namespace
