// A brand-new device in the local server's world, as process runs on one world database: the device
// logs in, makes a role (the name the server offers) and checks in on the day's check-in that home opens
// for it; a second run continues the same player to home, whose header shows the chosen name; then, one
// run each, every screen a level-5 player opens from home by its button: profile, achievements (from
// the menu), shop (the globe's), VIP, recharge (the header's diamond button), energy purchase (the
// header's energy button, then its purchase), mail, friends, chat, tasks and story. Each screen is
// entered, its screenshot differs from home, and neither the client nor the server met an unanswered
// route ("no such route", 404) or an unknown player. The scenario's new players start past the opening's
// tutorials, at level 5 (today's client cannot yet play a level-1 player's tutorials to home).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class WorldRunTest : public ClientRunTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startServer("world", "world-home.json")); }

  // One run of the device "world-new" on the run's storage: login, home, then args.
  int run(const std::string& args) {
    return runClient("--set deviceId=world-new --set clock.start=10:00 --run-for 45000"
                     " --at on:loginInByMobileButton:tap:loginInByMobileButton " + args);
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
};

struct WorldScreen {
  const char* name;
  const char* open;    // the steps from home that open it
  const char* module;  // the module entered
  const char* after;   // steps after its screenshot, before the run closes
};

TEST_F(WorldRunTest, ANewDeviceMakesItsRoleReachesHomeAndEveryHomeScreenOpens) {
  // The first run: the role (its naming step fills in a name the server offers), the day's check-in
  // that home opens for the new player, home.
  ASSERT_EQ(run("--at on:startBtn:tap:closeBtn --at on:girlBtn:tap:girlBtn --at on:okBtn:tap:okBtn"
                " --at on:text@nameTxt:tap:startBtn --screenshot on:CheckinView:" + shot("checkin") +
                " --at +1500:tap:checkinBtn --at +2500:close"),
            0)
      << err << out;
  EXPECT_NE(out.find("run: tap:startBtn"), std::string::npos) << out;
  EXPECT_NE(out.find("进入模块 CModuleCheckin"), std::string::npos) << out;
  EXPECT_TRUE(nothingUnanswered("first run"));
  // The second run continues the same player: no role to make, the day's check-in done, home.
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home0") + " --screenshot +3000:" + shot("home") +
                " --at +500:close"),
            0)
      << err << out;
  EXPECT_TRUE(nothingUnanswered("second run"));
  // The world made the player with the chosen name, kept its check-in, and the account the client got
  // carries that name.
  rt::Value players = rt::JSON::parse(read(dir / "players.json"));
  std::string uid;
  for (const auto& key : players["players"].keys())
    if (rt::JSON::stringify(players["players"][key]["keys"]).find("mobile:world-new") != std::string::npos) uid = key;
  ASSERT_FALSE(uid.empty()) << rt::JSON::stringify(players);
  rt::Value me = players["players"][uid];
  const std::string name = me["role"]["nickname"].toString();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(me["role"]["gender"].toInt(), 1);
  EXPECT_EQ(me["level"].toInt(), 5);
  EXPECT_EQ(me["checkin"]["days"].toInt(), 1) << rt::JSON::stringify(me["checkin"]);
  EXPECT_NE(out.find("\"nickname\":\"" + name + "\""), std::string::npos) << name << "\n" << out;
  auto home = fl::BitmapData::loadPng(shot("home"));
  ASSERT_TRUE(home);
  // The header's name field (right of the head, top line) holds the name's light glyphs.
  int glyphs = 0;
  for (int y = 8; y < 32; ++y)
    for (int x = 125; x < 250; ++x) {
      const uint32_t p = home->getPixel(x, y);
      glyphs += ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0;
    }
  EXPECT_GT(glyphs, 20);

  const std::vector<WorldScreen> screens = {
      {"profile", "--at +2500:tap:60,60", "CModulePlayerInfo", ""},
      {"achievements", "--at +2500:tap:895,492 --at +2500:tap:achievementBtn", "CModuleAchViewerStarling", ""},
      {"shop", "--at +2500:tap:85,290", "CModuleShop", ""},
      {"vip", "--at +2500:tap:vipMC", "CModuleVip", ""},
      {"recharge", "--at +2500:tap:addDiamondBtn", "CModuleShop", ""},
      // The energy box, then the purchase it offers (50 diamonds for 20 energy); its result box closed.
      {"energy", "--at +2500:tap:addEnergyBtn", "", " --at +100:tap:buyBtn --at +2000:tap:480,320"},
      {"mail", "--at +2500:tap:766,580", "CModuleMail", ""},
      {"friends", "--at +2500:tap:456,380", "CModulFriend", ""},
      {"chat", "--at +2500:tap:30,600", "CModuleChat", ""},
      {"tasks", "--at +2500:tap:658,580", "CModuleActiveTask", ""},
      {"story", "--at +2500:tap:400,150", "CModuleWorldMap", ""},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(run(std::string("--at on:MainSceneStarling:move:0,0 ") + s.open + " --screenshot +2500:" + shot(s.name) +
                  s.after + " --at +500:close"),
              0)
        << err << out;
    if (*s.module) {
      EXPECT_NE(out.find(std::string("进入模块 ") + s.module), std::string::npos) << out;
    }
    EXPECT_TRUE(nothingUnanswered(s.name));
    auto picture = fl::BitmapData::loadPng(shot(s.name));
    ASSERT_TRUE(picture);
    EXPECT_GT(differing(*home, *picture), 0.2);
  }
  // The role was made once and kept through every later run.
  int completes = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items())
    if (p["route"].toString() == "main.roleInitHandler.complete") ++completes;
  EXPECT_EQ(completes, 1);
  // The energy bought is in the world's store, and its account push reached the client.
  rt::Value after = rt::JSON::parse(read(dir / "players.json"))["players"][uid];
  EXPECT_EQ(after["diamond"].toInt(), me["diamond"].toInt() - 50) << rt::JSON::stringify(after);
  EXPECT_EQ(after["shop"]["energy"].toInt(), me["shop"]["energy"].toInt() + 20) << rt::JSON::stringify(after["shop"]);
  // One check-in, on the first run's day.
  EXPECT_EQ(after["checkin"]["days"].toInt(), 1) << rt::JSON::stringify(after["checkin"]);
}

}  // namespace
