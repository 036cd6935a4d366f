// The system settings panel over the menu art: the binding rows by state, the QQ and microblog binds
// through the authorisation stand-ins, and a switch writing the whole settings copy back.
#include "profile/SystemView.h"
#include "rt/System.h"
#include "ProfileFixture.h"

namespace {

class SystemSettingsTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    bundle->copySample("menu.swf");
    bool done = false;
    CClass::loadSwf({"menu.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    rt::Settings::o().set("login.qqCode", "qqcode-12345");
    rt::Settings::o().set("login.weiboCode", "wbcode-67890");
  }
  void TearDown() override {
    if (panel) panel->removeFromParent(true);
    rt::Settings::o().unset("login.qqCode");
    rt::Settings::o().unset("login.weiboCode");
    ProfileTest::TearDown();
  }
  void openPanel(unsigned weibo, unsigned qq, const std::string& weiboName = "", const std::string& qqName = "") {
    if (panel) panel->removeFromParent(true);
    panel = std::make_shared<SystemView>(weibo, qq, weiboName, qqName);
    base->aboveLayer()->addChild(panel);
    advance(10);
    ASSERT_TRUE(panel->movieClip());
  }
  std::shared_ptr<SystemView> panel;
};

// A text field keeps a line break as "\r".
TEST_F(SystemSettingsTest, RowsFollowTheStatesTheMenuGives) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    openPanel(SystemView::WEIBO_NOT_BOUND, SystemView::QQ_NOT_BOUND);
    session->sent.clear();
    const char* route = c.qq ? SystemView::BIND_QQ_ROUTE : SystemView::BIND_WEIBO_ROUTE;
    click(c.qq ? panel->bindQQBtn() : panel->bindWeiboBtn());
    EXPECT_TRUE(sentTo(route).empty());  // the code comes a turn later
    advance(10);
    ASSERT_EQ(sentTo(route).size(), 1u);
    EXPECT_EQ(rt::JSON::stringify(sentTo(route)[0].msg), c.qq ? R"({"code":"qqcode-12345"})" : R"({"code":"wbcode-67890"})");
    EXPECT_EQ(overlay(), !c.qq);  // only the microblog waits behind the overlay
    ASSERT_TRUE(answer(route, c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(boxes(), c.boxes);
    auto btn = c.qq ? panel->bindQQBtn() : panel->bindWeiboBtn();
    auto row = c.qq ? panel->qqtxt() : panel->weibotxt();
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
  CEngine::setData("CSystemSetting", rt::JSON::parse(
                                         R"({"sound": true, "music": true, "animation": false, "battleSpeed": 2, "isFirstHelp": false})"));
  openPanel(SystemView::WEIBO_NOT_BOUND, SystemView::QQ_NOT_BOUND);
  ASSERT_TRUE(panel->isMusicOpen());
  click(panel->movieClip()->getChild<fl::DisplayObject>("musicOffBtn"));
  EXPECT_EQ(rt::JSON::stringify(CEngine::getData("CSystemSetting")),
            R"({"sound":true,"music":false,"animation":false,"battleSpeed":2,"isFirstHelp":false})");
}

}  // namespace
