// The top button row: layout, the start checks in either order, lights per player, VIP, notice flag,
// the new-player countdown and the dig chest.
#include <unistd.h>

#include <filesystem>

#include "HomeFixture.h"
#include "artlib/SwfSprite.h"
#include "data/CDataDigInfo.h"
#include "data/DataManagers.h"
#include "data/GuideService.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/TopButtonContainer.h"
#include "kernel/CEventBus.h"
#include "kernel/CEventConsts.h"
#include "kernel/CToolDataStore.h"
#include "kernel/GameSlot.h"
#include "rt/Loop.h"
#include "ui/ShopServices.h"

namespace {

class TopRowTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // The boxes are the shop's; here only their pops are counted.
    GiftBoxes::install(std::make_shared<GiftBoxes::Recorder>());
    loadContentTable("dig");
    loadLook();
    // Process id and test name keep the folder apart from that of other tests and of runs at the
    // same time, so saved clicks cannot leak between them.
    storage = std::filesystem::temp_directory_path() /
              ("kestrove_toprow_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(storage);
    rt::Settings::o().set("storage", storage.string());
    // Dropped after the setting has changed, so that the next use of the store starts from the new
    // folder.
    CToolDataStore::resetInstance();
    // The player's data must stand before a row is built: the tests build theirs from it, and
    // level 0 is what lets the VIP button in.
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", uidText}, {"level", 20}}));
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 0}}));
    unlockNotice(true);
  }
  void TearDown() override {
    // The store goes before its folder is deleted, so it is not left holding data for a folder
    // that is gone.
    CToolDataStore::resetInstance();
    HomeTest::TearDown();
    std::filesystem::remove_all(storage);
  }
  std::filesystem::path storage;
  static void unlockNotice(bool on) { ButtonService::inst()->noticeUnlocked(on); }
  // The row comes back with both start checks still open; a test closes them through answer().
  std::shared_ptr<TopButtonContainer> row() {
    auto r = std::make_shared<TopButtonContainer>();
    onStage()->addChild(r);
    frame();
    return r;
  }
  // Searches from the newest request back, so a second row in the same test gets its own reply.
  // Entries with id 0 are skipped, and if reply() refuses one the search goes on to older ones.
  // Finding none fails the test.
  bool answer(const std::string& route, const std::string& json) {
    for (auto it = session->sent.rbegin(); it != session->sent.rend(); ++it)
      if (it->route == route && it->id != 0 && session->reply(it->id, rt::JSON::parse(json))) return true;
    ADD_FAILURE() << "no open request " << route;
    return false;
  }
  // The new player and the first recharge both answered.
  std::shared_ptr<TopButtonContainer> fullRow(const char* leftTime = "3723000") {
    // The default of 3723000 ms is 1 hour, 2 minutes and 3 seconds.
    auto r = row();
    answer("main.userAccountHandler.isNewPlayer",
           std::string(R"({"isNewPlayer": {"isNew": true, "leftTime": )") + leftTime + "}}");
    // false means the award has not been taken yet, which brings in the first recharge button.
    answer("main.shopHandler.isFirstCharge", R"({"isGetFirstChargeAward": false})");
    return r;
  }
  // Also false when the skin has no such child, so a false result does not tell hidden from
  // absent.
  static bool shown(const std::shared_ptr<BgButton>& b, const char* child) {
    auto c = TopButtonContainer::skinChild(b, child);
    return c && c->visible();
  }
  // The order of the entries, which differs from the child order: the entries run from the right,
  // the children the other way.
  static std::vector<BgButton*> order(const TopButtonContainer& r) {
    std::vector<BgButton*> out;
    for (const auto& e : r.entries()) out.push_back(e.btn.get());
    return out;
  }
  // Read once in SetUp; a test that needs another player sets CDataUserInfo again before it builds
  // a row.
  std::string uidText = "2004";
};

TEST_F(TopRowTest, FiveButtonsFromTheRightInIndexOrderOnOneBaseline) {
  auto r = fullRow();
  // Two replies, one layout: the first of them alone lays nothing out.
  EXPECT_EQ(r->layouts(), 1);
  EXPECT_EQ(order(*r), (std::vector<BgButton*>{r->quickRechargeBtn().get(), r->beVipBtn().get(),
                                                r->noticeBtn().get(), r->firstChargeBtn().get(),
                                                r->newPlayerBtn().get()}));
  // The step is 93, a button of 78 and a gap of 15: 870 - 93 = 777.
  const double xs[] = {870, 777, 684, 591, 498};
  for (size_t i = 0; i < 5; ++i) {
    const auto& b = r->entries()[i].btn;
    EXPECT_EQ(b->x(), xs[i]) << i;
    EXPECT_EQ(b->y(), 17) << i;
    EXPECT_EQ(b->getUI()->width(), 78);
    EXPECT_EQ(b->getUI()->height(), 83);
    EXPECT_EQ(b->parent(), r.get());
  }
  // Added last to first: the right-most draws on top.
  EXPECT_EQ(r->getChildIndex(r->quickRechargeBtn().get()), 4);
  // A sixth starts a second row.
  auto skin = StarlingSwfManager::o()->getSwf(CModuleMainSceneStarling::commonAsset())->createSprite("spr_ms_cz");
  skin->setName("spr_ms_cz1");
  auto sixth = BgButton::make(skin, nullptr, 0.9);
  r->addEntry(sixth, 6);
  r->setButtonVisible();
  // Five fill a row, so the sixth goes back to the right edge, 100 lower (17 + 100 = 117), and the
  // first five keep their places.
  EXPECT_EQ(sixth->x(), 870);
  EXPECT_EQ(sixth->y(), 117);
  EXPECT_EQ(r->newPlayerBtn()->x(), 498);
}

TEST_F(TopRowTest, EitherReplyOrderGivesOneFirstLayout) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    auto r = row();
    EXPECT_EQ(r->layouts(), 0);
    r->setButtonVisible();  // before the checks: nothing shows yet
    EXPECT_EQ(r->numChildren(), 0);
    if (swapped) {
      answer("main.shopHandler.isFirstCharge", R"({"isGetFirstChargeAward": false})");
      EXPECT_EQ(r->layouts(), 0);
      answer("main.userAccountHandler.isNewPlayer", R"({"isNewPlayer": {"isNew": true, "leftTime": 5000}})");
    } else {
      answer("main.userAccountHandler.isNewPlayer", R"({"isNewPlayer": {"isNew": true, "leftTime": 5000}})");
      EXPECT_EQ(r->layouts(), 0);
      answer("main.shopHandler.isFirstCharge", R"({"isGetFirstChargeAward": false})");
    }
    EXPECT_EQ(r->layouts(), 1);
    EXPECT_EQ(r->entries().size(), 5u);
    EXPECT_EQ(r->entries().back().btn, r->newPlayerBtn());
    // Disposes this row before the next pass builds its own.
    r->removeFromParent(true);
  }
}

TEST_F(TopRowTest, FailedChecksAddNothingAndStillCount) {
  auto r = row();
  answer("main.userAccountHandler.isNewPlayer", R"({"errcode": 500})");
  // An errcode makes the reply count as failed even when it is 0: the same flag without it adds
  // the button in fullRow().
  answer("main.shopHandler.isFirstCharge", R"({"errcode": 0, "isGetFirstChargeAward": false})");
  EXPECT_EQ(r->layouts(), 1);
  EXPECT_EQ(order(*r), (std::vector<BgButton*>{r->quickRechargeBtn().get(), r->beVipBtn().get(), r->noticeBtn().get()}));
  EXPECT_FALSE(r->newPlayerBtn());
  EXPECT_FALSE(r->firstChargeBtn());
}

TEST_F(TopRowTest, FormatByDaysOrHoursAndMinutes) {
  // 90000000 ms is 25 hours, so 1 day and 1 hour. Exactly 24 hours already reads in days, less
  // than that turns red, seconds are dropped (3723000 gives 01 and 02), and a negative time reads
  // as zero.
  struct Case {
    double t;
    const char* text;
    uint32_t colour;
  } cases[] = {{90000000, "1天1小时", 0xFFFF99}, {3723000, "01小时02分", 0xFF0000}, {0, "00小时00分", 0xFF0000},
               {86400000, "1天0小时", 0xFFFF99}, {-5, "00小时00分", 0xFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    auto [text, colour] = TopButtonContainer::format(c.t);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(colour, c.colour);
  }
}

TEST_F(TopRowTest, TheCountdownTicksAndStopsAtZero) {
  auto r = fullRow("2500");
  ASSERT_TRUE(r->leftTimeTxt());
  EXPECT_EQ(r->leftTimeTxt()->text(), "00小时00分");
  EXPECT_TRUE(r->countingDown());
  // Just over a second gives one tick: 2500 - 1000 = 1500.
  frames(1010);
  EXPECT_EQ(r->npLeftTime(), 1500);
  // The ticks go 1500, 500 and then 0: the last one stops at zero instead of reaching -500.
  frames(3000);
  EXPECT_EQ(r->npLeftTime(), 0);
  EXPECT_FALSE(r->countingDown());
  EXPECT_EQ(r->leftTimeTxt()->text(), "00小时00分");
  EXPECT_EQ(r->leftTimeTxt()->color(), 0xFF0000u);
  r->removeFromParent(true);
  // A negative time left counts as none: no countdown at all.
  auto n = fullRow("-3000");
  EXPECT_EQ(n->npLeftTime(), 0);
  EXPECT_FALSE(n->countingDown());
}

// The time left is the server's, on the wall clock: at a clock rate of 4 a second of it takes four
// seconds of the loop's time.
TEST_F(TopRowTest, AtAClockRateTheCountdownKeepsToTheWallClock) {
  rt::Loop::main().setClockRate(4);
  auto r = fullRow("2500");
  ASSERT_TRUE(r->countingDown());
  // 3990 ms of the loop are 997.5 ms on the wall, so no tick yet; the 20 ms that follow make it
  // 1002.5 and bring the first.
  frames(3990);
  EXPECT_EQ(r->npLeftTime(), 2500) << "a second of the loop's clock is a quarter of the wall clock's";
  frames(20);
  EXPECT_EQ(r->npLeftTime(), 1500);
  // Two more ticks, due at 8000 and 12000 ms of the loop, take 1500 to 500 and then to 0.
  frames(8000);
  EXPECT_EQ(r->npLeftTime(), 0);
  EXPECT_FALSE(r->countingDown());
}

TEST_F(TopRowTest, AFirstPressHidesTheLightForThatPlayerForGood) {
  // The second uid holds a path step, to show that the key made from it still ends up as a file
  // inside the store's folder.
  for (std::string uid : {"2004", "../x"}) {
    SCOPED_TRACE(uid);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"uid", uid}}));
    auto r = fullRow();
    for (const auto& e : r->entries()) EXPECT_TRUE(shown(e.btn, "light"));
    r->firstChargeBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
    EXPECT_FALSE(shown(r->firstChargeBtn(), "light"));
    ASSERT_TRUE(GiftBoxes::recorder());
    EXPECT_EQ(GiftBoxes::recorder()->calls.back(), "FirstChargeBox.pop");
    // The key starts with the uid, which keeps one player's press from hiding the light for
    // another.
    const rt::Value saved = CToolDataStore::instance()->loadData(uid + "firstChargeBtnClick");
    EXPECT_EQ(rt::JSON::stringify(saved), R"({"x":1})");
    // Written out now, because the check at the end looks for the file on disk.
    CToolDataStore::instance()->flushData();
    r->removeFromParent(true);
    // A new row for the same player: that light stays off, the others on.
    auto again = fullRow();
    EXPECT_FALSE(shown(again->firstChargeBtn(), "light"));
    EXPECT_TRUE(shown(again->newPlayerBtn(), "light"));
    again->removeFromParent(true);
  }
  // The player's uid cannot lead the file out of the store's folder.
  EXPECT_TRUE(std::filesystem::exists(storage / CToolDataStore::fileNameOf("../xfirstChargeBtnClick")));
  // This is where the key would land if it were joined to the folder as it stands.
  EXPECT_FALSE(std::filesystem::exists(storage.parent_path() / "xfirstChargeBtnClick"));
}

TEST_F(TopRowTest, ClicksEnterTheirScreens) {
  auto r = fullRow();
  r->beVipBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  r->quickRechargeBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  // The VIP and the recharge button both lead to the shop, hence two entries.
  EXPECT_EQ(entries("CModuleShop"), 2u);
  r->noticeBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleBoard"), 1u);
  frames(500);  // the board's art load ends
  r->newPlayerBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(GiftBoxes::recorder()->calls, (std::vector<std::string>{"NewerGiftBox.pop"}));
}

TEST_F(TopRowTest, VipOnAndOffClosesTheGap) {
  auto r = fullRow();
  // The event carries no level here, so the record has to be set before it is dispatched.
  CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 3}}));
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataVipInfo);
  EXPECT_FALSE(r->containBtn(r->beVipBtn().get()));
  EXPECT_EQ(r->noticeBtn()->x(), 777);
  CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 0}}));
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataVipInfo);
  // The returning button takes its old second place again and pushes the notice back from 777 to
  // 684.
  EXPECT_EQ(r->beVipBtn()->x(), 777);
  EXPECT_EQ(r->noticeBtn()->x(), 684);
}

TEST_F(TopRowTest, AVipLevelThatIsNoNumberAddsNothingAtStartButCountsAsZeroLater) {
  CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", "abc"}}));
  auto r = fullRow();
  EXPECT_FALSE(r->beVipBtn());
  EXPECT_EQ(r->entries().size(), 4u);
  // The record still says "abc", yet the event now creates the button that the build left out.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataVipInfo);
  ASSERT_TRUE(r->beVipBtn());
  EXPECT_EQ(r->beVipBtn()->parent(), r.get());
  EXPECT_EQ(r->beVipBtn()->x(), 777);
}

TEST_F(TopRowTest, NoticeFlagFollowsTheBoardAndTheUnlock) {
  // Set before the build, since the row takes its first flag from this record.
  CEngine::setData("CDataBoard", rt::Value::object({{"hasNewActivity", true}}));
  auto r = fullRow();
  EXPECT_TRUE(shown(r->noticeBtn(), "newflag"));
  CEventBus::sharedBus()->dispatchEventWith("KEVENT_BOARD_TUTORIAL_ALL_CLEAR");
  EXPECT_FALSE(shown(r->noticeBtn(), "newflag"));
  // A reconnect asks the server again for both the board flag and the shop tip; each of the two
  // answers below closes one of those requests.
  CEventBus::sharedBus()->dispatchEventWith(CEventConsts::KReconnectedToServer);
  answer("main.guideHandler.hasBoardNewEvent", R"({"hasNewMission": true})");
  EXPECT_TRUE(shown(r->noticeBtn(), "newflag"));
  answer("main.shopHandler.getMainMenuTip", R"({"payback": true})");
  EXPECT_TRUE(ShopMainMenuTip::data()["payback"].asBool());
  // Locked: the button leaves the row and the flag stays hidden.
  unlockNotice(false);
  // The lock is applied by a new layout, which takes the button off the display but keeps the
  // object.
  r->setButtonVisible();
  EXPECT_FALSE(r->containBtn(r->noticeBtn().get()));
  EXPECT_EQ(r->noticeBtn()->parent(), nullptr);
  // Asking for the flag outright does not override the lock.
  r->SetBoardNewIconVisible(true);
  EXPECT_FALSE(shown(r->noticeBtn(), "newflag"));
}

TEST_F(TopRowTest, TheRebateMarkFollowsTheShopTipAtBuild) {
  // The tip must be there first, as the mark is decided when the row is built.
  ShopMainMenuTip::data(rt::Value::object({{"payback", true}}));
  auto r = fullRow();
  EXPECT_TRUE(shown(r->quickRechargeBtn(), "czfl"));
  r->removeFromParent(true);
  ShopMainMenuTip::data(nullptr);
  auto plain = fullRow();
  EXPECT_FALSE(shown(plain->quickRechargeBtn(), "czfl"));
}

TEST_F(TopRowTest, TheDigChestShowsWhileADigIsDone) {
  // The dig module stands in here: only its entry is looked at.
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value("CModuleDig"));
  CEngine::sharedEngine()->moduleManager()->register_(rt::Value(std::make_shared<CModuleRecordingPlaceholder>("CModuleDig")));
  auto r = fullRow();
  EXPECT_FALSE(r->digBtn());
  // The chest button does not exist until it is first needed; later it is taken off and put back.
  r->addBaoXiang();
  ASSERT_TRUE(r->digBtn());
  // A click without a record does nothing.
  ASSERT_FALSE(CEngine::getData("CDataDigInfo").isObject());
  r->digBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleDig"), 0u);
  EXPECT_EQ(r->digBtn()->x(), TopButtonContainer::DIG_X);
  EXPECT_EQ(r->digBtn()->y(), TopButtonContainer::DIG_Y);
  r->removeBaoXiang();
  // Status 1 with no time remaining means done. No record is stored yet, so the event's own data
  // brings the chest back.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataDigInfo, false,
                                            rt::Value::object({{"status", 1}, {"remaintime", 0}, {"digid", "2_3"}}));
  EXPECT_EQ(r->digBtn()->parent(), r.get());
  // The click, unlike the event, reads the stored record, so it enters the module from here on.
  CEngine::setData("CDataDigInfo", rt::Value::object({{"status", 1}, {"remaintime", 0}, {"digid", "2_3"}}));
  r->digBtn()->dispatchEventWith(gpu::Event::TRIGGERED, true);
  EXPECT_EQ(entries("CModuleDig"), 1u);
  // With 6000 still remaining the dig is not done, and the chest leaves the row although the
  // status is the same.
  CEventBus::sharedBus()->dispatchEventWith(CDataEventConsts::KDataDigInfo, false,
                                            rt::Value::object({{"status", 1}, {"remaintime", 6000}}));
  EXPECT_EQ(r->digBtn()->parent(), nullptr);
  EXPECT_EQ(DigManager::getDigConfigInfo("2_3")["chapter"].toString(), "2");
  // An unknown dig id gives null, not an empty object.
  EXPECT_TRUE(DigManager::getDigConfigInfo("9_9").isNull());
}

}  // namespace
