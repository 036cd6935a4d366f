/*
 * Checks how a reward list becomes a row of dialogs and when its callback runs.
 * RewardBox::popWithData sorts the entries into amount, title and card boxes on the shared dialog
 * queue, and the last of them carries the callback. Some tests read the queue without closing
 * anything, through drain(); the others tap the boxes away and compare the tags in calls. A rare
 * card adds a share step between the tap and the callback, and the tests cover it both when it
 * waits and when it fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RewardFixture.h"
#include "common/RewardBoxItem.h"
#include "common/RewardBoxMsg.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CModuleManager.h"
#include "kernel/GameSlot.h"
#include "rewards/RewardBox.h"
#include "rewards/RewardBoxBigCard.h"
#include "rt/Json.h"

namespace {

using Strings = std::vector<std::string>;

// A share dialog that stays up until it is left, then calls back.
class StayingShare : public CModuleBase {
  KESTROVE_CLASS(StayingShare, CModuleBase, "kestrove.tests")
 public:
  // It takes the name of the real share module, so code that enters the module by name gets this
  // one.
  StayingShare() : CModuleBase("CModuleShareWeibo") {}

 protected:
  // The callback is kept, not called, so the share step stays open until the test leaves the
  // module.
  void onEnter(const rt::Value& params) override { callback = params.get("callback"); }
  // The member is emptied before the call, so leaving again from inside the callback, or later,
  // cannot run it twice.
  void onExit(const rt::Value&) override { std::exchange(callback, rt::Value()).call(); }
  rt::Value callback;
};

class RewardBoxTest : public RewardTest {
 protected:
  void SetUp() override {
    RewardTest::SetUp();
    // cardshow.swf is loaded for the share step; without it a rare card is not shared.
    load({"msgbox.swf", "cardshow.swf"});
  }
  // The boxes queued (the one on show first) as "item[msg] coin:100 diamond:5", "title 7", "card 1001",
  // each followed by " +cb" when it carries a callback; the queue then starts afresh.
  static Strings drain() {
    Strings out;
    std::vector<std::shared_ptr<VUXDialogBase>> boxes;
    // The box on show has already left the waiting list, so it is taken separately and put first.
    if (auto current = queue().currentDialog()) boxes.push_back(current);
    while (auto next = queue().ShiftQueue()) boxes.push_back(next);
    auto pair = [](const rt::Value& item) {
      return item["name"].toString() + ":" + item["value"].toString();
    };
    for (const auto& box : boxes) {
      std::string d;
      bool cb = false;
      if (auto item = std::dynamic_pointer_cast<RewardBoxItem>(box)) {
        d = "item[" + item->msg() + "] " + pair(item->firstItem());
        if (item->secItem().truthy()) d += " " + pair(item->secItem());
        cb = item->hasCallback();
      } else if (auto title = std::dynamic_pointer_cast<RewardBoxTitle>(box)) {
        d = "title " + std::to_string(title->titleId());
        cb = title->hasCallback();
      } else if (auto card = std::dynamic_pointer_cast<RewardBoxBigCard>(box)) {
        d = "card " + std::to_string(card->cardId());
        cb = card->hasCallback();
      }
      out.push_back(d + (cb ? " +cb" : ""));
    }
    // Shifting the queue does not take the shown box off the display root. It is removed by hand
    // and the queue is then dropped from its slot, all without closing a box, so no callback runs.
    if (auto current = queue().currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    return out;
  }
};

TEST_F(RewardBoxTest, TheDispatcherOrdersPairsAndQueues) {
  struct Case {
    const char* items;
    // Boxes need not follow the order of the list: coin comes before diamond either way round, and
    // a title or amount goes ahead of a card listed before it. Two entries of one kind in a pair
    // leave the later value, so coin 1 and coin 2 show 2, not 3. An unknown kind gives no box, and
    // values may be numbers or text.
    Strings boxes;
  } cases[] = {
      {R"([{"name": "coin", "value": 100}, {"name": "diamond", "value": 5}, {"name": "exp", "value": 30}])",
       {"item[m] coin:100 diamond:5", "item[m] exp:30 +cb"}},
      {R"([{"name": "diamond", "value": 5}, {"name": "coin", "value": 100}])",
       {"item[m] coin:100 diamond:5 +cb"}},
      {R"([{"name": "coin", "value": 1}, {"name": "coin", "value": 2}])", {"item[m] coin:2 +cb"}},
      {R"([{"name": "title", "value": 7}, {"name": "skill", "value": 3}])",
       {"title 7", "item[m] skill:3 +cb"}},
      {R"([{"name": "coin", "value": 50}, {"name": "cardid", "value": 1001}, {"name": "cardid", "value": 1002}])",
       {"item[m] coin:50", "card 1001", "card 1002 +cb"}},
      // an amount before a card in its pair goes alone first
      {R"([{"name": "cardid", "value": "10051"}, {"name": "ticket", "value": "3"}])",
       {"item[m] ticket:3", "card 10051 +cb"}},
      {R"([{"name": "cardid", "value": 10051}, {"name": "title", "value": 3}])",
       {"title 3", "card 10051 +cb"}},
      {R"([{"name": "gold", "value": 5}])", {}},
      {R"([])", {}},
  };
  int called = 0;
  for (const auto& c : cases) {
    RewardBox::popWithData("m", rt::JSON::parse(c.items), [&] { ++called; });
    EXPECT_EQ(drain(), c.boxes) << c.items;
  }
  EXPECT_EQ(called, 0);  // nothing closed, and an empty list calls nothing
}

TEST_F(RewardBoxTest, TheCallbackRunsWhenTheLastBoxClosesThenTheNextDialogOpens) {
  // A null message gives the default sentence in the amount box.
  RewardBox::popWithData(nullptr,
                         rt::JSON::parse(R"([{"name": "exp", "value": 30}, {"name": "title", "value": 3},
                                                      {"name": "coin", "value": 9}])"),
                         record("list"));
  RewardBoxMsg::popWithData("after", record("after"));
  Strings texts;
  // Three closes empty the queue: the three entries take only two boxes, and the message queued
  // behind them is the third. The title box shows its own text, not the list's message.
  for (int i = 0; i < 3 && shown(); ++i) {
    if (auto item = std::dynamic_pointer_cast<RewardBoxItem>(shown())) texts.push_back(item->msg());
    if (auto msg = std::dynamic_pointer_cast<RewardBoxMsg>(shown())) texts.push_back(msg->shownText());
    close();
  }
  EXPECT_EQ(texts, (Strings{"恭喜获得以下奖励", "恭喜获得新称号\n初露锋芒", "after"}));
  EXPECT_EQ(calls, (Strings{"list", "after"}));
  EXPECT_EQ(calls, (Strings{"list", "after"}));
  EXPECT_EQ(above(), 0);
}

TEST_F(RewardBoxTest, AmountSlotsShowTheirKindsColoursAndArePushedApart) {
  struct Case {
    const char* items;
    std::string first, second;
    // An unset colour is not checked, which covers the ticket and the slot that stays empty.
    std::optional<uint32_t> firstColour, secondColour;
    // The push is 5 for each digit of both amounts plus 80. For 100 and 5 that is (3 + 1) * 5 + 80
    // = 100, so the slots stand at 250 and 630; a box with one amount leaves them at 350 and 530.
    double push;  // how far each slot moves from where the art puts it (350 and 530)
  } cases[] = {
      {R"([{"name": "diamond", "value": 5}, {"name": "coin", "value": 100}])", "\u00D7 100", "\u00D7 5",
       0xFBEC00, 0x66FF66, (3 + 1) * 5 + 80},
      {R"([{"name": "coin", "value": 1}, {"name": "coin", "value": 2}])", "\u00D7 2", "", 0xFBEC00, {}, 0},
      {R"([{"name": "exp", "value": 7}, {"name": "ticket", "value": "12"}])",
       "\u00D7 7",
       "\u00D7 12",
       0x33CCFF,
       {},
       (1 + 2) * 5 + 80},
  };
  for (const auto& c : cases) {
    RewardBox::popWithData("m", rt::JSON::parse(c.items));
    ASSERT_TRUE(entered());
    auto box = std::dynamic_pointer_cast<RewardBoxItem>(shown());
    ASSERT_TRUE(box) << c.items;
    auto first = field(*box, {"item0", "value"}), second = field(*box, {"item1", "value"});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), c.first) << c.items;
    EXPECT_EQ(second->text(), c.second) << c.items;
    if (c.firstColour) {
      EXPECT_EQ(first->textColor(), *c.firstColour) << c.items;
    }
    if (c.secondColour) {
      EXPECT_EQ(second->textColor(), *c.secondColour) << c.items;
    }
    EXPECT_EQ(box->msgboxMC()->getChildByName("item0")->x(), 350 - c.push) << c.items;
    EXPECT_EQ(box->msgboxMC()->getChildByName("item1")->x(), 530 + c.push) << c.items;
    // the icon of the kind in the first slot
    auto holder = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(
        std::dynamic_pointer_cast<fl::DisplayObjectContainer>(box->msgboxMC()->getChildByName("item0"))
            ->getChildByName("item"));
    EXPECT_EQ(holder->numChildren(), 1) << c.items;
    close();
  }
  EXPECT_EQ(above(), 0);
}

TEST_F(RewardBoxTest, ARareCardCallsBackOnlyAfterTheShareModuleIsLeft) {
  auto modules = CEngine::sharedEngine()->moduleManager();
  // The fixture has registered the real share module under this name, so it is taken out before
  // the staying one goes in.
  modules->unregister(rt::Value("CModuleShareWeibo"));
  ASSERT_TRUE(modules->template register_<StayingShare>());
  auto share = modules->getModule("CModuleShareWeibo");
  struct Case {
    uint32_t card;
    bool shares;
  } cases[] = {{10051, true}, {10041, true}, {10031, false}, {999, false}};
  // Cards 10051 and 10041 enter the share module; 10031 and the unknown 999 call back straight
  // from the tap. The message queued behind each card shows whether the queue waits: it may appear
  // only once the callback has run.
  for (const auto& c : cases) {
    calls.clear();
    RewardBoxBigCard::popWithData(c.card, record("cb"));
    RewardBoxMsg::popWithData("next");
    // The tap of a big card is armed 300 ms after its entry, so an earlier one would be ignored.
    close(300);
    if (c.shares) {
      ASSERT_TRUE(share->isEnter()) << c.card;
      EXPECT_TRUE(calls.empty()) << c.card;
      EXPECT_TRUE(std::dynamic_pointer_cast<RewardBoxBigCard>(shown())) << c.card;  // the queue waits
      // Leaving the module runs onExit, which calls the kept callback and so lets the card box
      // finish.
      CEngine::exitModule("CModuleShareWeibo");
    }
    EXPECT_FALSE(share->isEnter()) << c.card;
    EXPECT_EQ(calls, Strings{"cb"}) << c.card;
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardBoxMsg>(shown())) << c.card;
    // The message is closed too, so that the next case starts with no box up.
    close();
  }
  EXPECT_EQ(above(), 0);
  EXPECT_TRUE(loggedWith("no card 999"));
}

TEST_F(RewardBoxTest, TheShareTextNamesTheRarityAndTheCard) {
  Card card;
  // The card's row must be read first, since the rarity and the name in the text come from it.
  ASSERT_TRUE(card.initWithCardid(10051));
  EXPECT_EQ(RewardBoxBigCard::shareText(card), "我在《" + CApplicationConfig::o()->productName() +
                                                   "》中获得了S级卡牌【火焰术士】，快来一起玩吧！");
}

TEST_F(RewardBoxTest, AFailedShareStepStillCallsBackAndTheNextBoxOpens) {
  struct Case {
    const char* what;
    std::function<void()> breakIt;
  } cases[] = {
      {"no card detail art",
       [this] {
         // The loaded libraries are dropped before the file is removed, or the art would still be
         // found in memory. msgbox.swf is then loaded again because the boxes themselves need it.
         forget();
         std::filesystem::remove(bundle->root() / "asset" / "swf" / "cardshow.swf");
         load({"msgbox.swf"});
       }},
      {"no share module",
       [] { CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleShareWeibo")); }},
  };
  for (const auto& c : cases) {
    calls.clear();
    // The log is emptied for each case, so the line about the unshared card must come from this
    // case and not the one before.
    lines.clear();
    c.breakIt();
    RewardBoxBigCard::popWithData(10051, record("card"));
    RewardBoxMsg::popWithData("next", record("next"));
    ASSERT_TRUE(entered());
    advance(300);
    tap();
    // Nothing leaves a share module here: the callback and the next box have to come by themselves
    // within 50 ms of the tap.
    advance(50);
    EXPECT_EQ(calls, Strings{"card"}) << c.what;
    EXPECT_TRUE(loggedWith("the card is not shared")) << c.what;
    auto next = std::dynamic_pointer_cast<RewardBoxMsg>(shown());
    ASSERT_TRUE(next) << c.what;
    EXPECT_EQ(next->shownText(), "next");
    close();
    EXPECT_EQ(calls, (Strings{"card", "next"})) << c.what;
  }
}

TEST_F(RewardBoxTest, DoNotDisturbHoldsTheBoxesBackInOrder) {
  RewardBox::SetDoNotDisturbMode(true);
  RewardBox::popWithData("a", rt::JSON::parse(R"([{"name": "coin", "value": 1}])"), record("a"));
  RewardBox::popWithData("b", rt::JSON::parse(R"([{"name": "exp", "value": 2}])"), record("b"));
  // Nothing reaches the display root while the mode is on, though both lists have been handed
  // over.
  EXPECT_EQ(above(), 0);
  // Switching the mode off lets the held boxes out with their callbacks intact, first list first.
  RewardBox::SetDoNotDisturbMode(false);
  for (int i = 0; i < 2; ++i) close();
  EXPECT_EQ(calls, (Strings{"a", "b"}));
}

}  // namespace
