// The system settings panel over the menu art: the binding rows by state, the QQ and microblog binds
// through their authorisation pages (the recording web view led to the redirect), and a switch writing the
// whole settings copy back.
#include "fl/StageWebView.h"
#include "profile/SystemView.h"
#include "rt/System.h"
#include "startup/WebLogin.h"
#include "common/CustomWebView.h"
#include "ProfileFixture.h"

namespace {

// Runs the settings panel on the real menu art and follows a bind from the button to the row it
// leaves behind. A click opens an authorisation page, the test sends that page to its redirect
// with a code, the panel sends the code to the server, and the reply decides between button and
// row. The page addresses and ids live in the process-wide settings, so they are set before each
// test and unset after it. The panel is built only after the art has loaded.
class SystemSettingsTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    bundle->copySample("menu.swf");
    bool done = false;
    // The callback writes to a local by reference, so the load has to finish within this method;
    // advance lets it run and the assertion stops the test if it did not.
    CClass::loadSwf({"menu.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    auto& settings = rt::Settings::o();
    settings.set("login.qqAuthorizeUrl", "http://127.0.0.1:9/cgi-bin/oauth2/authorize");
    settings.set("login.weiboAuthorizeUrl", "http://127.0.0.1:9/oauth2/authorize");
    settings.set("login.qqClientId", "101");
    settings.set("login.qqRedirectUri", "http://127.0.0.1:9/qq/back");
    settings.set("login.weiboAppKey", "202");
    settings.set("login.weiboRedirectUri", "http://127.0.0.1:9/weibo/back");
  }
  void TearDown() override {
    // The panel goes before the base teardown, while the scene it hangs on still exists.
    if (panel) panel->removeFromParent(true);
    for (const char* key : {"login.qqAuthorizeUrl", "login.weiboAuthorizeUrl", "login.qqClientId", "login.qqRedirectUri",
                            "login.weiboAppKey", "login.weiboRedirectUri"})
      rt::Settings::o().unset(key);
    ProfileTest::TearDown();
  }
  void openPanel(unsigned weibo, unsigned qq, const std::string& weiboName = "", const std::string& qqName = "") {
    // Replaces the panel of an earlier pass, so loops can open one state after another.
    if (panel) panel->removeFromParent(true);
    panel = std::make_shared<SystemView>(weibo, qq, weiboName, qqName);
    base->aboveLayer()->addChild(panel);
    advance(10);
    ASSERT_TRUE(panel->movieClip());
  }
  // The authorisation page of the last bind goes to its redirect with code and the state it was given.
  void authorise(bool qq, const std::string& code) {
    std::shared_ptr<CustomWebView> web = qq ? panel->qqLoginView()->webView() : panel->weibo()->webView();
    ASSERT_TRUE(web && web->webView());
    // The cast gives null for any other backend, and only the recording one can be led to an
    // address by hand.
    auto* page = dynamic_cast<fl::RecordingWebView*>(web->webView()->backend());
    ASSERT_TRUE(page);
    advance(10);
    // The state is read from the open view because the redirect has to carry back the one given to
    // this bind.
    std::string state = qq ? panel->qqLoginView()->state() : panel->weibo()->state();
    std::string back = rt::Settings::o().get(qq ? "login.qqRedirectUri" : "login.weiboRedirectUri");
    page->pageNavigates(back + "?code=" + code + "&openid=o1&openkey=k1&state=" + state);
  }
  std::shared_ptr<SystemView> panel;
};

// A text field keeps a line break as "\r".
TEST_F(SystemSettingsTest, RowsFollowTheStatesTheMenuGives) {
  // All nine pairs are tried to show that the rows don't affect each other. Only 100 and 120 show
  // the name row; the other states keep the bind button.
  for (unsigned weibo : {10u, 100u, 200u})
    for (unsigned qq : {20u, 120u, 220u}) {
      SCOPED_TRACE(std::to_string(weibo) + "/" + std::to_string(qq));
      openPanel(weibo, qq, "微博昵称", "QQ昵称");
      EXPECT_EQ(panel->bindWeiboBtn()->visible(), weibo != 100);
      EXPECT_EQ(panel->weibotxt()->visible(), weibo == 100);
      EXPECT_EQ(panel->bindQQBtn()->visible(), qq != 120);
      EXPECT_EQ(panel->qqtxt()->visible(), qq == 120);
      if (weibo == 100) {
        EXPECT_EQ(panel->weibotxt()->text(), text("WEIBO_BIND_MSG_SELF_BIND") + "\r微博昵称");
      }
      if (qq == 120) {
        EXPECT_EQ(panel->qqtxt()->text(), text("QQ_BIND_MSG_SELF_BIND") + "\rQQ昵称");
      }
    }
}

TEST_F(SystemSettingsTest, BindRepliesAndTheirRows) {
  struct Case {
    bool qq;
    const char* reply;
    bool bound;
    std::vector<std::string> boxes;
  } cases[] = {
      {true, R"({"state": 120, "nickname": "小企鹅"})", true, {text("WEIBO_BIND_MSG_OK")}},
      {true, R"({"state": 220})", false, {text("QQ_BIND_MSG_OTHER_BIND")}},
      {true, R"({"errcode": 0, "state": 120})", false, {}},
      {true, R"({"state": 999})", false, {}},
      {false, R"({"state": 100, "nickname": "小微博"})", true, {text("WEIBO_BIND_MSG_OK")}},
      {false, R"({"state": 200})", false, {text("WEIBO_BIND_MSG_OTHER_BIND")}},
      {false, R"({"errcode": 203})", false, {}},
      {false, R"({"state": 999})", false, {}},
  };
  // A row appears only for state 100 or 120 in a reply without errcode: {"errcode": 0, "state":
  // 120} binds nothing. States 200 and 220 bring up a message, while an unknown state such as 999
  // stays silent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    openPanel(SystemView::WEIBO_NOT_BOUND, SystemView::QQ_NOT_BOUND);
    // Emptied so that the count of one request below belongs to this case.
    session->sent.clear();
    const char* route = c.qq ? SystemView::BIND_QQ_ROUTE : SystemView::BIND_WEIBO_ROUTE;
    click(c.qq ? panel->bindQQBtn() : panel->bindWeiboBtn());
    EXPECT_TRUE(sentTo(route).empty());  // the code comes with the page's redirect
    authorise(c.qq, c.qq ? "qqcode-12345" : "wbcode-67890");
    advance(10);
    ASSERT_EQ(sentTo(route).size(), 1u);
    // The redirect also carries openid, openkey and state, but the code alone goes to the server.
    EXPECT_EQ(rt::JSON::stringify(sentTo(route)[0].msg), c.qq ? R"({"code":"qqcode-12345"})" : R"({"code":"wbcode-67890"})");
    EXPECT_EQ(overlay(), !c.qq);  // only the microblog waits behind the overlay
    ASSERT_TRUE(answer(route, c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(boxes(), c.boxes);
    auto btn = c.qq ? panel->bindQQBtn() : panel->bindWeiboBtn();
    auto row = c.qq ? panel->qqtxt() : panel->weibotxt();
    // Button and row exclude each other, so a failed bind leaves the button there for another try.
    EXPECT_EQ(btn->visible(), !c.bound);
    EXPECT_EQ(row->visible(), c.bound);
    if (c.bound) {
      EXPECT_EQ(row->text(), text(c.qq ? "QQ_BIND_MSG_SELF_BIND" : "WEIBO_BIND_MSG_SELF_BIND") + "\r" +
                                 (c.qq ? "小企鹅" : "小微博"));
    }
    closeBoxes();
  }
  // Codes reach the log shortened.
  for (const auto& m : messages()) EXPECT_EQ(m.find("qqcode-12345"), std::string::npos) << m;
}

TEST_F(SystemSettingsTest, ASwitchWritesTheWholeCopyWithOneKeyChanged) {
  // The settings are stored before the panel opens so that it starts with music on.
  CEngine::setData("CSystemSetting", rt::JSON::parse(
                                         R"({"sound": true, "music": true, "animation": false, "battleSpeed": 2, "isFirstHelp": false})"));
  openPanel(SystemView::WEIBO_NOT_BOUND, SystemView::QQ_NOT_BOUND);
  ASSERT_TRUE(panel->isMusicOpen());
  click(panel->movieClip()->getChild<fl::DisplayObject>("musicOffBtn"));
  // Comparing the whole text shows that the other keys, their order and the number in battleSpeed
  // survive the write.
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CSystemSetting")),
            R"({"sound":true,"music":false,"animation":false,"battleSpeed":2,"isFirstHelp":false})");
}

}  // namespace
