// The battle trace's snapshot: both display trees in child order, one line an object (class, name,
// place, scale, rotation, size, alpha, visibility, a text field's text, a clip's frame), and the counts
// of timers, tweens and juggler objects, with nothing that depends on where objects lie in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fl/Display.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "rt/Loop.h"
#include "support/BattleTrace.h"
#include "support/GpuEngine.h"
#include "tw/TweenLite.h"

namespace {

class BattleTraceTest : public GpuEngineTest {};

// The lines of a snapshot from the first one that begins with prefix, count of them.
std::string linesFrom(const std::string& text, const std::string& prefix, int count) {
  size_t at = text.find(prefix);
  if (at == std::string::npos) return "";
  size_t end = at;
  for (int i = 0; i < count && end != std::string::npos; ++i) end = text.find('\n', end + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST_F(BattleTraceTest, ASnapshotDescribesBothTreesInChildOrderAndTheCounts) {
  auto holder = std::make_shared<fl::Sprite>();
  holder->setName("holder");
  holder->setX(10.5);
  auto label = std::make_shared<fl::TextField>();
  label->setName("label");
  label->setText("3 \"x\"");
  holder->addChild(label);
  auto hidden = std::make_shared<fl::Sprite>();
  hidden->setName("gone");
  hidden->setVisible(false);
  hidden->setAlpha(0.5);
  holder->addChild(hidden);
  stage->addChild(holder);

  auto quad = std::make_shared<gpu::Quad>(20, 10);
  quad->setName("quad");
  quad->setRotation(-0.25);
  root->addChild(quad);
  auto text = std::make_shared<gpu::TextField>(50, 20, "中文");
  text->setName("tip");
  root->addChild(text);

  rt::Loop::main().setTimeout([] {}, 1000);
  auto target = std::make_shared<fl::Sprite>();
  auto tween = tw::TweenLite::to(target, 1.0, {{"x", 100}});
  starling->juggler().delayCall([] {}, 1.0);

  std::string snap = BattleTrace::snapshot(*starling);
  EXPECT_EQ(snap.rfind("counts timers=1 tweens=1 juggler=1\ndisplay list\n  flash.display.Stage \"\"", 0), 0u)
      << snap;
  EXPECT_EQ(linesFrom(snap, "    flash.display.Sprite \"holder\"", 3),
            "    flash.display.Sprite \"holder\" 10.50 0.00 1.00 1.00 0.00 100.00 100.00 1.00\n"
            "      flash.text.TextField \"label\" 0.00 0.00 1.00 1.00 0.00 100.00 100.00 1.00 text=\"3 \\\"x\\\"\"\n"
            "      flash.display.Sprite \"gone\" 0.00 0.00 1.00 1.00 0.00 0.00 0.00 0.50 hidden")
      << snap;
  // The GPU root under the GPU stage; the turned quad's size is its bounds' (20 cos + 10 sin by
  // 20 sin + 10 cos of 0.25 rad).
  EXPECT_EQ(linesFrom(snap, "      starling.display.Quad \"quad\"", 2),
            "      starling.display.Quad \"quad\" 0.00 0.00 1.00 1.00 -0.25 21.85 14.64 1.00\n"
            "      starling.text.TextField \"tip\" 0.00 0.00 1.00 1.00 0.00 50.00 20.00 1.00 text=\"中文\"")
      << snap;
  EXPECT_EQ(snap.find("0x"), std::string::npos) << "no addresses";
  EXPECT_EQ(BattleTrace::snapshot(*starling), snap) << "looking changes nothing";
  tween->kill();
}

}  // namespace
