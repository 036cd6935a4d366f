// The guided first story stage in process against the lockstep test server: the battle's own modules
// pick the stage's table and controller, and the player follows the frames: the hand on the card, the
// soldier slider, the start-fight explanation and button; every strength comparison holds the round
// until its explanation is tapped away; the battle reaches the result module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FlowRun.h"
#include "artlib/Button.h"
#include "ctl/Button.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "model/Player.h"
#include "model/Round.h"
#include "startup/GuideManager.h"
#include "tutorial/StoryLevelViews.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"

namespace {

class StoryGuideRunTest : public FlowRun {
 protected:
  static std::shared_ptr<fl::MovieClip> guide() {
    return std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("battleGuideNew"));
  }
};

TEST_F(StoryGuideRunTest, TheFirstStagePlaysByItsFramesToTheResult) {
  bool loaded = false;
  CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  ASSERT_TRUE(until([&] { return loaded; }));
  std::string log = readFile(scenarioPath("rounds"));
  ASSERT_FALSE(log.empty());
  server.sessionControl("script", rt::JSON::parse(log));
  account->hold = true;
  play(rt::Value::object({{"battleType", 1}, {"level", "1-1-1"}, {"bgid", 2}}), false);
  ASSERT_TRUE(until([&] { return ready()->currentView() != nullptr; }));
  auto table = std::dynamic_pointer_cast<newLevelGuide::level1::BattleGuideView>(ready()->currentView());
  ASSERT_TRUE(table) << "the stage's own table";
  auto clip = guide();
  ASSERT_TRUE(clip);
  auto above = VFlashRootNode::o()->aboveLayer().get();
  int strength = 0, startGuides = 0, fights = 0;
  std::string seen;
  // What the frames ask, until the battle ends.
  ASSERT_TRUE(until([&] {
    if (account->entries > 0) return true;
    if (!clip->parent()) return false;
    int frame = clip->currentFrame();
    bool click = clip->parent() == above;
    std::string step = (click ? "c" : "p") + std::to_string(frame);
    if (seen.empty() || seen.substr(seen.rfind(' ') + 1) != step) seen += " " + step;
    if (click) {
      strength += frame == 4;
      startGuides += frame == 3;
      fl::MouseEvent e(fl::MouseEvent::CLICK);
      clip->dispatchEvent(e);
    } else if (frame == 1 && table->panelState() == BattleView::Panel_State_Normal) {
      auto me = CDataModuleDuel::current()->myself();
      for (size_t i = 0; i < table->myCardViewList().size(); ++i)
        if (auto card = me->cardAt(int(i)); card && !card->used()) {
          table->myCardViewList()[i]->sBattleCardView()->touchButton()->dispatchEventWith(gpu::Event::TRIGGERED, true);
          break;
        }
    } else if (frame == 5 && table->panelState() != BattleView::Panel_State_Normal) {
      table->choosedSoliderNum(table->remainSoliderNum());
    } else if (frame == 7) {
      auto button = table->chooseNumPanel()->getChildByName("startFightButton");
      fl::MouseEvent e(fl::MouseEvent::CLICK);
      button->dispatchEvent(e);
      ++fights;
    }
    return false;
  })) << seen << "\n" << trace->text();
  EXPECT_EQ(fights, 4) << seen;
  EXPECT_EQ(strength, 4) << "one explanation per strength comparison: " << seen;
  EXPECT_EQ(startGuides, 1) << "the start-fight explanation once: " << seen;
  EXPECT_TRUE(account->params["win"].truthy());
  EXPECT_FALSE(clip->parent() == above) << "nothing left over everything";
}

}  // namespace
