// The friends end to end: the kestrove program run headless as "friends-main" against the local test
// server over real sockets, checked on its screenshots and the routes the server received. The globe's
// friend button carries the new-request mark; a challenge of the server's bot shows the request dialog
// over the home screen and is refused. The friends screen lists the five friends in their order with
// their head pictures, states and red-packet controls; a packet is collected (reward box) and one sent
// (spent look); the pending request is agreed to (the list grows); a search by a name part finds the two
// strangers and one is asked; the bot's card shows its head, favourite card and a friend's buttons; its
// fight button brings the wait dialog, the bot agrees through the server's control and the friendly
// battle (type 4, against the bot, whose level-1 deck friends-main's beats) is played (entrusted) to its win.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class FriendsRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("friends", "home.json"); }
  int run(const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=friends-main --set clock.start=10:00 --run-for 90000" + kTapLogin +
                     " " + args);
  }
  std::string routes() const {
    std::string all;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items())
      if (p["type"].toString() == "data") all += p["route"].toString() + " " + rt::JSON::stringify(p["msg"]) + "\n";
    return all;
  }
  bool received(const std::string& route) const { return routes().find(route) != std::string::npos; }
  // Waits (polling) until ready() or the client has ended; answers ready().
  template <class Ready>
  static bool await(const std::atomic<bool>& ended, Ready ready) {
    while (!ended && !ready()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ready();
  }
  // Whether the picture has at least n pixels of exactly that colour in [x0, x1) x [y0, y1).
  static bool has(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1, int n = 20) {
    int found = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) found += shot.getPixel(x, y) == colour;
    return found >= n;
  }
};

// The sample art's colours: the globe's new-request mark; the seeded players' head pictures; the row's
// state dots (free, busy, offline); the red-packet controls (send, sent, collect, none, collected); the
// request row's agree button; the challenge dialog's accept button; the card's fight, mail and delete
// buttons and its experience bar; the wait dialog's cancel button; the result screen of a win.
constexpr uint32_t kMark = 0xFF2020;
constexpr uint32_t kHeadBot = 0xE07010, kHeadPal = 0x90B020, kHeadBusy = 0x4060E0, kHeadNight = 0xD04040,
                   kHeadTraveller = 0x7040D0, kHeadPasser = 0x20A0A0;
constexpr uint32_t kFree = 0x30D030, kBusy = 0xE08020, kOffline = 0x707070;
constexpr uint32_t kSend = 0xE03030, kSent = 0x808080, kCollect = 0xF0C020, kNoPacket = 0x606060,
                   kCollected = 0x30A0A0;
constexpr uint32_t kAgree = 0x30B050, kAccept = 0x30B050, kFight = 0xD06020, kMail = 0x3080D0, kDelete = 0xA03030,
                   kExpFill = 0x40C060, kExpGround = 0x303030, kWaitCancel = 0xA04040, kWinDecoration = 0xE0C040;
// The reward box's ground, the gold ladder badge (43), the picture of the card 10031.
constexpr uint32_t kBoxGround = 0x2B2F3A, kGoldBadge = 0xE0B030, kCard10031 = 0x2E6B5A;

// Rows of the friend list are 129 high from y 80; a row's head, state dot, send and collect controls.
constexpr int rowY(int row) { return 80 + 129 * row; }

TEST_F(FriendsRunTest, FriendsPacketsRequestsACardAndTheFriendlyFights) {
  int code = -2;
  std::atomic<bool> ended{false};
  std::thread client([&] {
    code = run(
        // Home: the mark, then the bot's challenge (the server's control) refused.
        battleLength() + " --screenshot on:MainSceneStarling:" + shot("home0") + " --screenshot +1000:" + shot("home") +
        " --screenshot on:okBtn:" + shot("challenge") + " --at +300:tap:cancelBtn --screenshot +800:" + shot("refused") +
        // The list; a packet collected, one sent.
        " --at +100:tap:spr_ms_friend --screenshot on:FriendListPanel:" + shot("list0") + " --screenshot +800:" +
        shot("list") + " --at +100:tap:713,140 --screenshot +1200:" + shot("collected") +
        " --at +100:tap:480,320 --at +800:tap:580,269 --at +1200:tap:480,320 --at +1200:tap:480,320 --screenshot +800:" +
        shot("sent") +
        // The pending request agreed to; back to the list.
        " --at +100:tap:requestFriendBtn --screenshot +800:" + shot("requests") +
        " --at +100:tap:584,140 --at +800:tap:918,42 --screenshot +800:" + shot("grown") +
        // A search by a name part and a request.
        " --at +100:tap:715,40 --at +800:tap:searchTxt --at +100:type:星河 --at +100:tap:searchBtn --screenshot +800:" +
        shot("search") + " --at +100:tap:685,201 --at +1000:tap:480,320 --at +800:tap:918,42" +
        // The bot's card; its fight button; the bot agrees; the battle to its result.
        " --at +800:tap:85,143 --screenshot +1500:" + shot("card") + " --at +100:tap:fightBtn --screenshot +800:" +
        shot("wait") + " --screenshot on:CModuleBattle:" + shot("battle") +
        " --at 'on:log@the cards of the round are in:tap:entrustButton' --at on:confirmBtn:tap:confirmBtn --screenshot on:backToHallBtn:" +
        shot("result") + " --at +100:close");
    ended = true;
  });
  // The bot challenges once the home screen's mark has been taken, and agrees to the player's challenge
  // once the wait dialog has been taken.
  const bool home = await(ended, [&] { return fs::exists(shot("home")); });
  if (home) server->control("/__friends", rt::JSON::parse(R"({"action": "challenge", "uid": "2601", "peer": "2602"})"));
  const bool waiting =
      await(ended, [&] { return fs::exists(shot("wait")) && received("main.friendHandler.requestFight"); });
  if (waiting) server->control("/__friends", rt::JSON::parse(R"({"action": "agree", "uid": "2601", "peer": "2602"})"));
  client.join();
  ASSERT_TRUE(home && waiting) << err << out;
  ASSERT_EQ(code, 0) << err << out;
  const char* names[] = {"home",   "challenge", "refused", "list", "collected", "sent", "requests", "grown",
                         "search", "card",      "wait",    "result"};
  std::map<std::string, std::shared_ptr<fl::BitmapData>> shots;
  for (const char* name : names) {
    shots[name] = fl::BitmapData::loadPng(shot(name));
    ASSERT_TRUE(shots[name]) << name;
  }
  const std::string sent = routes();

  // The globe's friend button with its mark; the challenge dialog over the home screen, gone once refused.
  EXPECT_TRUE(has(*shots["home"], kMark, 440, 290, 475, 320)) << std::hex << shots["home"]->getPixel(457, 305);
  EXPECT_TRUE(has(*shots["challenge"], kAccept, 290, 400, 430, 456));
  EXPECT_FALSE(has(*shots["refused"], kAccept, 290, 400, 430, 456));
  EXPECT_NE(sent.find("main.friendHandler.refuseaRequestFight {\"fuid\":\"2602\"}"), std::string::npos) << sent;

  // The list's order (a free sender with a packet, a free friend, a busy one, an offline sender) by
  // head pictures and state dots, and the red-packet controls.
  const auto& list = *shots["list"];
  const uint32_t heads[] = {kHeadBot, kHeadPal, kHeadBusy, kHeadNight}, states[] = {kFree, kFree, kBusy, kOffline},
                 collect[] = {kCollect, kNoPacket, kNoPacket, kCollect};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(has(list, heads[row], 32, rowY(row) + 10, 139, std::min(rowY(row) + 117, 550)));
    EXPECT_TRUE(has(list, states[row], 146, rowY(row) + 22, 166, rowY(row) + 42));
    EXPECT_TRUE(has(list, kSend, 525, rowY(row) + 30, 635, std::min(rowY(row) + 90, 550)));
    EXPECT_TRUE(has(list, collect[row], 658, rowY(row) + 30, 768, std::min(rowY(row) + 90, 550)));
  }
  EXPECT_TRUE(has(list, kGoldBadge, 822, rowY(0) + 30, 886, rowY(0) + 94));
  EXPECT_FALSE(has(list, kGoldBadge, 822, rowY(1) + 30, 886, rowY(1) + 94, 1));
  // The bot's packet collected (the reward box over the list), the packet to the free friend sent.
  EXPECT_TRUE(has(*shots["collected"], kCollected, 658, rowY(0) + 40, 768, rowY(0) + 80));
  EXPECT_TRUE(has(*shots["collected"], kBoxGround, 250, 180, 710, 460, 10000));
  EXPECT_FALSE(has(list, kBoxGround, 250, 180, 710, 460, 10000));
  EXPECT_NE(sent.find("main.mailHandler.getAwards {\"orderLists\":[\"hb-2602-1\"]}"), std::string::npos) << sent;
  EXPECT_TRUE(has(*shots["sent"], kSent, 525, rowY(1) + 30, 635, rowY(1) + 90));
  EXPECT_FALSE(has(*shots["sent"], kSend, 525, rowY(1) + 30, 635, rowY(1) + 90));
  EXPECT_NE(sent.find("main.hongbaoHandler.sendHongbao {\"reciver_uid\":\"2605\"}"), std::string::npos) << sent;

  // The pending request (its sender's head, the agree button); agreed, the sender joins the list.
  EXPECT_TRUE(has(*shots["requests"], kHeadPasser, 32, rowY(0) + 10, 139, rowY(0) + 117));
  EXPECT_TRUE(has(*shots["requests"], kAgree, 529, rowY(0) + 30, 639, rowY(0) + 90));
  EXPECT_TRUE(has(list, kHeadNight, 32, rowY(3) + 10, 139, 550));
  EXPECT_TRUE(has(*shots["grown"], kHeadPasser, 32, rowY(3) + 10, 139, 550));

  // The search by "星河": both strangers in the server's order; the first one asked.
  EXPECT_TRUE(has(*shots["search"], kHeadTraveller, 32, 150, 139, 257));
  EXPECT_TRUE(has(*shots["search"], kHeadPasser, 32, 279, 139, 386));
  EXPECT_NE(sent.find("main.friendHandler.getStrongerListByKeyWord {\"keyword\":\"星河\"}"), std::string::npos) << sent;
  EXPECT_NE(sent.find("main.friendHandler.requestBeFriend {\"targetId\":\"2603\"}"), std::string::npos) << sent;

  // The bot's card: its head, its favourite card's face, half its level's experience, a friend's buttons.
  const auto& card = *shots["card"];
  EXPECT_TRUE(has(card, kHeadBot, 130, 70, 248, 188, 1000));
  EXPECT_TRUE(has(card, kCard10031, 625, 115, 805, 390, 10000));
  EXPECT_TRUE(has(card, kFight, 130, 500, 250, 556));
  EXPECT_TRUE(has(card, kMail, 270, 500, 390, 556));
  EXPECT_TRUE(has(card, kDelete, 410, 500, 530, 556));
  EXPECT_TRUE(has(card, kExpFill, 140, 274, 225, 286));
  EXPECT_TRUE(has(card, kExpGround, 240, 274, 325, 286));
  EXPECT_NE(sent.find("main.userAccountHandler.getUserInfo {\"uid\":\"2602\"}"), std::string::npos) << sent;

  // The wait dialog, then the friendly battle against the bot, won.
  EXPECT_TRUE(has(*shots["wait"], kWaitCancel, 410, 350, 550, 406, 1000));
  EXPECT_NE(sent.find("main.friendHandler.requestFight {\"fuid\":\"2602\"}"), std::string::npos) << sent;
  EXPECT_NE(out.find("route: requestFright body: {\"data\":2}"), std::string::npos) << out;
  EXPECT_NE(out.find("\"battleType\":4"), std::string::npos) << out;
  EXPECT_NE(out.find("\"nickname\":\"friend-bot\""), std::string::npos) << out;
  EXPECT_EQ(shots["result"]->getPixel(25, 365), kWinDecoration) << std::hex << shots["result"]->getPixel(25, 365);
}

}  // namespace
