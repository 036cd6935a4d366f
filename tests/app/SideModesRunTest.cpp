// The tower with its award draw and the dig, end to end: the kestrove program run headless as
// "side-modes" against the local test server over real sockets, checked on its screenshots, its log and
// what the server received and kept. The tower's sixth floor is won (computed, skipped: played out by
// the time-out's default, which side-modes' deck wins), the draw opens over the result: a free flip (its rare card offered to share, the dialog closed), a paid one
// after the question, leaving reveals the rest and goes 3 s later; the tower shows the new floor and the
// free reset empties it. From the home's dig chest: the introduction, the finished digger collected, the
// second digger sent, its time running, sped up and collected.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

class SideModesRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("sidemodes", "home.json"); }
  int run(const std::string& steps) {
    return runClient("--set deviceId=side-modes --run-for 90000" + kTapLogin + " " +
                     steps + " --at +100:close");
  }
  // The bodies of the session packages of a route, oldest first.
  std::vector<rt::Value> sent(const std::string& route) {
    std::vector<rt::Value> bodies;
    const rt::Value all = server->sessionReceived();
    for (const auto& p : all.items())
      if (p["type"].toString() == "data" && p["route"].toString() == route) bodies.push_back(p["msg"]);
    return bodies;
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  static ::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const auto& t : parts) {
      size_t at = text.find(t, from);
      if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << t << "\" not in order";
      from = at + t.size();
    }
    return ::testing::AssertionSuccess();
  }
};

// The sample art's colours: the first card back, the energy bar's fill.
constexpr uint32_t kBack1 = 0xC03030, kEnergyFill = 0x1E8A30;

TEST_F(SideModesRunTest, ATowerFloorWonOpensTheDrawThenTheTowerShowsItAndResets) {
  // Floor 6 next: a won sixth floor carries the draw.
  server->control("/__tower", rt::JSON::parse(R"({"uid": "2781", "chapter": 3, "progress": 5})"));
  ASSERT_EQ(run("--at on:MainSceneStarling:enter:CModuleWorldMap --at on:stageMC3:tap:stageMC3"
                " --at +2500:tap:towerBtn --screenshot on:playBtn:" + shot("tower0") + " --screenshot +1000:" +
                shot("tower") + " --at +100:tap:playBtn --screenshot on:entrustButton:" + shot("battle") +
                " --at 'on:log@the cards of the round are in:tap:skipButton' --at on:confirmBtn:tap:confirmBtn"
                " --screenshot on:cardback1:" + shot("draw0") + " --screenshot +1500:" + shot("draw") +
                " --at +100:tap:cardback1 --at on:sendWXBtn:tap:closeBtn --screenshot +2500:" + shot("free") +
                " --at +100:tap:cardback2"
                " --at +500:tap:confirmBtn --screenshot +2500:" + shot("paid") + " --at +100:tap:completeBtn"
                " --at +500:tap:confirmBtn --screenshot +1500:" + shot("revealed") + " --at +3000:tap:backToHallBtn"
                " --screenshot +2000:" + shot("back") + " --at +100:tap:resetBtn --at +500:tap:confirmBtn"
                " --screenshot +1500:" + shot("reset")),
            0)
      << err << out;
  auto tower = fl::BitmapData::loadPng(shot("tower")), draw = fl::BitmapData::loadPng(shot("draw")),
       free = fl::BitmapData::loadPng(shot("free")), paid = fl::BitmapData::loadPng(shot("paid")),
       back = fl::BitmapData::loadPng(shot("back")), reset = fl::BitmapData::loadPng(shot("reset"));
  ASSERT_TRUE(tower && draw && free && paid && back && reset);
  // The tower: energy 30 of 50 fills three fifths of the 220-point bar.
  EXPECT_EQ(count(*tower, kEnergyFill, 330, 382, 580, 383), 132);
  // The free flip turned the first back into the drawn card's face; the paid one the second back.
  EXPECT_GT(count(*draw, kBack1, 140, 200, 320, 420), 30000);
  EXPECT_LT(count(*free, kBack1, 140, 200, 320, 420), 30000);
  // The face (291 wide) shows whole where the back was: no neighbouring back lies over a part of it, so
  // across the middle at least its width of a row changed with the flip.
  EXPECT_GE(differing(*draw, *free, 0, 300, 960, 301), 285);
  EXPECT_GT(differing(*free, *paid, 385, 200, 575, 420), 10000);
  // Back on the tower: the floor and the power (50, then 53 after the push and the win) drawn anew;
  // the free reset empties the tower and uses the day's reset.
  EXPECT_GT(differing(*tower, *back, 140, 190, 260, 300), 50);
  EXPECT_GT(differing(*tower, *back, 340, 220, 400, 260), 20);
  EXPECT_GT(differing(*back, *reset, 140, 190, 260, 300), 50);
  EXPECT_GT(differing(*back, *reset, 570, 440, 630, 470), 10);
  // The draw left 3 s after the reveal (the result beneath it then goes back to the tower).
  EXPECT_TRUE(inOrder(out, {"进入模块 CModuleGetCard", "run: tap:completeBtn", "run: tap:confirmBtn",
                            "退出模块 CModuleGetCard", "run: tap:backToHallBtn", "run: tap:resetBtn"}))
      << out;

  auto challenges = sent("main.towerHandler.challengeLevel");
  ASSERT_EQ(challenges.size(), 1u);
  EXPECT_EQ(challenges[0]["levelId"].toInt(), 6);
  auto draws = sent("main.towerHandler.getAward2");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0]["index"].toInt(), 1);
  EXPECT_EQ(draws[1]["index"].toInt(), 2);
  EXPECT_EQ(sent("main.towerHandler.completeTowerCardAward").size(), 1u);
  EXPECT_EQ(sent("main.towerHandler.resetOneTowerByDaimand").size(), 1u);
  rt::Value player = server->getJson("/__tower?uid=2781");
  EXPECT_EQ(player["tower"]["3"]["progress"].toInt(), 0);
  EXPECT_EQ(player["tower"]["3"]["power"].toInt(), 53);
  EXPECT_EQ(player["tower"]["3"]["resetNum"].toInt(), 1);
  EXPECT_EQ(player["diamond"].toInt(), 80);  // the second draw's 20
  EXPECT_FALSE(player["award"]["pending"].truthy());
}

TEST_F(SideModesRunTest, TheDigFromTheHomeChestCollectsSendsSpeedsUpAndCollects) {
  // The chest shows once the home has the dig record; the speech panels go at a tap on them.
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:700,435") +
                " --screenshot on:CModuleDig:" + shot("dig0") + " --screenshot +1500:" + shot("intro") +
                " --at +100:tap:300,60 --at +300:tap:300,60 --at +300:tap:300,60 --at +300:tap:300,60"
                " --screenshot +800:" + shot("accept") + " --at +100:tap:acceptButton --at +1000:tap:480,320"
                " --at +800:tap:360,200 --at +500:tap:digButton --screenshot +1000:" + shot("t1") +
                " --screenshot +1000:" + shot("t2") + " --at +100:tap:speedupButton --at +500:tap:confirmBtn"
                " --screenshot +1000:" + shot("done") + " --at +100:tap:acceptButton --screenshot +1000:" + shot("free")),
            0)
      << err << out;
  auto intro = fl::BitmapData::loadPng(shot("intro")), accept = fl::BitmapData::loadPng(shot("accept")),
       t1 = fl::BitmapData::loadPng(shot("t1")), t2 = fl::BitmapData::loadPng(shot("t2")),
       done = fl::BitmapData::loadPng(shot("done")), free = fl::BitmapData::loadPng(shot("free"));
  ASSERT_TRUE(intro && accept && t1 && t2 && done && free);
  // The introduction's panel, then the finished first digger's collect state.
  EXPECT_GT(differing(*intro, *accept, 10, 300, 230, 500), 20000);
  // The second digger's time runs: its text differs a second later; sped up, it waits to be collected.
  EXPECT_GT(differing(*t1, *t2, 200, 60, 500, 88), 10);
  EXPECT_GT(differing(*t2, *done, 250, 300, 470, 500), 20000);
  EXPECT_GT(differing(*done, *free, 250, 300, 470, 500), 20000);

  auto digs = sent("main.digHandler.doDig");
  ASSERT_EQ(digs.size(), 1u);
  EXPECT_EQ(digs[0]["digid"].toString(), "3_2");
  EXPECT_EQ(sent("main.digHandler.speedup").size(), 1u);
  EXPECT_EQ(sent("main.digHandler.acceptDig").size(), 2u);
  // An hour's dig, sped up: ceil(60 / 10) periods at 2 diamonds.
  EXPECT_EQ(server->getJson("/__tower?uid=2781")["diamond"].toInt(), 88);
}

}  // namespace
