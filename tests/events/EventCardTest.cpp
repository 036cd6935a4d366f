// The event card: hit points and their colours, the end state, the countdown from the record's times,
// the fight button's roads (cool-down, dead boss, expiry, first fight, card selection with and without
// the help drama), fight cards in their slots, the creator, and a disposed card's countdown.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "events/SpecialEvtItemStarling.h"
#include "gpu/TextField.h"
#include "kernel/TaskTimer.h"
#include "rewards/GpuCardFaces.h"

namespace {

// Drives one event card through the real module: show() enters with a one-record list, answers the
// fight information request and takes the card of page 0. The tests then feed it records and
// replies or call its handlers, and read back its texts, its visible parts, the message boxes and
// the requests kept in session->sent. Those boxes and requests outlive a round, so the tests that
// loop over cases call leave() before the next entry.
class EventCardTest : public EventsTest {
 protected:
  // Enters with one event (configuration 9001, created by uid, more keys as JSON) and its fight record.
  std::shared_ptr<SpecialEvtItemStarling> show(const std::string& more, const char* info = kFightInfo,
                                               const std::string& listMore = "") {
    // The two extras land in different places: more is spliced into the event record, listMore
    // into the list reply around it. The list reply has to come first, since the fight information
    // is asked for an event of that list.
    enterWith(rt::Value(), listReply({record(5, 9001, more)}, listMore));
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, info);
    advance(50);
    auto card = events()->starlingView()->itemAt(0);
    // An ASSERT cannot be used in a function that returns a value, so a null card is reported here
    // and still returned; callers assert on it before using it.
    EXPECT_TRUE(card);
    return card;
  }
  void leave() {
    CEngine::exitModule(CModuleSpecialEvent::NAME);
    advance(600);
    // The count is read again on every pass, so taking child 0 until none is left skips nothing. A
    // box left here would still be on the layer when the next case compares its boxes.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
    session->sent.clear();
  }
  // A part that does not exist reads as hidden, so false does not tell a hidden part from a wrong
  // name.
  static bool shown(const std::shared_ptr<SpecialEvtItemStarling>& c, const char* name) {
    auto p = c->part(name);
    return p && p->visible();
  }
  static std::vector<rt::Value> selections() {
    auto m = RegisteredModules::module<CardSelectStandIn>("CModuleEventCardSelect");
    return m ? m->entries() : std::vector<rt::Value>{};
  }
};

TEST_F(EventCardTest, TheRemainingHitPointsTakeTheirColourAndZeroEndsTheEvent) {
  // The colour follows the share left, not the number: 5 of 100 is 5 percent and red, while 5 of 8
  // is 62.5 percent and white. 120 of 100 is above the total and blue. Zero goes back to white and
  // is the one case that ends the event.
  struct Case {
    int left, total;
    uint32_t colour;
    bool ended;
  } cases[] = {{5, 100, 0xFF0000, false}, {5, 8, 0xFFFFFF, false}, {120, 100, 0x0099FF, false}, {0, 100, 0xFFFFFF, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.total));
    // The reply repeats the record's remaining hit points, so both sources agree whichever one the
    // card read last.
    const std::string info = R"({"errcode":0,"users":[],"memInfo":{},"cardsInfo":[],"leftHp":)" + std::to_string(c.left) + "}";
    auto card = show(R"("boss_left_hp":)" + std::to_string(c.left) + R"(,"boss_hp":)" + std::to_string(c.total),
                     info.c_str());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text("evtNameLvtxt")->text(), "烈焰魔王 LV3");
    EXPECT_EQ(card->text("bosshpTxt0")->text(), std::to_string(c.left) + " ");
    // The trailing spaces belong to the expected texts.
    EXPECT_EQ(card->text("bosshpTxt")->text(), "/ " + std::to_string(c.total) + " ");
    EXPECT_EQ(card->text("bosshpTxt0")->color(), c.colour);
    EXPECT_EQ(shown(card, "overImg"), c.ended);
    EXPECT_EQ(shown(card, "img_killer"), c.ended);
    EXPECT_EQ(shown(card, "hourTxt"), !c.ended);
    EXPECT_EQ(card->text("evtExpiredTipTxt")->text(), c.ended ? "" : "后结束");
    EXPECT_EQ(card->taskTimer()->running(), !c.ended);
    EXPECT_TRUE(shown(card, "img_type")) << "configuration 9001 has an element";
    leave();
  }
}

TEST_F(EventCardTest, TheCountdownRunsFromTheRecordsTimesToItsEnd) {
  // The clock stands at 12:00:00 on 18 December. 16:00:01 on the 22nd is four days, four hours and
  // one second later: 96 + 4 = 100 hours, so hours grow past two digits instead of turning into
  // days. The second case has a single second left and runs out during the test.
  struct Case {
    const char* expired;
    const char* first;
    const char* second;
    bool endedAfter;
  } cases[] = {{"2026-12-22T16:00:01Z", "100:00:01", "100:00:00", false},
               {"2026-12-18T12:00:01Z", "00:00:01", nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expired);
    auto card = show(std::string(R"("event_expired":")") + c.expired + "\"");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->timeText(), c.first);
    advance(1000);
    // A null second means the countdown has ended by then; its text is hidden, so the checks below
    // look at the parts instead.
    if (c.second) {
      EXPECT_EQ(card->timeText(), c.second);
    }
    EXPECT_EQ(shown(card, "overImg"), c.endedAfter);
    EXPECT_EQ(shown(card, "hourTxt"), !c.endedAfter);
    // Taken before leaving, so that the same timer can be asked again after the exit.
    auto timer = card->taskTimer();
    leave();
    EXPECT_FALSE(timer->running()) << "the countdown goes with its card";
  }
}

TEST_F(EventCardTest, TheFightButtonTakesItsRoad) {
  // A user in the list means the first fight is over, and 50 hit points keep the boss alive, so a
  // click has to lead to card selection.
  constexpr const char* kFought = R"({"errcode":0,"users":[11],"memInfo":{},"leftHp":50,"cardsInfo":[]})";
  struct Case {
    const char* name;
    std::string more;
    const char* info;
    std::string listMore;
    // The exact boxes expected, so an empty list also proves that no box came up. In the killed
    // case the name 乙 comes from memInfo for user 42, the last one in users.
    std::vector<std::string> boxes;
    size_t fights;
    int selection;  // -1: none; 0: without bf; 1: with bf
  } cases[] = {
      {"cooling", "", kFightInfo, R"("nextCoolDownTime":"2026-12-18T12:02:00Z")", {"冷却时间未到，请重置或耐心等待^^"}, 0, -1},
      {"killed", R"("boss_left_hp":0)",
       R"({"errcode":0,"users":[11,42],"memInfo":{"42":{"nickname":"乙"}},"leftHp":0,"cardsInfo":[]})", "",
       {"悲剧，玩家【乙】捷足先登了！同志下次赶早吧。"}, 0, -1},
      {"expired", R"("serverTime":"x","event_expired":"2026-12-18T11:00:00Z")", kFightInfo, "", {"事件已经过期。"}, 0, -1},
      {"first", "", kFightInfo, "", {}, 1, -1},
      {"own after the first", "", kFought, "", {}, 0, 0},
      {"another's after the first", R"("uid":2999)", kFought, "", {}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = selections().size();
    auto card = show(c.more, c.info, c.listMore);
    ASSERT_TRUE(card);
    if (std::string(c.name) == "expired") {
      // The server time of the list goes over the record's own: make it later than the expiry.
      card->data().set("serverTime", "2026-12-18T12:00:00Z");
    }
    // Drops the requests made while entering, so the counts below come from the click alone.
    session->sent.clear();
    card->onFightClick();
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_ROUTE).size(), c.fights);
    // Has to be an ASSERT: back() below needs the new entry to be there.
    ASSERT_EQ(selections().size(), before + (c.selection >= 0 ? 1 : 0));
    if (c.selection >= 0) {
      rt::Value params = selections().back();
      // bf, the step before the fight that plays the help drama, is passed for another player's
      // event (uid 2999) and not for one's own (2841).
      EXPECT_EQ(params["bf"].isFunction(), c.selection == 1);
      EXPECT_TRUE(params["af"].isFunction());
      // No choice sends nothing; a chosen card sends the help fight with the creator.
      params["af"].call({rt::JSON::parse(R"({"noSelect":true})")});
      EXPECT_TRUE(sentOn(CModuleSpecialEvent::HELP_FIGHT_ROUTE).empty());
      params["af"].call({rt::JSON::parse(R"({"cardorderid":55})")});
      EXPECT_EQ(sentOn(CModuleSpecialEvent::HELP_FIGHT_ROUTE),
                std::vector<std::string>{R"({"event_order_id":5,"card_order_id":55,"fuid":)" +
                                         std::string(c.selection == 1 ? "2999" : "2841") + "}"});
      if (c.selection == 1) {
        int continued = 0;
        // The callback holds continued by reference, so the drama has to finish inside this block.
        // It must not run when the drama starts, only once it is over.
        params["bf"].call({rt::Value::function([&](const rt::ValueList&) {
          ++continued;
          return rt::Value();
        })});
        auto drama = RegisteredModules::module<DramaStandIn>("CModuleDRAMA");
        EXPECT_EQ(rt::JSON::stringify(drama->entries().back()), R"({"dramaID":633})");
        EXPECT_EQ(continued, 0);
        advance(DramaStandIn::standInMs() + 1);
        EXPECT_EQ(continued, 1);
      }
    }
    leave();
  }
}

TEST_F(EventCardTest, FightCardsFillTheSlotsAndRefreshesReuseTheirFaces) {
  // Five cards for four slots: the fifth, 戊, gets no slot and is reported in the log.
  auto card = show("", R"({"errcode":0,"users":[11],"memInfo":{},"leftHp":50,"cardsInfo":[
      {"cardid":1,"uid":2841,"nickname":"主人"},{"cardid":2,"uid":11,"nickname":"甲"},{"cardid":3,"uid":12,"nickname":"丙"},
      {"cardid":4,"uid":13,"nickname":"丁"},{"cardid":5,"uid":14,"nickname":"戊"}]})");
  ASSERT_TRUE(card);
  EXPECT_TRUE(mentions("5 fight cards; the first four are shown"));
  EXPECT_FALSE(shown(card, "noCardImg"));
  const std::vector<std::string> owners{"主人", "甲", "丙", "丁"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(card->face(i));
    EXPECT_TRUE(card->face(i)->view()->visible());
    // Part names count from 1 and faces from 0: face(0) goes with cardOwner1Txt and ownerInfoBtn1.
    // Slot 0 holds the card of uid 2841, the player.
    EXPECT_EQ(card->text("cardOwner" + std::to_string(i + 1) + "Txt")->text(), owners[i]);
    EXPECT_EQ(shown(card, ("ownerInfoBtn" + std::to_string(i + 1)).c_str()), i != 0) << "no profile button for one's own";
  }
  rt::Value record = card->data();
  for (int i = 0; i < 50; ++i) {
    // The round trip through JSON makes a new object with equal content, so the card gets a fresh
    // record on every pass.
    card->setData(rt::JSON::parse(rt::JSON::stringify(record)));
    card->validate();
  }
  // One face per slot after the first fill and 50 refreshes; making new ones each time would give
  // far more than 4.
  EXPECT_EQ(card->facesMade(), 4);
  card->onCardClick(1);
  // The index counts from 0, so 2 is the third card, 丙, whose uid 12 is expected below.
  card->showOwnerInfo(2);
  auto show = recorded("CModuleCardShow");
  ASSERT_EQ(show->entered.size(), 1u);
  EXPECT_FALSE(show->entered[0]["card"].isNullish());
  EXPECT_EQ(rt::JSON::stringify(recorded("CModuleUserInfo")->entered.back()), R"({"uid":12})");
  card->enterCardGroup();
  EXPECT_EQ(recorded("CModuleCardGroup")->entered.size(), 1u);
  // A record with no cards: only the no-card picture.
  card->updateFightInfo(rt::JSON::parse(R"({"users":[],"cardsInfo":[]})"));
  EXPECT_TRUE(shown(card, "noCardImg"));
  EXPECT_FALSE(shown(card, "slot1"));
}

TEST_F(EventCardTest, TheCreatorComesFromTheCacheOrALateAnswerIsDroppedWhenTheCardMovedOn) {
  auto card = show("");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->text("creatorNameTxt")->text(), "主人") << "from the list's account records";
  EXPECT_TRUE(sentOn(SpecialEvtItemStarling::CREATOR_ROUTE).empty());
  // A creator outside the cache is asked for; the card moves on before the answer comes.
  card->setData(rt::JSON::parse(record(5, 9001, R"("uid":3001,"myindex":0)")));
  card->validate();
  // Comparing the whole list also shows that one request went out, not several. No frame runs
  // after setData(), so validate() has to send it.
  ASSERT_EQ(sentOn(SpecialEvtItemStarling::CREATOR_ROUTE), std::vector<std::string>{R"({"uid":3001})"});
  card->setData(rt::JSON::parse(record(5, 9001, R"("uid":3002,"myindex":0)")));
  card->validate();
  // The last request is for 3002 and the one before it for 3001, so size() - 2 picks the outdated
  // one. This holds as long as nothing else is sent in between.
  session->reply(session->sent[session->sent.size() - 2].id,
                 rt::JSON::parse(R"({"accountInfo":{"3001":{"uid":3001,"nickname":"旧的","headpic":"card_head_9001_1.png"}}})"));
  advance(1);
  EXPECT_NE(card->text("creatorNameTxt")->text(), "旧的");
  answer(SpecialEvtItemStarling::CREATOR_ROUTE,
         R"({"accountInfo":{"3002":{"uid":3002,"nickname":"新的","headpic":"card_head_9001_1.png"}}})");
  // The answer for the current creator still gets through, so a late answer is dropped for its uid
  // and not because an earlier one was ignored.
  EXPECT_EQ(card->text("creatorNameTxt")->text(), "新的");
}

}  // namespace
