// The profile, menu, settings and tutorials end to end: the kestrove program run headless as
// "profile-owner" against the local test server over real sockets, checked on its screenshots and log.
// The header's head opens the profile; the chooser slides in and a head is chosen; the signature is
// edited; the menu's settings bind QQ through the local authorisation stand-in and find the microblog
// identity taken; the tutorial list opens a page; quitting lands on the login screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

namespace fs = std::filesystem;

class ProfileRunTest : public ClientRunTest {
 protected:
  void SetUp() override { startServer("profile", "home.json"); }
  size_t count(const std::string& line) const {
    size_t n = 0;
    for (size_t p = out.find(line); p != std::string::npos; p = out.find(line, p + 1)) ++n;
    return n;
  }
  // A point of each screen's own sample art (tools/make-profile-art.py) and its colour there.
  struct Face {
    int x, y;
    uint32_t colour;
  };
  // The profile's title button; its head button beside the chooser; the menu's background and its
  // settings button; the settings' QQ bind button; the tutorial list's mascot; the tutorial page's
  // background.
  static constexpr Face kProfile{754, 86, 0xC08030}, kHeadButton{306, 208, 0x9050C0}, kMenu{5, 5, 0x2C2040},
                        kMenuSettings{334, 184, 0x3070C0}, kSettings{434, 454, 0x3070C0},
                        kTutorials{700, 80, 0xE0C080}, kPage{5, 5, 0x1E2E3E};
  static void expectFace(const fl::BitmapData& shot, const Face& face) {
    EXPECT_EQ(shot.getPixel(face.x, face.y), face.colour)
        << "at " << std::dec << face.x << "," << face.y << ": " << std::hex << shot.getPixel(face.x, face.y);
  }
};

TEST_F(ProfileRunTest, ProfileChooserSignatureMenuBindingTutorialsAndQuit) {
  ASSERT_EQ(runClient(
                "--set deviceId=profile-owner --set clock.start=10:00 --run-for 120000"
                // The binds go through the test server's authorisation pages, which redirect with their
                // fixed codes; the microblog's names an identity another player holds.
                " --set webView.follow=true --set login.qqAuthorizeUrl=" + server->url("/cgi-bin/oauth2/authorize") +
                " --set login.weiboAuthorizeUrl=" + server->url("/oauth2/authorize") + " --set login.qqClientId=101"
                " --set login.qqRedirectUri=" + server->url("/qq/back") + " --set login.weiboAppKey=202"
                " --set login.weiboRedirectUri=" + server->url("/weibo/back") +
                kTapLogin + " " + onHomeReady("tap:headPos") +
                " --screenshot on:PlayerInfoView:" + shot("profile-early") + " --screenshot +3000:" + shot("profile") +
                " --at +100:tap:editHeadBtn --screenshot +2000:" + shot("chooser") + " --at +100:tap:712,134"
                " --screenshot +2000:" + shot("chosen") +
                " --at +100:tap:editSigBtn --at +1500:tap:inputText --at +200:type:好好学习 --at +300:tap:okBtn"
                " --screenshot +2000:" + shot("signed") +
                " --at +100:tap:close_button --at +1500:enter:CModuleMenu --screenshot +2500:" + shot("menu") +
                " --at +100:tap:systemBtn --screenshot +2500:" + shot("settings") +
                " --at +100:tap:bindQQBtn --screenshot +2500:" + shot("qq") + " --at +100:tap:480,320"
                " --at +1000:tap:bindWeiboBtn --screenshot +2500:" + shot("weibo") + " --at +100:tap:480,320"
                " --at +1000:tap:closeBtn --at +1500:tap:tutorialBtn --screenshot +2000:" + shot("tutorials") +
                " --at +100:tap:400,150 --screenshot +1500:" + shot("page") +
                " --at +100:tap:closeBtn --at +1000:tap:closeBtn --at +1000:tap:quitBtn"
                " --screenshot on:loginInByMobileButton:" + shot("login") + " --at +500:close"),
            0)
      << err << out;
  auto profile = fl::BitmapData::loadPng(shot("profile")), menu = fl::BitmapData::loadPng(shot("menu")),
       settings = fl::BitmapData::loadPng(shot("settings")), tutorials = fl::BitmapData::loadPng(shot("tutorials")),
       page = fl::BitmapData::loadPng(shot("page")), chooser = fl::BitmapData::loadPng(shot("chooser"));
  ASSERT_TRUE(profile && menu && settings && tutorials && page && chooser) << out;
  expectFace(*profile, kProfile);
  // The chooser slid in from the right: its back button's colour at its place (x 340 + 20).
  EXPECT_EQ(chooser->getPixel(380, 30), 0xA05030u);
  expectFace(*menu, kMenu);
  expectFace(*menu, kMenuSettings);
  expectFace(*settings, kSettings);
  expectFace(*tutorials, kTutorials);
  expectFace(*page, kPage);
  EXPECT_TRUE(fs::exists(shot("login"))) << out;

  // What the server keeps: the chosen head, the signature, the QQ identity; the microblog stays unbound.
  EXPECT_EQ(count("进入模块 CModulePlayerInfo"), 1u) << out;
  EXPECT_EQ(count("进入模块 CModuleEditSignature"), 1u) << out;
  EXPECT_EQ(count("进入模块 CModuleMenu"), 1u) << out;
  EXPECT_NE(out.find("binding QQ with code qq-p"), std::string::npos) << out;
  std::ifstream in(dir / "players.json");
  rt::Value players = rt::JSON::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  rt::Value owner = players["players"]["2851"];
  EXPECT_EQ(owner["headpic"].toString(), "card_head_1010.png");
  EXPECT_EQ(owner["role"]["signature"].toString(), "初来乍到好好学习");  // typed after the shown text
  EXPECT_EQ(owner["binds"]["qq"]["identity"].toString(), "qq-page-code");
  EXPECT_TRUE(owner["binds"]["weibo"].isNullish());
}

// While the head chooser is shown, the profile beside it is dimmed and the head button it half covers
// takes no tap: a tap on the button's part beside the chooser hides the chooser (it slides out) and does
// not ask for it again.
TEST_F(ProfileRunTest, WhileTheChooserIsShownWhatItHalfCoversTakesNoTaps) {
  ASSERT_EQ(runClient("--set deviceId=profile-owner --set clock.start=10:00 --run-for 40000" + kTapLogin +
                      " " + onHomeReady("tap:headPos") +
                      " --at on:PlayerInfoView:move:0,0 --at +3000:tap:editHeadBtn"
                      " --screenshot +2000:" + shot("open") + " --at +100:tap:310,197 --screenshot +1500:" +
                      shot("beside") + " --at +100:close"),
            0)
      << err << out;
  auto open = fl::BitmapData::loadPng(shot("open")), beside = fl::BitmapData::loadPng(shot("beside"));
  ASSERT_TRUE(open && beside) << out;
  // The chooser's back button at its place (x 340 + 20), then gone with the chooser.
  EXPECT_EQ(open->getPixel(380, 30), 0xA05030u);
  EXPECT_NE(beside->getPixel(380, 30), 0xA05030u);
  // Beside the chooser the profile is dimmed while it is shown, and not once it is gone.
  const uint32_t dimmed = open->getPixel(kHeadButton.x, kHeadButton.y);
  EXPECT_LT((dimmed >> 16) & 0xFF, (kHeadButton.colour >> 16) & 0xFF) << std::hex << dimmed;
  EXPECT_GT((dimmed >> 16) & 0xFF, 0u) << std::hex << dimmed;
  expectFace(*beside, kHeadButton);
}

// The nickname editor dims the profile under it (its texts out of sight) and takes the taps there; a
// change the server never answers is told once the request times out, and the editor stays for another
// try. Its cancel button then closes it, the profile under it is seen and tapped again, and its close
// button leads home, whose header opens the profile again.
TEST_F(ProfileRunTest, AnUnansweredNicknameChangeLeavesTheEditorClosableAndTheWayHome) {
  server->control("/__world?uid=2851", rt::Value::object({{"diamond", 2000}}));
  server->session("script", rt::Value::object({{"route", "main.userAccountHandler.updateUserNickname"}, {"noReply", true}}));
  ASSERT_EQ(runClient("--set deviceId=profile-owner --set clock.start=10:00 --run-for 90000" + kTapLogin +
                      " " + onHomeReady("tap:headPos") +
                      " --at on:PlayerInfoView:move:0,0 --at +3000:tap:changeName --at on:inputText:tap:inputText"
                      " --at +200:type:新名 --at +300:tap:okBtn --at on:confirmBtn:tap:confirmBtn"
                      " --screenshot 'on:log@updateUserNickname was refused:" + shot("told") + "'"
                      " --at +1000:tap:msg --screenshot +1000:" + shot("editor") + " --at +100:tap:close_button"
                      " --at +500:tap:cancelBtn --screenshot +1000:" + shot("closed") + " --at +100:tap:close_button"
                      " --at 'on:log@退出模块 CModulePlayerInfo:move:0,0' --at +1500:tap:headPos"
                      " --at 'on:log@进入模块 CModulePlayerInfo:close'"),
            0)
      << err << out;
  auto editor = fl::BitmapData::loadPng(shot("editor")), closed = fl::BitmapData::loadPng(shot("closed"));
  ASSERT_TRUE(editor && closed) << out;
  // The title button beside the editor's panel: dimmed while the editor is open (the tap on the close
  // button under the dim left the profile standing), itself once the editor is closed.
  const uint32_t dimmed = editor->getPixel(kProfile.x, kProfile.y);
  EXPECT_LT((dimmed >> 16) & 0xFF, ((kProfile.colour >> 16) & 0xFF) / 2) << std::hex << dimmed;
  expectFace(*closed, kProfile);
  // Home again, and its header opens the profile once more.
  EXPECT_EQ(count("进入模块 CModulePlayerInfo"), 2u) << out;
}

}  // namespace
