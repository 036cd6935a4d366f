// Two players in one world: two kestrove programs run headless at once against one local test server,
// as the seeded strangers "duel-east" (东岭, uid 2931) and "duel-west" (西川, uid 2932), checked on their
// screenshots, the texts their screens show and the routes the server received. East finds west by name
// and asks to be friends; west, started once the request is in, sees it in its friends screen and agrees
// (east then in its list), and says a line in the chat, which east, waiting in its chat window, sees.
// East then challenges west from its list; west accepts the challenge dialog, and the friendly duel the
// server computes once is played (entrusted) to its end on both, each seeing itself on its own panel and
// the other on the opponent's, one result a win and the other a loss. In a friendly duel of the two as
// friends already, west's session drops after the first round: west reconnects, reloads the duel from the
// server's record, and the duel goes on to its end on both; so it does when west's program is killed
// (SIGKILL) mid-duel and started again. In the hall's free battle, east waits (the
// server finding no stand-in for it) until west joins: the two meet in one duel, played on both.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

// In the duel: the battle animation off and the speed doubled on the settings, then entrusting on (its
// confirmation answered).
constexpr const char* kFastAndEntrusted =
    " --at +100:tap:settingButton --at on:animateOffBtn:tap:animateOffBtn --at +300:tap:closeBtn"
    " --at +300:tap:65,30 --at +300:tap:65,30 --at +300:tap:entrustButton --at on:confirmBtn:tap:confirmBtn";

class TwoPlayersRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("twoplayers", "home.json"); }
  // The client's start: its device, the clock, the login, then args. A step may wait as long as a duel
  // lasts (for the other player's challenge, a duel's end).
  static std::string login(const std::string& device, const std::string& args) {
    return "--set deviceId=" + device + " --set clock.start=10:00" + battleLength(150000, 200000) +
           kTapLogin + " " + args;
  }
  std::string shotOf(const Client& c, const std::string& name) const {
    return (dir / c.name / (name + ".png")).string();
  }
  // The duel from its start to the result screen: the settings made, entrusted, played to its end, the
  // result once both panels' head pictures are shown. East's taps come 4 s into the duel,
  // west's 10 s: a tap is never lost to the other's choice showing (the card shown over the table while
  // it takes taps), as neither chooses before its taps are done.
  std::string toTheEnd(const Client& c) const {
    const std::string at = c.name == "east" ? "+4000" : "+10000";
    std::string steps = " --screenshot on:CModuleBattle:" + shotOf(c, "battle0") + " --screenshot " + at + ":" +
                        shotOf(c, "battle") + " --at +100:texts" + kFastAndEntrusted;
    return steps + " --screenshot on:backToHallBtn:" + shotOf(c, "result0") + " --screenshot on:loaded@headPic:" +
           shotOf(c, "result") + " --at +100:close";
  }
  // The routes the server received, one a line with their bodies.
  std::string routes() const {
    std::string all;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items())
      if (p["type"].toString() == "data") all += p["route"].toString() + " " + rt::JSON::stringify(p["msg"]) + "\n";
    return all;
  }
  // The reloaded duel of a client started again, to the result screen: entrusted once the round's timer
  // tells whose turn it is (the table set up; the settings left as they are), played to its end, the
  // result once both panels' head pictures are shown.
  std::string reloadedToTheEnd(const Client& c) const {
    std::string steps = " --screenshot on:CModuleBattle:" + shotOf(c, "battle0") + " --screenshot on:text@timerTipLabel:" +
                        shotOf(c, "battle") + " --at +100:texts --at +500:tap:entrustButton --at on:confirmBtn:tap:confirmBtn";
    return steps + " --screenshot on:backToHallBtn:" + shotOf(c, "result0") + " --screenshot on:loaded@headPic:" +
           shotOf(c, "result") + " --at +100:close";
  }
  // East's run from its home: its friends list, west's card (the first), the fight button, the duel to
  // its end, then extra.
  std::string challengeWest(const Client& east, const std::string& extra = "") const {
    return login("duel-east", "--screenshot on:MainSceneStarling:" + shotOf(east, "home") + " " + onHomeReady("tap:spr_ms_friend") +
                                  " --screenshot on:FriendListPanel:" + shotOf(east, "list") +
                                  " --at +1000:tap:85,143 --at +1500:tap:fightBtn" + toTheEnd(east) + extra);
  }
  // West's run: home, where it waits for east's challenge, accepts it, the duel to its end.
  std::string acceptChallenge(const Client& west) const {
    return login("duel-west", "--screenshot on:MainSceneStarling:" + shotOf(west, "home") + " --screenshot on:okBtn:" +
                                  shotOf(west, "challenge") + " --at +500:tap:okBtn" + toTheEnd(west));
  }
  // How many choices (chooseCardFight) the server has received.
  size_t choices() const {
    size_t n = 0;
    const std::string sent = routes();
    for (size_t at = 0; (at = sent.find("battle.battleHandler.chooseCardFight", at)) != std::string::npos; ++at) ++n;
    return n;
  }
  // West's reload in after (its onReloadDuel line): the duel from west's own side (the side its duel start
  // in started named), past the first round. Answers the line.
  static std::string expectReloadedOwnSide(const std::string& started, const std::string& after) {
    const size_t reload = after.find("\"subroute\":\"onReloadDuel\"");
    EXPECT_NE(reload, std::string::npos) << after;
    if (reload == std::string::npos) return "";
    const std::string reloaded = after.substr(reload, after.find('\n', reload) - reload);
    const size_t named = started.find("\"myPlayerName\":\"", started.find("\"subroute\":\"onDuelStart\""));
    EXPECT_NE(named, std::string::npos) << started;
    if (named == std::string::npos) return reloaded;
    const std::string side = started.substr(named, 24);  // "myPlayerName":"playerN"
    EXPECT_NE(reloaded.find(side), std::string::npos) << side << " " << reloaded;
    EXPECT_EQ(reloaded.find("\"roundNum\":1,"), std::string::npos) << reloaded;
    return reloaded;
  }
  // Waits (polling) until ready() or both clients have ended; answers ready().
  static bool await(const std::atomic<int>& running, const std::function<bool()>& ready) {
    while (running > 0 && !ready()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ready();
  }
  // Pixels of exactly that colour in [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (shot.getPixel(x, y) & 0xFFFFFF) == colour;
    return n;
  }
  // The duel east and west played, as both saw it: one duel of that battle type (the same duel id in
  // both), each itself on its own panel (the bottom one) and the other on the opponent's (the top one),
  // one winner (its result screen with the win's decoration) and one loser, each told its own, each
  // itself in the result's lower panel; the battle in both players' records.
  void expectOneDuelOnBoth(const Client& east, const Client& west, int battleType) const;
};

// The two players' head pictures in the sample content; the chat window's nickname; the result screen of
// a win.
constexpr uint32_t kHeadEast = 0xC03090, kHeadWest = 0x20C0E0, kNickname = 0xF0D040, kWinDecoration = 0xE0C040;

void TwoPlayersRunTest::expectOneDuelOnBoth(const Client& east, const Client& west, int battleType) const {
  const auto duelOf = [](const std::string& out) {
    const std::string key = "\"subroute\":\"onDuelStart\",\"msgIndex\":1,\"duelid\":\"";
    const size_t at = out.find(key);
    return at == std::string::npos ? std::string()
                                   : out.substr(at + key.size(), out.find('"', at + key.size()) - at - key.size());
  };
  const std::string duelid = duelOf(east.out);
  ASSERT_FALSE(duelid.empty()) << east.out;
  EXPECT_EQ(duelOf(west.out), duelid) << west.out;
  const bool eastWon = east.out.find("\"duelEnd\":{\"win\":true") != std::string::npos;
  const bool westWon = west.out.find("\"duelEnd\":{\"win\":true") != std::string::npos;
  EXPECT_NE(eastWon, westWon) << east.out << west.out;
  const rt::Value players = rt::JSON::parse(read(dir / "players.json"))["players"];
  for (const Client* c : {&east, &west}) {
    SCOPED_TRACE(c->name);
    const bool isEast = c == &east, won = isEast ? eastWon : westWon;
    const uint32_t mine = isEast ? kHeadEast : kHeadWest, theirs = isEast ? kHeadWest : kHeadEast;
    EXPECT_NE(c->out.find("\"battleType\":" + std::to_string(battleType)), std::string::npos);
    EXPECT_NE(c->out.find("\"duelEnd\":{\"win\":" + std::string(won ? "true" : "false")), std::string::npos);
    auto battle = fl::BitmapData::loadPng(shotOf(*c, "battle")), result = fl::BitmapData::loadPng(shotOf(*c, "result"));
    ASSERT_TRUE(battle && result);
    EXPECT_GT(count(*battle, mine, 20, 578, 80, 638), 1000);
    EXPECT_GT(count(*battle, theirs, 300, 5, 360, 65), 1000);
    EXPECT_EQ(count(*battle, theirs, 20, 578, 80, 638), 0);
    EXPECT_EQ(result->getPixel(25, 365) == kWinDecoration, won) << std::hex << result->getPixel(25, 365);
    EXPECT_GT(count(*result, mine, 41, 385, 141, 485), 5000);
    EXPECT_GT(count(*result, theirs, 41, 96, 141, 196), 5000);
    const rt::Value& me = players[isEast ? "2931" : "2932"];
    ASSERT_EQ(me["battles"].size(), 1u) << rt::JSON::stringify(me);
    EXPECT_EQ(me["battles"][0]["duelid"].toString(), duelid);
    EXPECT_EQ(me["battles"][0]["battleType"].toInt(), battleType);
  }
}


TEST_F(TwoPlayersRunTest, ARequestAChatLineAndAFriendlyDuelPlayedOnBoth) {
  Client east{"east"}, west{"west"};
  std::atomic<int> running{1};
  std::thread eastThread([&] {
    runClientAs(
        east,
        login("duel-east",
              // Home; the friends screen; west found by its name (shot once its head picture is shown in the
              // answer's row) and asked.
              "--screenshot on:MainSceneStarling:" + shotOf(east, "home") + " " + onHomeReady("tap:spr_ms_friend") +
                  " --screenshot on:FriendListPanel:" + shotOf(east, "list0") + " --at +800:tap:715,40" +
                  " --at +800:tap:searchTxt --at +100:type:西川 --at +100:tap:searchBtn"
                  " --screenshot 'on:log@head/2932.png shown:" + shotOf(east, "search") + "' --at +100:tap:685,201 --at +1000:tap:480,320 --at +800:tap:918,42" +
                  " --at +800:tap:918,42" +
                  // Home again: the chat window, waiting for west's line.
                  " --at +1500:tap:100,595 --screenshot on:text@messageTxt:" + shotOf(east, "line0") +
                  " --screenshot on:text@nickname=西川:" + shotOf(east, "line") +
                  " --at +100:texts --at +100:tap:closeBtn" +
                  // The friends screen with west in it (shot once west's head picture is shown in its first
                  // row, which can come in the frame the screen is first drawn); its card (once the last of
                  // its replies, the rank, is in); the challenge.
                  " --at +1500:tap:spr_ms_friend --screenshot 'on:log@head/2932.png shown:" + shotOf(east, "list") +
                  "' --at +100:tap:85,143 --screenshot 'on:log@friendHandler.requestRankAndScore body:" +
                  shotOf(east, "card") +
                  "' --at +100:tap:fightBtn --screenshot 'on:log@main.friendHandler.requestFight body:" + shotOf(east, "wait") +
                  "'" +
                  // The duel.
                  toTheEnd(east)));
    --running;
  });
  // West starts once east's request is in.
  const bool asked = await(running, [&] { return routes().find("main.friendHandler.requestBeFriend") != std::string::npos; });
  std::thread westThread;
  if (asked) {
    ++running;
    westThread = std::thread([&] {
      runClientAs(
          west,
          login("duel-west",
                // Home; the friends screen's requests: east's (shot once its head picture is shown), agreed to;
                // the list with east in it.
                "--screenshot on:MainSceneStarling:" + shotOf(west, "home") + " " + onHomeReady("tap:spr_ms_friend") +
                    " --screenshot on:FriendListPanel:" + shotOf(west, "list0") + " --at +800:tap:requestFriendBtn" +
                    " --screenshot 'on:log@head/2931.png shown:" + shotOf(west, "requests") + "' --at +100:tap:584,140 --at +800:tap:918,42" +
                    " --screenshot 'on:log@head/2931.png shown:" + shotOf(west, "list") + "' --at +100:tap:918,42" +
                    // Home again: a line said in the chat.
                    " --at +1500:tap:100,595 --at +1500:tap:inputField --at +100:type:你好东岭 --at +100:tap:sendBtn" +
                    " --screenshot on:text@messageMeTxt=你好东岭:" + shotOf(west, "said") + " --at +100:tap:closeBtn" +
                    // East's challenge accepted; the duel.
                    " --screenshot on:okBtn:" + shotOf(west, "challenge") + " --at +500:tap:okBtn" + toTheEnd(west)));
      --running;
    });
  }
  eastThread.join();
  if (westThread.joinable()) westThread.join();
  ASSERT_TRUE(asked) << east.err << east.out;
  ASSERT_EQ(east.code, 0) << east.err << east.out;
  ASSERT_EQ(west.code, 0) << west.err << west.out;
  std::map<std::string, std::shared_ptr<fl::BitmapData>> shots;
  for (const Client* c : {&east, &west})
    for (const char* name : {"home", "list0", "list"}) {
      auto& s = shots[c->name + "/" + name];
      s = fl::BitmapData::loadPng(shotOf(*c, name));
      ASSERT_TRUE(s) << c->name << "/" << name;
    }
  for (const char* name : {"search", "line", "card", "wait"})
    ASSERT_TRUE(shots[std::string("east/") + name] = fl::BitmapData::loadPng(shotOf(east, name))) << name;
  for (const char* name : {"requests", "said", "challenge"})
    ASSERT_TRUE(shots[std::string("west/") + name] = fl::BitmapData::loadPng(shotOf(west, name))) << name;
  const std::string sent = routes();

  // The request: east asked west, found by its name; west's requests hold east (its head picture in the
  // first row) and west agreed. Each list then shows the other in its first row, where it was empty.
  EXPECT_NE(sent.find("main.friendHandler.getStrongerListByKeyWord {\"keyword\":\"西川\"}"), std::string::npos) << sent;
  EXPECT_NE(sent.find("main.friendHandler.requestBeFriend {\"targetId\":\"2932\"}"), std::string::npos) << sent;
  EXPECT_GT(count(*shots["east/search"], kHeadWest, 32, 150, 139, 257), 5000);
  EXPECT_GT(count(*shots["west/requests"], kHeadEast, 32, 90, 139, 197), 5000);
  EXPECT_NE(sent.find("main.friendHandler.agreeAddFriend {\"targetId\":\"2931\"}"), std::string::npos) << sent;
  EXPECT_EQ(count(*shots["west/list0"], kHeadEast, 32, 90, 139, 197), 0);
  EXPECT_GT(count(*shots["west/list"], kHeadEast, 32, 90, 139, 197), 5000);
  EXPECT_EQ(count(*shots["east/list0"], kHeadWest, 32, 90, 139, 197), 0);
  EXPECT_GT(count(*shots["east/list"], kHeadWest, 32, 90, 139, 197), 5000);

  // The chat line: said by west, seen in east's window (its nickname's colour in the list, the line's text).
  EXPECT_NE(sent.find("\"nickname\":\"西川\",\"msgTxt\":\"你好东岭\"}"), std::string::npos) << sent;
  EXPECT_NE(east.out.find("run: text messageTxt: 西川：你好东岭"), std::string::npos) << east.out;
  EXPECT_GT(count(*shots["east/line"], kNickname, 0, 90, 738, 490), 20);

  // The challenge: east's fight button, west's acceptance; both in the one duel the server computed.
  EXPECT_NE(sent.find("main.friendHandler.requestFight {\"fuid\":\"2932\"}"), std::string::npos) << sent;
  EXPECT_NE(sent.find("main.friendHandler.agreeReuqestFight {\"fuid\":\"2931\"}"), std::string::npos) << sent;
  expectOneDuelOnBoth(east, west, 4);
}

TEST_F(TwoPlayersRunTest, ASessionDroppedMidDuelReconnectsAndReloadsTheDuel) {
  server->control("/__friends", rt::JSON::parse(R"({"action": "friend", "uid": "2931", "peer": "2932"})"));
  Client east{"east"}, west{"west"};
  std::atomic<int> running{2};
  // West waits at home for the challenge; east challenges from its list once west is home.
  std::thread westThread([&] {
    runClientAs(west, acceptChallenge(west));
    --running;
  });
  const bool home = await(running, [&] { return fs::exists(shotOf(west, "home")); });
  std::thread eastThread([&] {
    runClientAs(east, challengeWest(east));
    --running;
  });
  // West's session is closed by the server once both have chosen in the first round.
  const bool midDuel = home && await(running, [&] { return choices() >= 2; });
  if (midDuel) server->sessionControl("close", rt::JSON::parse(R"({"uid": "2932"})"));
  eastThread.join();
  westThread.join();
  ASSERT_TRUE(home && midDuel) << west.err << west.out << east.out;
  ASSERT_EQ(east.code, 0) << east.err << east.out;
  ASSERT_EQ(west.code, 0) << west.err << west.out;

  // West reconnected by itself and reloaded the duel: the server's record from its own side, in the round
  // after the first.
  const std::string sent = routes();
  EXPECT_NE(sent.find("battle.battleHandler.reloadDuel"), std::string::npos) << sent;
  expectReloadedOwnSide(west.out, west.out);
  // The duel went on to its end on both.
  expectOneDuelOnBoth(east, west, 4);
}

// West's program killed (SIGKILL) once both have chosen in the first round, and started again on its
// storage: its home's check finds the unfinished duel, its question is confirmed, the duel is reloaded
// from the server's record of west's side and played (entrusted) to its end on both, east never stopped.
TEST_F(TwoPlayersRunTest, AClientKilledMidDuelIsStartedAgainAndBothSeeTheEnd) {
  server->control("/__friends", rt::JSON::parse(R"({"action": "friend", "uid": "2931", "peer": "2932"})"));
  Client east{"east"}, west{"west"};
  std::atomic<int> running{2};
  std::atomic<bool> killed{false};
  std::string westBefore;
  std::thread westThread([&] {
    runClientAs(west, acceptChallenge(west));
    westBefore = west.out;
    if (killed) {
      // Started again: the home, the question of the unfinished duel confirmed, the duel to its end.
      rerunClientAs(west, login("duel-west", "--screenshot on:MainSceneStarling:" + shotOf(west, "home2") +
                                                 " --screenshot on:confirmBtn:" + shotOf(west, "question") +
                                                 " --at +100:texts --at +400:tap:confirmBtn" + reloadedToTheEnd(west) +
                                                 " --run-for 400000"));
    }
    --running;
  });
  const bool home = await(running, [&] { return fs::exists(shotOf(west, "home")); });
  std::thread eastThread([&] {
    // West's turns run out while it is away: the duel takes longer.
    runClientAs(east, challengeWest(east, battleLength(400000, 400000)));
    --running;
  });
  const bool midDuel = home && await(running, [&] { return choices() >= 2; });
  if (midDuel && pidOf(west) > 0) {
    killed = true;
    ::kill(pidOf(west), SIGKILL);
  }
  eastThread.join();
  westThread.join();
  ASSERT_TRUE(home && midDuel && killed) << west.err << west.out << east.out;
  ASSERT_EQ(east.code, 0) << east.err << east.out;
  ASSERT_EQ(west.code, 0) << west.err << west.out;
  EXPECT_EQ(westBefore.find("\"duelEnd\""), std::string::npos) << "killed before the end";

  // Started again, west was asked about its unfinished duel (the question's text on the screen, a shown
  // text field) and reloaded the duel: its own side, past round 1.
  size_t question = std::string::npos;
  for (size_t at = west.out.find("run: text "); at != std::string::npos && question == std::string::npos;
       at = west.out.find("run: text ", at + 1)) {
    const std::string shown = west.out.substr(at, west.out.find('\n', at) - at);
    if (shown.find("您有一场未完成的战斗，是否继续战斗？") != std::string::npos) question = at;
  }
  ASSERT_NE(question, std::string::npos) << west.out;
  EXPECT_LT(question, west.out.find("\"subroute\":\"onReloadDuel\""));
  const std::string reloaded = expectReloadedOwnSide(westBefore, west.out);
  // The same duel went on to its end on both (west's two runs read as one).
  Client westRuns{"west"};
  westRuns.out = westBefore + west.out;
  const size_t started = westBefore.find("\"duelid\":\"");
  ASSERT_NE(started, std::string::npos) << westBefore;
  EXPECT_NE(reloaded.find(westBefore.substr(started, westBefore.find('"', started + 11) - started + 1)), std::string::npos)
      << reloaded;
  expectOneDuelOnBoth(east, westRuns, 4);
}

TEST_F(TwoPlayersRunTest, TwoPlayersWaitingForAFreeBattleMeetInOneDuel) {
  server->control("/__hall", rt::JSON::parse(R"({"uid": "2931", "outcome": "never"})"));
  Client east{"east"}, west{"west"};
  // From the home to the free lobby's start and the waiting dialog (east's wait for west may take as long
  // as a duel's wait), then the duel to its result.
  const auto play = [&](const Client& c) {
    return onHomeReady("tap:287,397") + " --screenshot on:freeButton:" + shotOf(c, "hall") +
           " --at +500:tap:freeButton --screenshot on:text@progressText:" + shotOf(c, "free") +
           " --at +300:tap:startButton --screenshot on:cancelButton:" + shotOf(c, "wait") +
           toTheEnd(c);
  };
  std::atomic<int> running{1};
  std::thread eastThread([&] {
    runClientAs(east, login("duel-east", play(east)));
    --running;
  });
  // West starts once east waits in the queue.
  const bool waiting = await(running, [&] { return routes().find("hall.hallHandler.joinFreeBattle") != std::string::npos; });
  std::thread westThread;
  if (waiting) {
    ++running;
    westThread = std::thread([&] {
      runClientAs(west, login("duel-west", play(west)));
      --running;
    });
  }
  eastThread.join();
  if (westThread.joinable()) westThread.join();
  ASSERT_TRUE(waiting) << east.err << east.out;
  ASSERT_EQ(east.code, 0) << east.err << east.out;
  ASSERT_EQ(west.code, 0) << west.err << west.out;
  const rt::Value hall = server->getJson("/__hall");
  EXPECT_EQ(hall["matches"]["2931"].toString(), "2932") << rt::JSON::stringify(hall);
  EXPECT_EQ(hall["matches"]["2932"].toString(), "2931");
  expectOneDuelOnBoth(east, west, 2);
  const rt::Value players = rt::JSON::parse(read(dir / "players.json"))["players"];
  // Each counted one free battle of the day, and was shown it.
  for (const Client* c : {&east, &west}) {
    EXPECT_EQ(players[c == &east ? "2931" : "2932"]["free"]["num"].toInt(), 1) << c->name;
    EXPECT_NE(c->out.find("route: hall.freeIntroChange body: {\"times\":{\"num\":1,"), std::string::npos) << c->name;
  }
}

}  // namespace
