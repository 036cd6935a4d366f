// The mailbox end to end: the kestrove program run headless as "friends-main" against the local test
// server over real sockets, checked on its screenshots and on the server's mailboxes. The menu's mail
// button opens the list (the award mark, the rows' colours, the labels of yesterday and today); the
// award mail opens in the reader and is claimed (the reward box; the server marks it), and back in the
// list its envelope shows it read; a mail typed to a friend picked in the picker reaches the friend's
// mailbox, and feedback reaches the desk. A second run ticks every mail and deletes them; a friend's
// card's mail button opens the writer addressed to him, and its close returns to the card. A mail the
// server refuses without a text is told with the game's general failure text, not as a lost connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class MailRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("mail", "home.json"); }
  int run(const std::string& args) {
    fs::remove_all(dir / "storage");
    fs::create_directories(dir / "storage");
    return runClient("--set deviceId=friends-main --set clock.start=10:00 --run-for 90000" + kTapLogin +
                     " " + args);
  }
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  // The leftmost column of [x0, x1) x [y0, y1) holding that colour, or -1.
  static int leftmost(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if (shot.getPixel(x, y) == colour) return x;
    return -1;
  }
  // The most pixels of that colour in one column of [x0, x1) x [y0, y1).
  static int tallest(const fl::BitmapData& shot, uint32_t colour, int x0, int x1, int y0, int y1) {
    int most = 0;
    for (int x = x0; x < x1; ++x) most = std::max(most, count(shot, colour, x, y0, x + 1, y1));
    return most;
  }
  rt::Value mailbox(const std::string& uid) { return server->getJson("/__mail?uid=" + uid); }
  size_t entries(const std::string& line) const {
    size_t n = 0;
    for (size_t p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }

  // The sample art (tools/make-mail-art.py): rows 111 high from y 80 with gaps of 10, their two
  // backgrounds, the date text, the envelopes, the award mark, the claim and grey buttons, the reader's
  // text, the writer's and the card's backgrounds, the no-mail text, the figure and the bottom bar.
  static constexpr uint32_t kDark = 0x203448, kLight = 0x38587A, kDate = 0xE0E0A0, kUnread = 0xF08020,
                            kRead = 0xA0A0A0, kMark = 0xFF3030, kClaim = 0xE0B020, kGrey = 0x707070,
                            kText = 0x231700, kWriter = 0x243428, kCard = 0x202838, kNoMail = 0xC0C0C0,
                            kGirl = 0xD070A0, kBar = 0x303A30;
  static int rowY(int i) { return 80 + 121 * i; }
};

TEST_F(MailRunTest, ListReaderClaimWritingAndFeedback) {
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:798,582") + " --screenshot +2500:" + shot("list") + " --at +100:tap:500,256 --screenshot +1000:" +
                shot("reader") + " --at +100:tap:awardBtn --screenshot +1500:" + shot("reward") +
                " --at +100:tap:480,600 --at +1000:tap:480,600 --at +1000:tap:480,600 --at +1000:tap:480,600"
                " --at +1000:tap:480,600 --screenshot +1500:" + shot("claimed") +
                " --at +100:tap:918,602 --screenshot +1000:" + shot("back") +
                " --at +100:tap:writeMailBtn --at +1000:tap:searchFriendBtn --screenshot +2000:" + shot("picker") +
                " --at +100:tap:665,141 --at +1000:tap:mailContentTxt --at +200:type:明天见 --screenshot +500:" +
                shot("typed") + " --at +100:tap:sendBtn --screenshot +1500:" + shot("sent") +
                " --at +100:tap:480,320 --at +1000:tap:918,42 --at +1000:tap:shensuBtn"
                " --at +1000:tap:mailContentTxt --at +200:type:卡住了 --at +300:tap:sendBtn --at +1500:tap:480,320"
                " --screenshot +1000:" + shot("feedback") + " --at +100:close"),
            0)
      << err << out;
  auto list = fl::BitmapData::loadPng(shot("list")), reader = fl::BitmapData::loadPng(shot("reader")),
       reward = fl::BitmapData::loadPng(shot("reward")), claimed = fl::BitmapData::loadPng(shot("claimed")),
       back = fl::BitmapData::loadPng(shot("back")), picker = fl::BitmapData::loadPng(shot("picker")),
       typed = fl::BitmapData::loadPng(shot("typed"));
  ASSERT_TRUE(list && reader && reward && claimed && back && picker && typed);
  EXPECT_EQ(entries("进入模块 CModuleMail\n"), 1u) << out;
  // The list: a new award to claim, the rows' alternate colours, the unread award mail's envelope.
  EXPECT_EQ(list->getPixel(929, 573), kMark) << std::hex << list->getPixel(929, 573);
  EXPECT_EQ(list->getPixel(700, rowY(0) + 10), kDark) << std::hex << list->getPixel(700, rowY(0) + 10);
  EXPECT_EQ(list->getPixel(700, rowY(1) + 10), kLight) << std::hex << list->getPixel(700, rowY(1) + 10);
  EXPECT_EQ(list->getPixel(700, rowY(2) + 10), kDark);
  EXPECT_EQ(list->getPixel(100, rowY(1) + 60), kUnread) << std::hex << list->getPixel(100, rowY(1) + 60);
  // Two days back a full date; yesterday 23:30 and today 00:10 the short labels, right-aligned.
  const int date0 = leftmost(*list, kDate, 600, rowY(0), 950, rowY(0) + 111);
  const int date1 = leftmost(*list, kDate, 600, rowY(1), 950, rowY(1) + 111);
  const int date2 = leftmost(*list, kDate, 600, rowY(2), 950, rowY(2) + 111);
  EXPECT_GT(date0, 0);
  EXPECT_LT(date0, 860);
  EXPECT_GT(date1, 870);
  EXPECT_GT(date2, 870);
  // "昨天" for yesterday, "今天" for today: the first glyph of 昨 begins with the tall sides of 日, 今 with
  // slanting strokes only.
  EXPECT_GE(tallest(*list, kDate, date1, date1 + 8, rowY(1), rowY(1) + 111), 8) << "昨天 expected";
  EXPECT_LT(tallest(*list, kDate, date2, date2 + 8, rowY(2), rowY(2) + 111), 6) << "今天 expected";
  // The reader: the award text and the claim button.
  EXPECT_GT(count(*reader, kText, 20, 40, 780, 440), 20);
  EXPECT_EQ(reader->getPixel(150, 615), kClaim) << std::hex << reader->getPixel(150, 615);
  // The reward box covers the reader; once closed the grey button stands in the claim's place.
  EXPECT_NE(reward->getPixel(150, 615), kClaim);
  EXPECT_EQ(claimed->getPixel(150, 615), kGrey) << std::hex << claimed->getPixel(150, 615);
  // Back in the list the claimed mail's envelope shows it read, and the mark is gone.
  EXPECT_EQ(back->getPixel(100, rowY(1) + 60), kRead) << std::hex << back->getPixel(100, rowY(1) + 60);
  EXPECT_NE(back->getPixel(929, 573), kMark);
  // The bottom band: the figure beside the list; the bar alone under the writer; neither under the picker.
  EXPECT_EQ(list->getPixel(650, 605), kGirl) << std::hex << list->getPixel(650, 605);
  EXPECT_EQ(typed->getPixel(100, 620), kBar) << std::hex << typed->getPixel(100, 620);
  EXPECT_NE(typed->getPixel(650, 605), kGirl);
  EXPECT_NE(picker->getPixel(650, 605), kGirl);
  EXPECT_NE(picker->getPixel(100, 620), kBar);
  // The picked friend's name and the typed text in the writer.
  EXPECT_GT(count(*typed, 0xFFFFFF, 250, 280, 550, 316), 20);
  EXPECT_GT(count(*typed, kText, 210, 340, 890, 560), 10);

  // The server: the award claimed, the mail at the friend, the feedback at the desk.
  const rt::Value mine = mailbox("2601");
  const rt::Value myMails = mine["mails"];
  int claimedMark = -1;
  for (const auto& m : myMails.items())
    if (m["orderid"].toInt() == 2) claimedMark = m["status_award"].toInt();
  EXPECT_EQ(claimedMark, 1) << rt::JSON::stringify(mine);
  const rt::Value friendBox = mailbox("2602");
  const rt::Value friendMails = friendBox["mails"];
  bool delivered = false;
  for (const auto& m : friendMails.items())
    delivered = delivered || (m["content"].toString() == "明天见" && m["sender_uid"].toInt() == 2601);
  EXPECT_TRUE(delivered) << rt::JSON::stringify(friendBox);
  std::string desk = rt::JSON::stringify(mine["feedback"]);
  EXPECT_NE(desk.find(R"("content":"卡住了")"), std::string::npos) << desk;
  EXPECT_NE(desk.find(R"("name":"friends-main")"), std::string::npos) << desk;
}

TEST_F(MailRunTest, DeletingEveryMailAndWritingFromAPlayersCard) {
  ASSERT_EQ(run("--screenshot on:MainSceneStarling:" + shot("home") + " " + onHomeReady("tap:798,582") + " --screenshot +2500:" + shot("list") + " --at +1000:tap:selectAllBtn --at +500:tap:385,596 --at +1000:tap:confirmBtn"
                " --screenshot +1500:" + shot("deleted") + " --at +100:tap:918,42"
                " --at '+1500:enter:CModuleUserInfo:{\"uid\":\"2602\"}' --screenshot on:mailBtn:" + shot("card") +
                " --at +1000:tap:mailBtn --screenshot +1500:" + shot("writer") + " --at +100:tap:918,42"
                " --screenshot +1500:" + shot("cardAgain") + " --at +100:close"),
            0)
      << err << out;
  auto list = fl::BitmapData::loadPng(shot("list")), deleted = fl::BitmapData::loadPng(shot("deleted")),
       card = fl::BitmapData::loadPng(shot("card")), writer = fl::BitmapData::loadPng(shot("writer")),
       cardAgain = fl::BitmapData::loadPng(shot("cardAgain"));
  ASSERT_TRUE(list && deleted && card && writer && cardAgain);
  // Every row gone, the no-mail text shown; the server agrees.
  EXPECT_EQ(list->getPixel(700, rowY(0) + 10), kDark);
  EXPECT_NE(deleted->getPixel(700, rowY(0) + 10), kDark);
  EXPECT_GT(count(*deleted, kNoMail, 280, 280, 680, 320), 20);
  EXPECT_EQ(mailbox("2601")["mails"].size(), 0u) << rt::JSON::stringify(mailbox("2601"));
  // The card's mail button opens the writer (no fetch), whose close returns to the card.
  EXPECT_EQ(writer->getPixel(940, 300), kWriter) << std::hex << writer->getPixel(940, 300);
  EXPECT_EQ(card->getPixel(700, 450), kCard) << std::hex << card->getPixel(700, 450);
  EXPECT_EQ(cardAgain->getPixel(700, 450), kCard) << std::hex << cardAgain->getPixel(700, 450);
  EXPECT_EQ(entries("进入模块 CModuleMail\n"), 2u) << out;
  size_t fetches = 0;
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) fetches += p["route"].toString() == "main.mailHandler.getAllMail";
  EXPECT_EQ(fetches, 1u);
}

// The server came back with a refusal that carries no text: the box says the mail failed, it does not
// blame the network (the connection text is for a request nothing came back to).
TEST_F(MailRunTest, AMailRefusedWithoutATextIsToldAsAFailureNotAsTheNetwork) {
  server->session("script", rt::JSON::parse(R"({"route": "main.mailHandler.writeMail", "reply": {"errcode": 500}})"));
  // The friend's card once home is up; its mail button once the card has come in.
  ASSERT_EQ(run("--at on:MainSceneStarling:move:0,0 --at '+1500:enter:CModuleUserInfo:{\"uid\":\"2602\"}'"
                " --at on:mailBtn:move:0,0 --at +1000:tap:mailBtn --at on:sendBtn:tap:mailContentTxt --at +200:type:明天见 --at +300:tap:sendBtn"
                " --screenshot on:text@msg:" + shot("refused") + " --at +100:texts --at +100:close"),
            0)
      << err << out;
  auto refused = fl::BitmapData::loadPng(shot("refused"));
  ASSERT_TRUE(refused);
  EXPECT_NE(out.find("run: text msg: 未知错误\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("run: text msg: 连接服务器失败"), std::string::npos) << out;
  // The box stands over the writer: its text in the middle of the screen.
  EXPECT_GT(count(*refused, 0xFFFFFF, 330, 260, 630, 380), 20);
  // Nothing reached the friend's mailbox (the box held while its mails are read: items() refers into it).
  const rt::Value box = mailbox("2602");
  for (const auto& m : box["mails"].items()) EXPECT_NE(m["content"].toString(), "明天见");
}

}  // namespace
