// The paged event list: cards only for the page in view, pending records waiting for their page's card,
// turns within the ends, one selection per swipe, the dimmed background under the list.
#include <string>
#include <vector>

#include "EventsFixture.h"
#include "artlib/StarlingSwfManager.h"
#include "ctl/PageIndicator.h"
#include "events/SpecialEvtItemStarling.h"
#include "ui/VUXList.h"

namespace {

class EventListTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    enterWith(rt::Value(), listReply({record(5, 9001), record(7, 9002), record(9, 5)}));
    answer(CModuleSpecialEvent::FIGHT_INFO_ROUTE, kFightInfo);
    session->sent.clear();
  }
  static std::shared_ptr<SpecialEvtListStarling> list() { return events()->starlingView(); }
  size_t asked() const { return sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE).size(); }
  void settle() { advance(1000); }
};

TEST_F(EventListTest, OnlyThePageInViewHasACardAndTheBackgroundIsDimmed) {
  EXPECT_EQ(list()->pageCount(), 3);
  ASSERT_TRUE(list()->itemAt(0));
  EXPECT_FALSE(list()->itemAt(1));
  EXPECT_FALSE(list()->itemAt(2));
  EXPECT_EQ(list()->itemAt(0)->data()["event_order_id"].toInt(), 5);
  auto l = list()->list();
  EXPECT_EQ(l->x(), 97);
  EXPECT_EQ(l->y(), 48);
  EXPECT_EQ(l->width(), 784);
  EXPECT_FALSE(list()->pageIndicator()->visible() && list()->pageIndicator()->width() > 3)
      << "the page indicator draws nothing that shows";
  // The dim layer over the background: black at half alpha, the bottom two children.
  EXPECT_GE(list()->numChildren(), 4);
  list()->RefreshListViewWithData(rt::Value());
  EXPECT_EQ(list()->pageCount(), 3) << "null changes nothing";
}

TEST_F(EventListTest, AFightRecordForAPageWithoutACardWaitsForItsCard) {
  // The record of page 2 arrives while page 0 is shown.
  events()->crtFigthInfo = rt::JSON::parse(R"({"users":[1],"cardsInfo":[],"myindex":2})");
  list()->formatSelectItem(events()->crtFigthInfo, 2);
  EXPECT_TRUE(events()->crtFigthInfo.isObject()) << "pending";
  // Turning there shows it on the card of page 2 and clears it; its own reply is yet to come.
  list()->scrollTO(2);
  settle();
  ASSERT_TRUE(list()->itemAt(2));
  EXPECT_EQ(rt::JSON::stringify(list()->itemAt(2)->crtFightInfo()["users"]), "[1]");
  EXPECT_TRUE(events()->crtFigthInfo.isNull());
  EXPECT_FALSE(list()->itemAt(0)) << "the card of page 0 went";
}

TEST_F(EventListTest, TurnsStopAtTheEndsAndEachRealTurnSelectsOnce) {
  list()->turnLeft();
  list()->scrollTO(0);
  EXPECT_EQ(asked(), 0u) << "the first page: nothing to the left";
  list()->turnRight();
  settle();
  EXPECT_EQ(asked(), 1u);
  list()->turnRight();
  settle();
  list()->turnRight();
  settle();
  EXPECT_EQ(asked(), 2u) << "the last page: nothing to the right";
  EXPECT_EQ(list()->getSelectIndex(), 2);
  EXPECT_EQ(list()->list()->horizontalScrollPosition(), 2 * 784.0);
}

TEST_F(EventListTest, ASwipeSelectsTheNextPageOnce) {
  auto stage = fl::Stage::main();
  stage->mouseDown(700, 300);
  advance(17);
  for (double x = 680; x >= 400; x -= 20) {
    stage->mouseMove(x, 300);
    advance(17);
  }
  stage->mouseUp(400, 300);
  settle();
  EXPECT_EQ(list()->getSelectIndex(), 1);
  EXPECT_EQ(list()->list()->horizontalScrollPosition(), 784);
  EXPECT_EQ(sentOn(CModuleSpecialEvent::FIGHT_INFO_ROUTE), std::vector<std::string>{R"({"event_order_id":7})"});
}

TEST_F(EventListTest, LeavingReleasesTheCardArtOnce) {
  const double held = StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY);
  EXPECT_GE(held, 1);
  auto l = list();
  CEngine::exitModule(CModuleSpecialEvent::NAME);
  advance(600);
  EXPECT_TRUE(l->disposed());
  l->dispose();
  EXPECT_EQ(StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY), held - 1);
}

// Left right after its entry (the first fight information refused), the list had not drawn: it builds no
// card afterwards from the art its leaving released (that card logged "no spr_main" as an error).
TEST_F(EventListTest, AListLeftBeforeItDrewBuildsNoCard) {
  // The fresh list's leaving takes the last reference to the art (the module's own).
  const double held = StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY);
  ASSERT_EQ(held, 1);
  auto fresh = std::make_shared<SpecialEvtListStarling>();
  list()->parent()->addChild(fresh);
  fresh->RefreshListViewWithData(listReply({record(5, 9001), record(7, 9002)}).get("eventList"));
  fresh->dispose();
  advance(100);
  EXPECT_EQ(StarlingSwfManager::o()->count(CModuleSpecialEvent::GPU_LIBRARY), held - 1);
  EXPECT_FALSE(fresh->itemAt(0));
  for (const auto& l : lines) EXPECT_EQ(l.find("no spr_main"), std::string::npos) << l;
  fresh->removeFromParent();
}

}  // namespace
