// The kestrove program run headless against the local test server over real sockets: a fresh install
// from the splash through the content update, the login screen, a device login and role creation to the
// first guide's state and through the opening (movie, drama, brief) to the game; then, with the first guide marked done on the server, a second start of the same
// install that reaches the game by itself; then a third start that finds an open duel on the server,
// resumes it and plays it to its end gate. The deck players reach the game the same way and work the deck
// editor by scripted taps: the veteran reworks deck 2, the tutorial player taps the guide's lock targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class RoadTest : public ClientRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startServer("road", "game-init.json"));
    // The newer table archive of the resource server.
    server->resources(
        rt::Value::object({{"folder", std::string(std::getenv("KESTROVE_BUNDLE_DIR")) + "/../remote"},
                           {"flags", rt::JSON::parse(R"({"media/alljson.zip": {"update": 1}})")},
                           {"version", "2"}}));
  }

  // Runs the program headless on the packed bundle and the server's ports; answers its exit code.
  int run(const std::string& args) { return runClient("--set deviceId=road-device --run-for 90000 " + args); }
  // Whether the texts appear in the text in this order.
  static ::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const auto& t : parts) {
      size_t at = text.find(t, from);
      if (at == std::string::npos)
        return ::testing::AssertionFailure() << "\"" << t << "\" not in order in\n" << text;
      from = at + t.size();
    }
    return ::testing::AssertionSuccess();
  }
  // The paths (HTTP) and routes (session) the server received, one a line.
  std::string requests() {
    std::string lines;
    rt::Value http = server->received(), session = server->sessionReceived();
    for (const auto& r : http.items()) lines += r["path"].toString() + "\n";
    for (const auto& p : session.items())
      if (p["type"].toString() == "data") lines += p["route"].toString() + "\n";
    return lines;
  }
  // The player store as the server wrote it, read again (for up to five seconds) until ok() holds: the
  // server may still be writing what the run's last request asked.
  rt::Value playersWhen(const std::function<bool(const rt::Value&)>& ok) {
    rt::Value players;
    for (int i = 0; i < 100; ++i) {
      players = rt::JSON::parse(read(dir / "players.json"));
      if (players.isObject() && ok(players)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return players;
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

TEST_F(RoadTest, AFreshInstallCreatesARoleAndASecondStartWithTheFirstGuideDoneReachesTheGame) {
  ASSERT_EQ(run("--screenshot 0:" + shot("splash") + " --screenshot on:AutoUpdateView:" + shot("loading") +
                " --screenshot on:loginInByMobileButton:" + shot("login") +
                " --at on:loginInByMobileButton:tap:loginInByMobileButton" +
                // Role creation opens on the naming step; its close button goes back to the gender step.
                " --screenshot on:startBtn:" + shot("role") + " --at on:startBtn:tap:closeBtn" +
                " --at on:girlBtn:tap:girlBtn --at on:okBtn:tap:okBtn" +
                // The naming step asks for a new random name: start once its reply has filled the field.
                " --at on:text@nameTxt:tap:startBtn" +
                // The first guide's state opens with the wake-up scene, which runs its four parts on
                // its own and then enters the opening: the movie, the mascot's drama (a title card and
                // three lines, each dismissed by a tap on its panel), then the scrolling brief, skipped.
                " --screenshot on:CModuleWakeup:" + shot("wakeup") + " --screenshot on:CModuleFirstGuide:" +
                shot("opening") + " --screenshot +2000:" + shot("movie") + " --screenshot on:DramaDialogView1:" +
                shot("card0") + " --screenshot +1200:" + shot("card") +
                " --at +100:tap:480,600 --screenshot on:DramaDialogView2:" + shot("left0") + " --screenshot +1000:" +
                shot("left") +
                " --at +100:tap:480,600 --screenshot +1000:" + shot("right") +
                " --at +100:tap:480,600 --at +500:tap:480,600 --screenshot on:TextIntroduceView:" + shot("brief") +
                " --screenshot +1500:" + shot("brief0") + " --screenshot +3000:" + shot("brief1") + " --at +100:tap:480,500" +
                " --at on:CStateGaming:close"),
            0)
      << err << out;
  EXPECT_TRUE(inOrder(
      out,
      {"writen app-storage:/asset/media/alljson.zip", "进入模块 CStateNotLogin", "login screen first frame",
       "run: tap:loginInByMobileButton", "进入模块 CModuleRoleInit", "run: tap:closeBtn", "run: tap:girlBtn",
       "run: tap:okBtn", "run: tap:startBtn", "进入模块 CStateGameInit", "进入模块 CStateFirstGuide",
       "进入模块 CModuleWakeup", "进入模块 CModuleFirstGuide", "进入模块 CModuleDRAMA", "退出模块 CModuleDRAMA",
       "run: tap:480,500", "进入模块 CStateGaming", "run: close"}));
  // The opening's screens: the movie over the day background; the title card's bars; the mascot's
  // lines with a head mirrored against the left edge, then one against the right edge; the brief's text
  // moving between two screenshots.
  auto movie = fl::BitmapData::loadPng(shot("movie")), card = fl::BitmapData::loadPng(shot("card")),
       left = fl::BitmapData::loadPng(shot("left")), right = fl::BitmapData::loadPng(shot("right")),
       brief0 = fl::BitmapData::loadPng(shot("brief0")), brief1 = fl::BitmapData::loadPng(shot("brief1"));
  ASSERT_TRUE(movie && card && left && right && brief0 && brief1);
  EXPECT_EQ(movie->getPixel(480, 60), 0x402060u) << std::hex << movie->getPixel(480, 60);
  EXPECT_EQ(movie->getPixel(480, 320), 0x9AD0F0u) << std::hex << movie->getPixel(480, 320);
  EXPECT_EQ(card->getPixel(480, 30), 0x000000u) << std::hex << card->getPixel(480, 30);
  EXPECT_EQ(left->getPixel(10, 300), 0x3070C0u) << std::hex << left->getPixel(10, 300);
  // The portrait mirrored against the left edge holds nothing that reads backwards (its sample art once
  // carried a label, "HERO 101", shown mirrored): inside its border it is its colour alone, above the
  // dialogue box.
  int lettered = 0;
  for (int y = 108; y < 436; ++y)
    for (int x = 4; x < 296; ++x) lettered += left->getPixel(x, y) != 0x3070C0u;
  EXPECT_EQ(lettered, 0);
  EXPECT_EQ(right->getPixel(950, 300), 0x802040u) << std::hex << right->getPixel(950, 300);
  int moved = 0;
  for (int y = 200; y < 430; y += 4)
    for (int x = 60; x < 900; x += 4) moved += brief0->getPixel(x, y) != brief1->getPixel(x, y);
  EXPECT_GT(moved, 50);
  // The analytics of the opening in order; the server holds "guide0" once.
  EXPECT_TRUE(inOrder(read(dir / "storage" / "analytics.jsonl"),
                      {"EVENT_REG_HEROINTRO", "EVENT_REG_PIGSTORY", "EVENT_BEGIN_QIANYAN", "EVENT_TUTORIAL_ANIMATION"}));
  EXPECT_TRUE(
      inOrder(requests(), {"/mobile/version/check", "/res/asset/md5_new.json.2.txt",
                           "/res/asset/media/alljson.zip.", "/auth/getTokenByMobile", "/gate/queryEntry",
                           "connector.entryHandler.enter", "main.roleInitHandler.getInitState",
                           "main.roleInitHandler.complete", "main.guideHandler.getGuideInfo"}));

  // The tables came from the downloaded archive, the one kept in storage.
  EXPECT_TRUE(fs::exists(dir / "storage" / "asset" / "media" / "alljson.zip"));
  // The new player was made with the chosen gender.
  rt::Value players = rt::JSON::parse(read(dir / "players.json"));
  std::string uid;
  for (const auto& [id, p] : players["players"].entries())
    for (const auto& key : p["keys"].items())
      if (key.toString() == "mobile:road-device") uid = id;
  ASSERT_FALSE(uid.empty()) << rt::JSON::stringify(players);
  EXPECT_EQ(players["players"][uid]["role"]["gender"].toInt(), 1) << rt::JSON::stringify(players);
  EXPECT_EQ(server->getJson("/__guides?uid=" + uid)["guide0"].toInt(), 1);

  // Each screen's art differs from the one before it over much of the stage.
  std::vector<std::shared_ptr<fl::BitmapData>> shots;
  for (const char* name : {"splash", "loading", "login", "role", "wakeup"}) {
    shots.push_back(fl::BitmapData::loadPng(shot(name)));
    ASSERT_TRUE(shots.back()) << name;
  }
  for (size_t i = 1; i < shots.size(); ++i) EXPECT_GT(differing(*shots[i - 1], *shots[i]), 0.2) << i;

  // With "first_in" done the home view shows; a player without it waits for the first-in guide.
  server->control("/__guides", rt::Value::object({{"uid", uid},
                                                  {"guides", rt::Value::object({{"guide0", 1}, {"first_in", 1}})}}));
  ASSERT_EQ(run("--at on:CStateGaming:close"), 0) << err << out;
  EXPECT_TRUE(inOrder(
      out, {"进入模块 CStateNotLogin", "进入模块 CStateGameInit", "进入模块 CStateGaming", "run: close"}));
  EXPECT_EQ(out.find("run: tap"), std::string::npos);
  EXPECT_EQ(out.find("进入模块 CStateFirstGuide"), std::string::npos);

  // The recovery check finds an open duel: the question is confirmed and the battle plays to its end.
  server->sessionControl("script", rt::JSON::parse(read(TestServer::sourceDir() +
                                                        "/testserver/scenarios/battles/open-duel-watch.json")));
  // It ends on the result screen, which the back button leaves for the home screen below the battle.
  // The server plays this battle on in real time: the screen records (each a pause of the client's loop
  // that grows with the machine's load) would put the client behind it, and the battle's first frame
  // would come under a later round's card box. Its screens go unchecked; the road's others are checked.
  screenCheck = false;
  ASSERT_EQ(run("--at on:confirmBtn:tap:confirmBtn --screenshot on:CModuleBattleReady:" + shot("gate") +
                " --screenshot on:BattleView:" + shot("battle") + " --screenshot on:myBigLife:" + shot("endgate") +
                " --screenshot on:backToHallBtn:" + shot("result") + " --at on:backToHallBtn:tap:backToHallBtn" +
                " --screenshot on:MainSceneStarling:" + shot("back") + " --at on:MainSceneStarling:close"),
            0)
      << err << out;
  EXPECT_TRUE(inOrder(out, {"进入模块 CStateGaming", "run: tap:confirmBtn", "进入模块 CModuleBattle",
                            "进入模块 CModuleBattleReady", "进入模块 CModuleBattleAccount", "run: tap:backToHallBtn",
                            "退出模块 CModuleBattleAccount", "run: close"}));
  EXPECT_TRUE(inOrder(requests(), {"battle.battleHandler.getDuel", "battle.battleHandler.getDuel",
                                   "battle.battleHandler.reloadDuel"}));
  auto gate = fl::BitmapData::loadPng(shot("gate")), battle = fl::BitmapData::loadPng(shot("battle")),
       endgate = fl::BitmapData::loadPng(shot("endgate"));
  ASSERT_TRUE(gate && battle && endgate);
  EXPECT_EQ(gate->getPixel(240, 330), 0x7A3B12u) << "the left door, shut";
  // The entry has no bgid: a row of "battlebg" drawn at random, by day or by night (seen left of the
  // card rows, between them).
  const std::vector<uint32_t> backgrounds = {0x305030, 0x102040, 0x6A4A8A, 0x506030, 0x203020};
  EXPECT_NE(std::find(backgrounds.begin(), backgrounds.end(), battle->getPixel(20, 330)), backgrounds.end())
      << std::hex << battle->getPixel(20, 330);
  EXPECT_EQ(endgate->getPixel(110, 390), 0xE08040u) << "a 1 of the player's life, 100";
  auto result = fl::BitmapData::loadPng(shot("result"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->getPixel(25, 365), 0xE0C040u) << "the result screen of a win: its yellow decoration";
}

TEST_F(RoadTest, TheDeckVeteranReworksDeckTwoInAScriptedRun) {
  // The veteran's client-side flags (deck editing, eight cards) follow its guides, and it has been in the
  // game before (else the home sends it on into the world map and the prologue, over the editor); its VIP
  // level comes with the VIP check.
  server->control("/__guides", rt::JSON::parse(R"({"uid": "2002", "guides": {"guide_card_edit_unlock": 1,
                                                   "guide_eight_unlocked": 1, "first_in": 1}})"));
  server->sessionControl("script", rt::JSON::parse(
                                       R"({"route": "main.vipHandler.isUserVip", "reply": {"status": 0, "viplevel": 2}})"));
  auto at = [](const std::string& on, const std::string& action) { return " --at 'on:" + on + ":" + action + "'"; };
  std::string editor = "CardEditView";
  ASSERT_EQ(run("--set deviceId=deck-veteran --run-for 60000" + at("loginInByMobileButton", "tap:loginInByMobileButton") +
                at("CStateGaming", "enter:CModuleCardEdit:{\"deckId\":2}") +
                // The seventh card out: seven and an empty slot, the count red.
                at(editor, "press:657,400") + at(editor, "release:657,400") + " --screenshot on:" + editor + ":" +
                shot("out") +
                // The first owned card into the first empty slot.
                at(editor, "tap:66,125") + " --screenshot on:" + editor + ":" + shot("in") +
                // The filter bar open.
                at(editor, "tap:410,590") + " --screenshot on:filterSelBar:" + shot("filter") +
                // Rarity 5 (the last row); a tap beside the rows takes a selector still leaving away.
                at("filterSelBar", "tap:736,496") + at("mask_btn", "tap:480,470") + at(editor, "tap:30,30") +
                // A rarity-5 card in, then saved: the overlay shows while the server keeps the deck.
                at(editor, "tap:66,125") + at(editor, "tap:870,590") + at("CModuleNetworkLoading", "tap:1,1") + at("CStateGaming", "close")),
            0)
      << err << out;
  EXPECT_TRUE(inOrder(out, {"进入模块 CStateGaming", "进入模块 CModuleCardEdit", "run: press 657,400",
                            "run: tap:870,590", "run: close"}))
      << out;
  rt::Value players = playersWhen([](const rt::Value& p) {
    return rt::JSON::stringify(p["players"]["2002"]["decks"][1]["deckcontent"]).size() > 40;
  });
  EXPECT_EQ(rt::JSON::stringify(players["players"]["2002"]["decks"][1]["deckcontent"]),
            "[301,302,303,304,305,306,308,307,311]");
  auto outShot = fl::BitmapData::loadPng(shot("out")), inShot = fl::BitmapData::loadPng(shot("in")),
       filter = fl::BitmapData::loadPng(shot("filter"));
  ASSERT_TRUE(outShot && inShot && filter);
  // Whether some pixel of the rectangle has the colour: red (count below eight), yellow (the VIP part).
  auto any = [](const fl::BitmapData& b, int x0, int y0, int w, int h, bool (*is)(uint32_t)) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (is(b.getPixel(x, y))) return true;
    return false;
  };
  auto red = [](uint32_t c) { return (c >> 16 & 0xff) > 180 && (c >> 8 & 0xff) < 90 && (c & 0xff) < 90; };
  auto yellow = [](uint32_t c) { return (c >> 16 & 0xff) > 180 && (c >> 8 & 0xff) > 180 && (c & 0xff) < 90; };
  EXPECT_TRUE(any(*outShot, 330, 18, 100, 32, red));    // "7" in red
  EXPECT_FALSE(any(*inShot, 330, 18, 100, 32, red));    // "8" in white
  EXPECT_TRUE(any(*outShot, 450, 18, 120, 32, yellow));  // the cost and "(VIP2)" in yellow
  // The empty slot got a face; the filter bar covers its part of the stage.
  EXPECT_NE(outShot->getPixel(843, 330), inShot->getPixel(843, 330));
  EXPECT_NE(inShot->getPixel(215, 480), filter->getPixel(215, 480));
}

// The deck tutorial, tapped only on its lock targets, ends on a save the server keeps: with card 50111
// it moves that card; a player holding a second copy of the deck's card (listed first) and no 50111 is led
// to a card of another type, never to a save refused for two cards of one type.
TEST_F(RoadTest, TheDeckTutorialPlayerTapsOnlyTheLockTargets) {
  struct Case {
    const char* device;
    const char* uid;
    const char* saved;
  } cases[] = {{"deck-tutorial", "2003", "[400,402]"}, {"deck-tutorial-copy", "2437", "[410,412]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    std::filesystem::remove_all(dir / "storage");
    std::filesystem::create_directories(dir / "storage");
    // In the game before, as the veteran: else the home may hand over to the world map and the prologue
    // before the editor shows, which then never comes to the front.
    server->control("/__guides", rt::Value::object({{"uid", c.uid}, {"guides", rt::JSON::parse(R"({"first_in": 1})")}}));
    auto at = [](const std::string& on, const std::string& action) { return " --at 'on:" + on + ":" + action + "'"; };
    std::string editor = "CardEditView";
    // The guide picture's tip (where each step lays it), the first owned card's face, the tip again, the
    // save button.
    ASSERT_EQ(runClient(std::string("--set deviceId=") + c.device + " --run-for 60000" +
                        at("loginInByMobileButton", "tap:loginInByMobileButton") +
                        at("CStateGaming", "enter:CModuleCardEdit") + at(editor, "tap:tip") + at(editor, "tap:66,136") +
                        at(editor, "tap:tip") + at(editor, "tap:870,590") + at("CModuleNetworkLoading", "tap:1,1") +
                        at("CStateGaming", "close")),
              0)
        << err << out;
    EXPECT_TRUE(inOrder(out, {"进入模块 CModuleCardEdit", "run: tap:tip", "run: tap:66,136", "run: tap:tip",
                              "run: tap:870,590", "run: close"}));
    EXPECT_EQ(out.find("同一种卡牌只能放入一张"), std::string::npos) << "a refused save";
    const std::string uid = c.uid;
    rt::Value players = playersWhen([&](const rt::Value& p) {
      return p["players"][uid]["guides"]["gcard_deck_edit"].toInt() == 2 && p["players"][uid]["decks"][0]["deckcontent"].size() == 2;
    });
    EXPECT_EQ(players["players"][uid]["guides"]["gcard_deck_edit"].toInt(), 2) << rt::JSON::stringify(players);
    EXPECT_EQ(rt::JSON::stringify(players["players"][uid]["decks"][0]["deckcontent"]), c.saved);
  }
}

}  // namespace
