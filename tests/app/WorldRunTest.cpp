// A brand-new device in the local server's world, as process runs on one world database. The device
// logs in, makes a role and is led by the road to its first home visit, which goes on into the prologue
// (the guide-following player, --follow, plays that stretch as a person would). A second run continues
// the same level-1 player to home, whose header shows the chosen name; then, one run each, every screen
// a level-1 player opens from home by its button: profile, achievements (from the menu), VIP, recharge
// (the header's diamond button), energy purchase (the header's energy button, then its purchase), mail,
// friends, chat and story (the prologue, where the player stands). Each screen is entered, its
// screenshot differs from home, and neither the client nor the server met an unanswered route ("no such
// route", 404) or an unknown player.
//
// The shop (the globe's) and the tasks open for a player past the shop's tutorial and at level 4: the
// player the road brings to level 4 opens the tasks (NewPlayerRoadTest), and further on the road the
// shop's tutorial leads it into the shop (scripts/newplayer.sh, to level 10).
// A returning player is checked here too: one the scenario makes at level 5 with the opening's and home's
// tutorials marked done, whom home greets with the day's check-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

struct WorldScreen {
  const char* name;
  const char* open;    // the action on home that opens it (once home takes presses), and any steps after it
  const char* module;  // the module entered
  const char* after;   // steps after its screenshot, before the run closes
};

class WorldRunTest : public ClientRunTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startServer("world", scenario())); }
  virtual std::string scenario() const { return "fresh-world.json"; }
  virtual std::string device() const { return "world-new"; }

  // One run of the device on the run's storage: login, home, then args.
  int run(const std::string& args) {
    return runClient("--set deviceId=" + device() + " --set clock.start=10:00 --run-for 45000" + kTapLogin + " " +
                     args);
  }
  // What no run may show: an unanswered route or an unknown player, in the client's log or the server's
  // record of what it answered.
  ::testing::AssertionResult nothingUnanswered(const std::string& what) {
    rt::Value world = server->getJson("/__world");
    if (!world["unanswered"].isArray() || world["unanswered"].size() != 0)
      return ::testing::AssertionFailure() << what << ": the server answered 404 to " << rt::JSON::stringify(world);
    for (const char* bad : {"no such route", "no such player", "没有这个玩家", "\"errcode\":404"}) {
      if (out.find(bad) != std::string::npos || err.find(bad) != std::string::npos)
        return ::testing::AssertionFailure() << what << ": \"" << bad << "\" in\n" << out << err;
    }
    return ::testing::AssertionSuccess();
  }
  // The share of a 24 x 16 grid of points at which two pictures differ.
  static double differing(const fl::BitmapData& a, const fl::BitmapData& b) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        if (a.getPixel(20 + x * 40, 20 + y * 40) != b.getPixel(20 + x * 40, 20 + y * 40)) ++n;
    return n / 384.0;
  }
  // The device's uid in the world's record.
  std::string uid() const {
    rt::Value players = rt::JSON::parse(read(dir / "players.json"));
    for (const auto& key : players["players"].keys())
      if (rt::JSON::stringify(players["players"][key]["keys"]).find("mobile:" + device()) != std::string::npos)
        return key;
    return "";
  }
  rt::Value record(const std::string& id) const { return rt::JSON::parse(read(dir / "players.json"))["players"][id]; }
  // The header's name field (right of the head, top line): its light glyphs.
  static int headerGlyphs(const fl::BitmapData& home) {
    int glyphs = 0;
    for (int y = 8; y < 32; ++y)
      for (int x = 125; x < 250; ++x) {
        const uint32_t p = home.getPixel(x, y);
        glyphs += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
      }
    return glyphs;
  }
  // The second run continues the player to home: no role to make; answers home's screenshot.
  std::shared_ptr<fl::BitmapData> home(const std::string& name) {
    const int code = run("--screenshot on:MainSceneStarling:" + shot(name + "0") + " --screenshot 'on:log@ready for presses:" +
                         shot(name) + "' --at +500:close");
    EXPECT_EQ(code, 0) << err << out;
    EXPECT_TRUE(nothingUnanswered("the run to home"));
    // A player who has chosen no head picture has the default portrait: no refused picture.
    EXPECT_EQ(out.find("refused head picture"), std::string::npos) << out;
    EXPECT_NE(out.find("\"nickname\":\"" + record(uid())["role"]["nickname"].toString() + "\""), std::string::npos)
        << out;
    return fl::BitmapData::loadPng(shot(name));
  }
  // Each screen entered by its button from home, in a run of its own.
  void openEach(const fl::BitmapData& home, const std::vector<WorldScreen>& screens);
  // The role was made once and kept through every later run.
  int rolesMade() {
    int completes = 0;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items()) completes += p["route"].toString() == "main.roleInitHandler.complete";
    return completes;
  }
};

void WorldRunTest::openEach(const fl::BitmapData& home, const std::vector<WorldScreen>& screens) {
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    // The first action waits for home to take presses; the steps after it wait on their own states.
    const std::string open = s.open;
    const size_t cut = std::min(open.find(' '), open.size());
    ASSERT_EQ(run(onHomeReady(open.substr(0, cut)) + open.substr(cut) + " --screenshot +2500:" + shot(s.name) + s.after +
                  " --at +500:close"),
              0)
        << err << out;
    if (*s.module) {
      EXPECT_NE(out.find(std::string("进入模块 ") + s.module), std::string::npos) << out;
    }
    EXPECT_TRUE(nothingUnanswered(s.name));
    auto picture = fl::BitmapData::loadPng(shot(s.name));
    ASSERT_TRUE(picture);
    EXPECT_GT(differing(home, *picture), 0.2);
  }
}

TEST_F(WorldRunTest, ANewDeviceMakesItsRoleAndAtLevelOneReachesHomeAndEveryScreenItOpens) {
  // The first run: the road from the device's first start, played by the guide-following player: the
  // login, the role with the name it types, the wake-up scene and the opening, the first home visit,
  // which goes on to the world map and from there into the prologue, where the run ends.
  ASSERT_EQ(runClient("--set deviceId=world-new --set clock.start=10:00 --set follow.name=林间客"
                      " --set follow.until=CModuleWorldPrelude --run-for 300000 --follow"),
            0)
      << err << out;
  EXPECT_EQ(out.find("follow: stall: "), std::string::npos) << out;
  const size_t home0 = out.find("进入模块 CModuleMainSceneStarling\n");
  ASSERT_NE(home0, std::string::npos) << out;
  EXPECT_LT(home0, out.find("进入模块 CModuleWorldMap\n")) << out;
  EXPECT_LT(out.find("进入模块 CModuleWorldMap\n"), out.find("进入模块 CModuleWorldPrelude\n")) << out;
  EXPECT_TRUE(nothingUnanswered("first run"));
  EXPECT_EQ(out.find("refused head picture"), std::string::npos) << out;
  // The world made the player at level 1 with the typed name and kept its first home visit.
  const std::string id = uid();
  ASSERT_FALSE(id.empty()) << read(dir / "players.json");
  const rt::Value me = record(id);
  EXPECT_EQ(me["role"]["nickname"].toString(), "林间客") << rt::JSON::stringify(me["role"]);
  EXPECT_EQ(me["level"].toInt(), 1);
  EXPECT_EQ(me["guides"]["first_in"].toInt(), 1) << rt::JSON::stringify(me["guides"]);

  // The second run continues the same player: home, its header holding the name.
  auto picture = home("home");
  ASSERT_TRUE(picture);
  EXPECT_GT(headerGlyphs(*picture), 20);

  ASSERT_NO_FATAL_FAILURE(openEach(
      *picture,
      {
          {"profile", "tap:headPos", "CModulePlayerInfo", ""},
          {"achievements", "tap:895,492 --at on:achievementBtn:tap:achievementBtn", "CModuleAchViewerStarling", ""},
          {"vip", "tap:vipMC", "CModuleVip", ""},
          {"recharge", "tap:addDiamondBtn", "CModuleShop", ""},
          // The energy box, then the purchase it offers (50 diamonds for 20 energy); its result box closed.
          {"energy", "tap:addEnergyBtn", "", " --at on:buyBtn:tap:buyBtn --at on:text@msg=体力购买成功:tap:480,320"},
          {"mail", "tap:766,580", "CModuleMail", ""},
          {"friends", "tap:456,380", "CModulFriend", ""},
          {"chat", "tap:30,600", "CModuleChat", ""},
          // The story button leads a player inside the prologue back into it.
          {"story", "tap:400,150", "CModuleWorldPrelude", ""},
      }));
  EXPECT_EQ(rolesMade(), 1);
  // The energy bought is in the world's store, and its account push reached the client.
  const rt::Value after = record(id);
  EXPECT_EQ(after["diamond"].toInt(), me["diamond"].toInt() - 50) << rt::JSON::stringify(after);
  EXPECT_EQ(after["shop"]["energy"].toInt(), me["shop"]["energy"].toInt() + 20) << rt::JSON::stringify(after["shop"]);
  EXPECT_EQ(after["level"].toInt(), 1);
}

// A returning player, not the road's: the scenario makes the device's player at level 5 with the
// opening's and home's tutorials marked done, as a player who has played for days. It makes its role (the
// name the server offers), checks in on the day's check-in that home opens for it, and opens the shop (the
// globe's) and the tasks.
class WorldLivedInRunTest : public WorldRunTest {
 protected:
  std::string scenario() const override { return "world-home.json"; }
  std::string device() const override { return "world-lived-in"; }
};

TEST_F(WorldLivedInRunTest, ALevelFivePlayerChecksInAndOpensTheShopAndTheTasks) {
  ASSERT_EQ(run("--at on:startBtn:tap:closeBtn --at on:girlBtn:tap:girlBtn --at on:okBtn:tap:okBtn"
                " --at on:text@nameTxt:tap:startBtn --screenshot on:CheckinView:" + shot("checkin") +
                " --at +1500:tap:checkinBtn --at on:didCheckinLabel:close"),
            0)
      << err << out;
  EXPECT_NE(out.find("run: tap:startBtn"), std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleCheckin"), std::string::npos) << out;
  EXPECT_TRUE(nothingUnanswered("first run"));
  EXPECT_EQ(out.find("refused head picture"), std::string::npos) << out;
  const std::string id = uid();
  ASSERT_FALSE(id.empty()) << read(dir / "players.json");
  const rt::Value me = record(id);
  ASSERT_FALSE(me["role"]["nickname"].toString().empty());
  EXPECT_EQ(me["role"]["gender"].toInt(), 1);
  EXPECT_EQ(me["level"].toInt(), 5);
  EXPECT_EQ(me["checkin"]["days"].toInt(), 1) << rt::JSON::stringify(me["checkin"]);
  // The second run continues the same player: no role to make, the day's check-in done, home.
  auto picture = home("home");
  ASSERT_TRUE(picture);
  EXPECT_GT(headerGlyphs(*picture), 20);
  ASSERT_NO_FATAL_FAILURE(openEach(*picture, {
                                                 {"shop", "tap:85,290", "CModuleShop", ""},
                                                 {"tasks", "tap:658,580", "CModuleActiveTask", ""},
                                             }));
  EXPECT_EQ(rolesMade(), 1);
  // One check-in, on the first run's day.
  EXPECT_EQ(record(id)["checkin"]["days"].toInt(), 1) << rt::JSON::stringify(record(id)["checkin"]);
}

}  // namespace
