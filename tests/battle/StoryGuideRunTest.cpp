// The guided story stages in process against the lockstep test server: the battle's own modules pick
// the stage's table and controller, and the player follows the frames (a hand on a card taps it, a hand
// on the slider chooses all soldiers, a hand on the start-fight button presses it, a click guide is
// tapped away); the round playback waits for its explanations; the battle reaches the result module.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FlowRun.h"
#include "artlib/Button.h"
#include "ctl/Button.h"
#include "data/Card.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "model/Player.h"
#include "model/Round.h"
#include "guide/GuideManager.h"
#include "tutorial/StoryGuideBaseView.h"
#include "ui/VFlashRootNode.h"
#include "views/BattleCardView.h"
#include "views/SBattleCardView.h"

namespace {

class StoryGuideRunTest : public FlowRun {};

TEST_F(StoryGuideRunTest, StagesPlayByTheirFramesToTheResult) {
  struct Case {
    const char* level;
    const char* log;
    std::map<int, int> clicks;  // click guide frame -> times
    std::vector<std::string> soldiers;  // soldierNum of each choice sent
  } cases[] = {
      // A strength explanation each round, the start-fight explanation once; all soldiers each time
      // (the server leaves 6 after round 1).
      {"1-1-1", "story-two-rounds", {{3, 1}, {4, 2}}, {"10", "6"}},
      // Each choice starts with its click guide; the first "Attack" of each round is explained.
      {"1-2-1", "story-attacks", {{11, 2}, {13, 2}}, {"10", "6"}},
      // Card 2 with no soldiers, after the round-1 life change the explanation; then card 1 with all.
      {"1-3-1", "story-two-rounds", {{23, 1}}, {"0", "6"}},
      // The round-1 click guide, the first round-1 "SubLifeContLimit" explained; round 2 with none.
      {"1-4-1", "story-two-rounds", {{34, 1}, {36, 1}}, {"10", "0"}},
      // Three soldiers, then the two that are left (three can no longer be chosen).
      {"1-5-1", "story-few-soldiers", {{33, 1}}, {"3", "2"}},
  };
  bool loaded = false;
  CClass::loadSwf({"guidepig.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
  ASSERT_TRUE(until([&] { return loaded; }));
  auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideManager::inst()->getGuideAsset("battleGuideNew"));
  ASSERT_TRUE(clip);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    std::string log = readFile(scenarioPath(c.log));
    ASSERT_FALSE(log.empty());
    server.sessionControl("script", rt::JSON::parse(log));
    account->hold = true;
    account->entries = 0;
    size_t before = trace->texts("request").size();
    play(rt::Value::object({{"battleType", 1}, {"level", c.level}, {"bgid", 2}}), false);
    ASSERT_TRUE(until([&] { return ready()->currentView() != nullptr; }));
    auto table = std::dynamic_pointer_cast<newLevelGuide::BattleGuideBaseView>(ready()->currentView());
    ASSERT_TRUE(table) << "the stage's own table";
    auto above = VFlashRootNode::o()->aboveLayer().get();
    std::map<int, int> clicks;
    std::string seen;
    auto tap = [&](int index) {
      auto me = CDataModuleDuel::current()->myself();
      auto card = me ? me->cardAt(index) : nullptr;
      if (!card || card->used()) return;
      table->myCardViewList()[size_t(index)]->sBattleCardView()->touchButton()->dispatchEventWith(gpu::Event::TRIGGERED, true);
    };
    ASSERT_TRUE(until([&] {
      if (account->entries > 0) return true;
      if (!clip->parent()) return false;
      int frame = clip->currentFrame();
      bool click = clip->parent() == above;
      std::string step = (click ? "c" : "p") + std::to_string(frame);
      if (seen.empty() || seen.substr(seen.rfind(' ') + 1) != step) seen += " " + step;
      bool choosing = table->panelState() != BattleView::Panel_State_Normal;
      if (click) {
        ++clicks[frame];
        fl::MouseEvent e(fl::MouseEvent::CLICK);
        clip->dispatchEvent(e);
      } else if (!choosing && (frame == 1 || frame == 14)) {
        for (int i = 0; i < 4; ++i) {
          auto card = CDataModuleDuel::current()->myself()->cardAt(i);
          if (card && !card->used()) {
            tap(i);
            break;
          }
        }
      } else if (!choosing && (frame == 21 || frame == 35 || frame == 31)) {
        tap(0);
      } else if (!choosing && (frame == 22 || frame == 37 || frame == 38)) {
        tap(1);
      } else if (choosing && (frame == 5 || frame == 15)) {
        table->choosedSoliderNum(table->remainSoliderNum());
      } else if (choosing && frame == 6) {
        table->choosedSoliderNum(3);
      } else if (choosing && (frame == 2 || frame == 7)) {
        fl::MouseEvent e(fl::MouseEvent::CLICK);
        table->chooseNumPanel()->getChildByName("startFightButton")->dispatchEvent(e);
      }
      return false;
    })) << seen << "\n" << trace->text();
    EXPECT_EQ(clicks, c.clicks) << seen;
    std::vector<std::string> soldiers;
    auto requests = trace->texts("request");
    for (size_t i = before; i < requests.size(); ++i)
      if (const auto& t = requests[i]; t.rfind("battle.battleHandler.chooseCardFight ", 0) == 0)
        soldiers.push_back(rt::JSON::parse(t.substr(t.find(' ') + 1))["soldierNum"].toString());
    EXPECT_EQ(soldiers, c.soldiers) << seen;
    EXPECT_TRUE(account->params["win"].truthy());
    EXPECT_NE(clip->parent(), above) << "nothing left over everything";
    CEngine::exitModule("CModuleBattleAccount");
    if (entered("CModuleBattle")) CEngine::exitModule("CModuleBattle", rt::Value::object({{"notPop", true}}));
  }
}

}  // namespace
