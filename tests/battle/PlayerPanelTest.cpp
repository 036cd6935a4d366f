// Player panels over the sample art: life and soldier numbers with their bars, number rolls at every
// speed (and a speed change mid-roll), change numbers, skill and continuous-effect clips, the chat
// bubble and its timer, and what outside values and missing art lead to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfMovieClip.h"
#include "artlib/SwfSprite.h"
#include "data/DataManagers.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "gpu/Image.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "model/Player.h"
#include "model/SkillConsts.h"
#include "views/PlayerPanel.h"

namespace {

// The fixture puts real panels on a display table and counts the step ends they report. SetUp
// loads the table art and the skillanim table, then builds two hosts: table for the panels and
// overlay for the view that initStarlingView gives each of them. The tests change a panel through
// its show, add and remove calls, move time on with frame(), frames() or advance(), and read
// labels, bars and clips back. The counter stepEnds is shared by all panels of one test, so a test
// resets it where it needs a fresh count.
class PlayerPanelTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion in a helper only returns from that helper, so SetUp has to check after
    // each loading step before it goes on.
    if (HasFatalFailure()) return;
    loadTableArt();
    if (HasFatalFailure()) return;
    loadContentTable("skillanim");
    CEngine::enterDataModule("CSystemSetting");
    BattleParams::params(rt::Value::object({{"battleType", 2}}));
    overlay = std::make_shared<gpu::Sprite>();
    VUXRootNode::o()->addChild(overlay);
    table = std::make_shared<fl::Sprite>();
    VFlashRootNode::o()->addChild(table);
  }
  void TearDown() override {
    // Panels are disposed while their table and overlay still stand, and only then are the two
    // hosts taken off the roots.
    for (auto& p : panels) p->dispose();
    panels.clear();
    if (table && table->parent()) table->parent()->removeChild(table);
    if (overlay) overlay->removeFromParent(true);
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // Makes a panel ready for use: on the table, its second view in the overlay, and filled from a
  // record parsed from the JSON text. The default record has 20 life and 20 soldiers. A record
  // without lifeStart or soldierStart is allowed.
  std::shared_ptr<PlayerPanel> panel(bool mine = true, const char* player = R"({"life": 20, "remainSoldierNum": 20})") {
    auto p = mine ? std::make_shared<PlayerPanel>("battle.playerpanel.myself", "spr_player_myself")
                  : std::make_shared<PlayerPanel>("battle.playerpanel.oppo", "spr_player_oppo");
    table->addChild(p);
    p->initStarlingView(overlay);
    auto record = std::make_shared<Player>();
    record->initWithData(rt::JSON::parse(player));
    p->refreshWithPlayerData(record);
    // The listener comes after the first refresh, so stepEnds counts only what the test itself
    // sets off. Panels made later in the same test add to the same number.
    p->addEventListener(BattleEvent::One_Anim_End, rt::EventListener([this](rt::Event&) { ++stepEnds; }));
    panels.push_back(p);
    return p;
  }
  static void speed(double s) { CSystemSettingManager::setBattleSpeed(s); }
  static std::string lifeText(const PlayerPanel& p) { return p.sPlayerPanel()->lifeLabel()->text(); }
  // The share is the image's width over the full width of its texture, so 1 is a full bar and 0.5
  // a half one.
  static double barShare(const PlayerPanel& p, const char* bar) {
    auto img = p.sPlayerPanel()->content()->getImage(bar);
    return img->width() / img->texture()->width();
  }
  // Gives null when the panel has no child of that name, which the tests use to tell a missing
  // chat button from a hidden one.
  std::shared_ptr<fl::DisplayObject> chat(const PlayerPanel& p, const char* name) {
    return p.content()->getChildByName(name);
  }

  std::shared_ptr<gpu::Sprite> overlay;
  std::shared_ptr<fl::Sprite> table;
  std::vector<std::shared_ptr<PlayerPanel>> panels;
  int stepEnds = 0;
};

TEST_F(PlayerPanelTest, LifeColoursAndBarRatios) {
  auto p = panel();
  auto twin = p->sPlayerPanel();
  EXPECT_TRUE(twin->isFlattened());
  // The values sit on both sides of each limit: 13 is blue, 12 and 5 are white, 4 and 0 are red.
  struct Colour {
    double life;
    uint32_t colour;
  } colours[] = {{13, 0x00A8FF}, {12, 0xFFFFFF}, {5, 0xFFFFFF}, {4, 0xFF1D1D}, {0, 0xFF1D1D}};
  for (const auto& c : colours) {
    twin->life(c.life);
    EXPECT_EQ(twin->lifeLabel()->color(), c.colour) << c.life;
  }
  // With lifeStart 20 a life of 10 fills half the bar, and with soldierStart 20 five soldiers fill
  // a quarter. A start that is left out, or a life start that is text, gives a full bar. A
  // soldierStart of 0 gives a full bar when lifeStart is 0 too, but an empty one beside a
  // lifeStart of 20.
  struct Bar {
    const char* player;
    double life, lifeShare, soldier, soldierShare;
  } bars[] = {
      {R"({"life": 10})", 10, 1, 5, 1},
      {R"({"life": 10, "lifeStart": 0, "soldierStart": 0})", 10, 1, 5, 1},
      {R"({"life": 10, "lifeStart": 20, "soldierStart": 0})", 10, 0.5, 0, 0},
      {R"({"life": 10, "lifeStart": "x", "soldierStart": 20})", 10, 1, 5, 0.25},
  };
  for (const auto& b : bars) {
    // The start values come with the record, so each row needs a panel of its own.
    auto q = panel(true, b.player);
    q->sPlayerPanel()->life(b.life);
    q->sPlayerPanel()->soldier(b.soldier);
    EXPECT_NEAR(barShare(*q, "lifeBar"), b.lifeShare, 1e-9) << b.player;
    EXPECT_NEAR(barShare(*q, "soldierBar"), b.soldierShare, 1e-9) << b.player;
  }
  twin->soldier(-3);
  EXPECT_EQ(twin->remainSoldierLabel()->text(), "0");
}

TEST_F(PlayerPanelTest, RollsStepByTheSpeedReadEachFrameAndEndOnTheirTarget) {
  // The roll covers the 8 points from 20 to 12 in 12 frames at speed 1, which is 2/3 of a point
  // per frame times the speed, and the label shows the rounded value. At speed 1 that gives 19.33,
  // 18.67 and 18, shown as 19, 19 and 18. In the last row four frames at speed 1 reach 17.33, then
  // 4/3 per frame leads to 16, 14.67, 13.33 and 12.
  struct Case {
    double speed, speedAfter4;
    std::vector<std::string> shown;
  } cases[] = {
      {1.5, 1.5, {"19", "18", "17", "16", "15", "14", "13", "12"}},
      {2, 2, {"19", "17", "16", "15", "13", "12"}},
      {1, 1, {"19", "19", "18", "17", "17", "16", "15", "15", "14", "13", "13", "12"}},
      {1, 2, {"19", "19", "18", "17", "16", "15", "13", "12"}},
  };
  for (const auto& c : cases) {
    speed(c.speed);
    auto p = panel();
    stepEnds = 0;
    // The result is given as text on purpose: a number in a string counts as that number.
    p->showLifeAnimation(rt::Value("12"));
    EXPECT_EQ(p->playerInfo()->life(), 12) << "the record takes the result at once";
    // The view must not be flattened during a roll, since a flattened sprite would go on drawing
    // its old content.
    EXPECT_FALSE(p->sPlayerPanel()->isFlattened());
    std::vector<std::string> shown;
    // The limit of 20 frames keeps a roll that never reports its end from hanging the test.
    for (int i = 0; i < 20 && stepEnds == 0; ++i) {
      // The change comes before the fifth frame, so exactly four frames run at the first speed.
      if (i == 4) speed(c.speedAfter4);
      frame();
      shown.push_back(lifeText(*p));
    }
    EXPECT_EQ(shown, c.shown) << c.speed << " then " << c.speedAfter4;
    EXPECT_EQ(stepEnds, 1);
  }
}

TEST_F(PlayerPanelTest, ChangeNumbersFollowTheDirection) {
  auto p = panel(true, R"({"life": 12, "remainSoldierNum": 5})");
  // The second argument, not the sign of the change, picks the clip and the minus: going from 12
  // to 20 with 0 shows the difference of 8 as "-8".
  p->showLifeAnimation(rt::Value(20), 0);
  std::shared_ptr<SwfMovieClip> clip;
  for (const auto& c : p->sPlayerPanel()->children())
    if (auto mc = std::dynamic_pointer_cast<SwfMovieClip>(c)) clip = mc;
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->classLink, "mc_cardSubLife");
  EXPECT_DOUBLE_EQ(clip->x(), 490.85);
  EXPECT_EQ(clip->getSprite("changeNumMC")->getTextField("changeNumText")->text(), "-8");
  frames(30);
  EXPECT_FALSE(clip->parent()) << "taken off when it completes";
  EXPECT_TRUE(p->sPlayerPanel()->isFlattened());
  // A result that is no integer: the step ends at once, record and label stay.
  stepEnds = 0;
  p->showSoldierAnimation(rt::Value("many"));
  EXPECT_EQ(stepEnds, 1);
  EXPECT_EQ(p->playerInfo()->remainSoldierNum(), 5);
  EXPECT_EQ(p->sPlayerPanel()->remainSoldierLabel()->text(), "5");
  // No roll was started, so nothing is left that could change the label later.
  EXPECT_EQ(p->rollCount(), 0u);
}

TEST_F(PlayerPanelTest, ContinuousEffectsAndSkillClips) {
  speed(2);
  auto p = panel(false);
  // The end is reported inside the call, before any frame has run.
  p->removeContEffect(73);
  EXPECT_EQ(stepEnds, 1) << "nothing matched, the step still ends at once";
  p->addContEffect(73);
  p->addContEffect(73, "soldier");
  ASSERT_EQ(p->contEffectList().size(), 2u);
  // The same effect is placed by its second argument: without one it sits 3 above -82.05, with
  // "soldier" it sits at -79.05.
  EXPECT_DOUBLE_EQ(p->contEffectList()[0].sprite->y(), -82.05 - 3);
  EXPECT_DOUBLE_EQ(p->contEffectList()[1].sprite->y(), -79.05);
  frames(4);
  EXPECT_EQ(stepEnds, 1);
  frames(1);
  // Each of the two adds reports its own end, so the count goes from 1 to 3 in the fifth frame.
  EXPECT_EQ(stepEnds, 3) << "150 ms at speed 2";
  // Both entries have the number 73, so the sprite is kept to show that a removal takes only the
  // first match.
  auto second = p->contEffectList()[1].sprite;
  p->removeContEffect(73);
  ASSERT_EQ(p->contEffectList().size(), 1u);
  EXPECT_EQ(p->contEffectList()[0].sprite, second);
  // A missing symbol adds nothing and still ends.
  p->addContEffect(99);
  EXPECT_EQ(p->contEffectList().size(), 1u);
  frames(5);
  // From 3, the removal added one at once and the missing symbol one after its wait.
  EXPECT_EQ(stepEnds, 5);

  stepEnds = 0;
  p->showSkillEffect(rt::Value::object({{"type", 73}}));
  ASSERT_TRUE(p->skillMC());
  EXPECT_DOUBLE_EQ(p->skillMC()->y(), -82.05 - 3);
  frames(10);
  EXPECT_EQ(stepEnds, 1);
  EXPECT_FALSE(p->skillMC());
  // A type without art and a text that is no number both end the step on the next frame, not
  // inside the call, so the count is still 0 right after it.
  for (rt::Value type : {rt::Value(99), rt::Value("1; rm")}) {
    stepEnds = 0;
    p->showSkillEffect(rt::Value::object({{"type", type}}));
    EXPECT_EQ(stepEnds, 0);
    frame();
    EXPECT_EQ(stepEnds, 1) << type.toString();
  }
}

TEST_F(PlayerPanelTest, OneChatTimerRestartedByABubbleOrASend) {
  auto p = panel();
  ASSERT_TRUE(chat(*p, "chatButton"));
  EXPECT_TRUE(chat(*p, "chatButton")->visible());
  EXPECT_FALSE(chat(*p, "chatBar")->visible());
  // The text is longer than the bubble takes, and it is cut to kMaxChat.
  p->showChatBar(std::string(300, 'a'));
  auto text = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(chat(*p, "chatBar"))->getChild<fl::TextField>("chatText");
  EXPECT_EQ(text->text().size(), PlayerPanel::kMaxChat);
  advance(3000);
  p->hideChatButton();
  advance(2500);
  // By now 5500 ms have passed since the bubble but only 2500 since the send, which started the
  // shared timer again.
  EXPECT_TRUE(chat(*p, "chatBar")->visible()) << "restarted";
  EXPECT_FALSE(chat(*p, "chatButton")->visible());
  // That makes 5100 ms since the send, when the one timer both hides the bubble and brings the
  // button back.
  advance(2600);
  EXPECT_FALSE(chat(*p, "chatBar")->visible());
  EXPECT_TRUE(chat(*p, "chatButton")->visible());
  // The opponent's panel has no chat button; without battle parameters there is none either.
  auto oppo = panel(false);
  EXPECT_FALSE(chat(*oppo, "chatButton"));
  oppo->showChatBar("hi");
  EXPECT_TRUE(chat(*oppo, "chatBar")->visible());
  BattleParams::params(nullptr);
  // Here the button exists but is hidden, unlike on the opponent's panel, where there is no such
  // child.
  EXPECT_FALSE(chat(*panel(), "chatButton")->visible());
}

TEST_F(PlayerPanelTest, ADisposedPanelEndsItsTimersAndRolls) {
  auto p = panel();
  // Moving the panel moves its second view along with it.
  p->setX(40);
  EXPECT_EQ(p->sPlayerPanel()->x(), 40);
  p->showChatBar("x");
  p->showLifeAnimation(rt::Value(3));
  p->addContEffect(1);
  // A bubble timer, a life roll and an effect wait are all pending at this point. The panel also
  // stays in panels, so TearDown disposes it again and a second dispose must do no harm.
  p->dispose();
  frames(20);
  // Longer than the 5100 ms after which the chat test finds its bubble gone, so a timer left
  // running would have fired by now.
  advance(6000);
  EXPECT_EQ(stepEnds, 0);
  EXPECT_EQ(p->rollCount(), 0u);
}

}  // namespace
