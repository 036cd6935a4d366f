// The special events end to end: the kestrove program run headless as "event-owner" against the local
// test server over real sockets, checked on its screenshots, its log and what the server received and
// kept. From the home's event entrance (the first event's drama not yet seen: the drama plays first) the
// event screen opens over its dimmed background with the first card and the strip; a swipe turns to the
// second event (its fight information asked, its few hit points in red), a strip tap to the third (the
// killed event's end state); back on the first, its first fight is played to its win, and back from the
// result the server has the trigger, the update push reloads the list on the same event, the cool-down
// counts and its paid reset ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class EventsRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("events", "home.json"); }
  // The session packages received, oldest first: their routes and bodies.
  std::vector<std::pair<std::string, rt::Value>> received() {
    std::vector<std::pair<std::string, rt::Value>> all;
    const rt::Value packages = server->sessionReceived();
    for (const auto& p : packages.items())
      if (p["type"].toString() == "data") all.emplace_back(p["route"].toString(), p["msg"]);
    return all;
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  static int differing(const fl::BitmapData& a, const fl::BitmapData& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
    return n;
  }
  static bool near(uint32_t p, uint32_t want) {
    for (int shift : {16, 8, 0})
      if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 2) return false;
    return true;
  }
};

const std::string H = "main.specialEventHandler.";

// The sample art's colours: the background dimmed to half, the event name, the red remaining hit points,
// the end picture, the reset button.
constexpr uint32_t kDimmedBg = 0x0C1220, kName = 0xFFE080, kRed = 0xFF0000, kOver = 0x8A1010, kReset = 0xC08030;

TEST_F(EventsRunTest, TheEventScreenAFirstFightAndItsUpdatePush) {
  ASSERT_EQ(runClient("--set deviceId=event-owner --run-for 90000"
                      " --at on:loginInByMobileButton:tap:loginInByMobileButton --screenshot on:MainSceneStarling:" +
                      shot("home") + " --at on:btn_ms_specialEvent:tap:btn_ms_specialEvent --at on:DramaDialogView2:tap:480,600"
                      " --screenshot on:joinBtn:" + shot("screen0") + " --screenshot +1500:" + shot("screen") +
                      " --at +100:press:700,300 --at +33:move:600,300 --at +33:move:450,300 --at +33:move:300,300"
                      " --at +33:move:200,300 --at +33:release:200,300 --screenshot +2000:" + shot("page2") +
                      " --at +100:tap:312,574 --screenshot +2000:" + shot("killed") +
                      " --at +100:tap:82,574 --screenshot +2000:" + shot("page1") +
                      " --at +100:tap:joinBtn --screenshot on:entrustButton:" + shot("battle") +
                      " --at +2500:tap:entrustButton --at on:confirmBtn:tap:confirmBtn"
                      " --screenshot on:backToHallBtn:" + shot("result") + " --at +500:tap:backToHallBtn"
                      " --screenshot +3000:" + shot("cd1") + " --screenshot +1000:" + shot("cd2") +
                      " --at +100:tap:resetBtn --at on:confirmBtn:tap:confirmBtn --screenshot +2000:" + shot("reset") +
                      " --at +100:close"),
            0)
      << err << out;
  auto screen = fl::BitmapData::loadPng(shot("screen")), page2 = fl::BitmapData::loadPng(shot("page2")),
       killed = fl::BitmapData::loadPng(shot("killed")), cd1 = fl::BitmapData::loadPng(shot("cd1")),
       cd2 = fl::BitmapData::loadPng(shot("cd2")), reset = fl::BitmapData::loadPng(shot("reset"));
  ASSERT_TRUE(screen && page2 && killed && cd1 && cd2 && reset);

  // The drama of the first event before the screen, the server told it was seen.
  EXPECT_NE(out.find("进入模块 CModuleDRAMA"), std::string::npos) << out;
  // The screen: the dim layer over the background beside the list, the first card's name; its full hit
  // points are not red; the second card's 8 of 200 are.
  EXPECT_TRUE(near(screen->getPixel(920, 100), kDimmedBg)) << std::hex << screen->getPixel(920, 100);
  EXPECT_GT(count(*screen, kName, 117, 60, 517, 92), 20);
  EXPECT_EQ(count(*screen, kRed, 297, 118, 417, 150), 0);
  EXPECT_GT(count(*page2, kRed, 297, 118, 417, 150), 10);
  // The killed event: its end picture.
  EXPECT_GT(count(*killed, kOver, 657, 54, 857, 114), 2000) << count(*killed, kOver, 0, 0, 960, 640);
  EXPECT_EQ(count(*page2, kOver, 657, 54, 857, 114), 0);
  // The cool-down counts after the fight (the seconds differ a second later); the reset ends it and goes.
  EXPECT_GT(differing(*cd1, *cd2, 560, 6, 710, 34), 10);
  EXPECT_GT(count(*cd2, kReset, 720, 3, 840, 37), 1000);
  EXPECT_EQ(count(*reset, kReset, 720, 3, 840, 37), 0);

  // What the server received, in order: each page's fight information, the fight, the trigger after the
  // result, the list reloaded by the update push with the first event asked again, the reset.
  const auto all = received();
  std::vector<std::string> asked;
  size_t fight = all.size(), trigger = all.size(), reload = all.size(), again = all.size(), kill = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [route, body] = all[i];
    if (route == H + "getEvtFightInfo" && fight == all.size()) asked.push_back(body["event_order_id"].toString());
    if (route == H + "fight" && fight == all.size()) fight = i;
    if (i > fight && route == H + "trigerEvent" && trigger == all.size()) trigger = i;
    if (i > fight && route == H + "getEventList" && reload == all.size()) reload = i;
    if (i > reload && route == H + "getEvtFightInfo" && again == all.size()) {
      again = i;
      EXPECT_EQ(body["event_order_id"].toString(), "101");
    }
    if (route == H + "killCoolDown") kill = i;
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "101");
  EXPECT_EQ(asked.back(), "101");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "102"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "103"), asked.end());
  ASSERT_LT(fight, all.size());
  EXPECT_EQ(all[fight].second["event_order_id"].toString(), "101");
  EXPECT_LT(trigger, all.size());
  EXPECT_LT(again, all.size());
  EXPECT_LT(again, kill);
  EXPECT_NE(out.find("进入模块 CModuleBattle\n"), std::string::npos) << out;
  EXPECT_NE(out.find("route: special_event_update"), std::string::npos) << out;

  // The server kept the drama seen, the won fight's damage and the paid reset.
  const rt::Value kept = server->getJson("/__events?uid=2841");
  EXPECT_EQ(kept["events"][0]["drama_played"]["2841"].toInt(), 1);
  EXPECT_EQ(kept["events"][0]["left_hp"].toInt(), 60);
  EXPECT_EQ(kept["coolDownEnd"].toInt(), 0);
  EXPECT_EQ(kept["diamond"].toInt(), 180);
}

}  // namespace
