// End to end against the local test server: the login screen (stored token, device, QQ and microblog
// logins, the token replies, the terms box) and role creation (the state query, the naming and gender
// steps, completion), with the art drawn headless from the packed bundle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "common/AlertBox.h"
#include "common/BreakFruitManager.h"
#include "common/CustomWebView.h"
#include "common/MessageBox.h"
#include "common/ScrollSelector.h"
#include "fl/Display.h"
#include "fl/Bitmap.h"
#include "fl/Loader.h"
#include "fl/Picture.h"
#include "fl/StageWebView.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/ChatUtil.h"
#include "rt/Http.h"
#include "rt/Json.h"
#include "session/CDataAuth.h"
#include "session/SessionClient.h"
#include "startup/CModuleLogin.h"
#include "startup/CModuleRoleInit.h"
#include "startup/WebLogin.h"
#include "support/LibraryBundle.h"
#include "support/LogCapture.h"
#include "support/ServerEndToEnd.h"
#include "support/TestServer.h"
#include "ui/VFlashRootNode.h"

namespace {

// Drives the login screen and role creation as a player would. Tests call the view's click
// handlers or dispatch clicks, pump the loop with until or settle, then compare the requests the
// server received with the boxes, the stored login data and the captured log lines.
// RoleCreationTest builds on the same fixture and goes through a device login to the naming step.
// Server scripts and settings are shared state that the views read while they work, so a test puts
// them in place before the action that uses them.
class LoginAndRoleTest : public ServerEndToEndTest {
 protected:
  LoginAndRoleTest() : ServerEndToEndTest("login") {}
  // The game's initialisation entered: with every route of the world answered it may already have
  // handed on (to the first guide or the game) between two looks, all its replies read in one turn.
  static bool gameInitReached() {
    // The state is copied once, so the three comparisons look at the same value. The method is
    // static so that tests can hand it to until by name.
    const std::string s = state();
    return s == "CStateGameInit" || s == "CStateFirstGuide" || s == "CStateGaming";
  }
  void SetUp() override {
    ServerEndToEndTest::SetUp();
    // A failed ASSERT_ in the base SetUp only returns from that function, so without this check
    // the set-up would go on without what the base should have prepared.
    if (HasFatalFailure()) return;
    // Set before CDataDeviceInfo is entered below. On iOS the token request carries an ifa, which
    // the device login test checks for.
    rt::Settings::o().set("platform", "iOS");
    // The identifier a device login falls back on when no usable macAddr is stored. Tests that
    // need a known or a new device overwrite it before they open the login screen.
    rt::Settings::o().set("deviceId", "device-0123456789");
    startEngine(false);
    // Row 1 is the default and so the current server until another is chosen. Row 2 is the one
    // that serverRow marks as quelt, which the chooser test relies on.
    setServers(rt::Value::array({serverRow(1, "一区", true), serverRow(2, "二区", false)}));
    CEngine::enterDataModule("CDataEventLog");
    CEngine::enterDataModule("CDataDeviceInfo");
    // This static flag outlives a test in the same process. Clearing it keeps an invitation offer
    // switched on by one test from showing the code field in the next.
    BreakFruitManager::isValid = false;
  }
  // Drops the filter words that the naming test loads, which would otherwise mask names in later
  // tests of the same process.
  void TearDown() override {
    ChatUtil::reset();
    ServerEndToEndTest::TearDown();
  }
  // Gate and authorisation both point at the local server's HTTP port, so each request of a login
  // can be looked up with received. The method is not static because the port is known only from
  // the running server.
  rt::Value serverRow(int id, const char* name, bool isDefault) {
    return rt::Value::object({{"serverid", id},
                              {"servername", name},
                              {"isdefault", isDefault ? 1 : 0},
                              {"quelt", id == 2},
                              {"gatehost", "127.0.0.1"},
                              {"gateport", server.httpPort()},
                              {"authhost", "127.0.0.1"},
                              {"authport", std::to_string(server.httpPort())}});
  }
  // Replaces the whole list rather than adding to it; an empty array leaves no row that could be
  // the current server.
  static void setServers(const rt::Value& rows) { CEngine::assetManager()->addObject("servers", rows); }

  // Gives null both when the manager returns no module of that name and when the module has
  // another type, because the dynamic cast passes null through.
  template <class T>
  static std::shared_ptr<T> module(const char* name) {
    return std::dynamic_pointer_cast<T>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  // False for a module that is absent as well as for one that is there but has been left, so tests
  // can wait for an exit without telling the two apart.
  static bool entered(const char* name) {
    auto m = CEngine::sharedEngine()->moduleManager()->getModule(name);
    return m && m->isEnter();
  }
  // The login screen, once the not-logged-in state has built it.
  std::shared_ptr<LoginView> openLogin() {
    CEngine::changeState("CStateNotLogin");
    // EXPECT_ is used because ASSERT_ does not compile in a function that returns a value. After a
    // time-out the failure is recorded but the function goes on and may return null.
    EXPECT_TRUE(until([] { return module<CModuleLogin>("CModuleLogin")->view() != nullptr; }));
    auto view = module<CModuleLogin>("CModuleLogin")->view();
    settle();
    return view;
  }
  // The text of the newest message box, or "".
  static std::string boxText() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Children are searched from the last, topmost one down, so the newest box is found first. A
    // box without a msg text field is passed over and the search goes on, whereas topMessageBox
    // stops at the first box of any content.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)))
        if (auto msg = std::dynamic_pointer_cast<fl::TextField>(box->content()->getChildByName("msg")))
          return msg->text();
    return "";
  }
  static std::shared_ptr<MessageBox> topMessageBox() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) return box;
    return nullptr;
  }
  static std::string lang(const char* key) { return CToolLanguage::o()->getLanguageString(key); }
  bool logged(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // A null target fails here, but the ASSERT_ leaves only this helper and the calling test carries
  // on. The click bubbles, so listeners on the target's ancestors hear it too; the terms box test
  // depends on this when it taps a text inside or outside the box.
  void tap(const std::shared_ptr<fl::DisplayObject>& target) {
    ASSERT_TRUE(target);
    fl::MouseEvent e(fl::MouseEvent::CLICK, true);
    target->dispatchEvent(e);
  }
};

// ---- the login screen ------------------------------------------------------------------------------------

TEST_F(LoginAndRoleTest, AStoredTokenAloneLeadsToTheConnectionWhenTheScreenIsBuilt) {
  CEngine::enterDataModule("CDataAuth");
  // Only the token is stored, without a uid, so the uid expected below cannot come from this
  // record.
  CEngine::setData("CDataAuth", rt::Value::object({{"token", "tok-1001"}}));
  auto view = openLogin();
  view->_privateCheckBox->setVisible(false);  // the terms are not asked
  ASSERT_TRUE(until([] { return state() == "CStateInitRole"; }));
  EXPECT_EQ(AuthManager::getUid(), "1001");
  // A stored token goes straight to the connection; asking the token route would mean the device
  // login had run as well.
  EXPECT_TRUE(server.received("/auth/getTokenByMobile").empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("tok-1001"), std::string::npos) << line;
}

TEST_F(LoginAndRoleTest, TheDeviceLoginTakesTheStoredIdentifierUnlessItIsEmptyOrTheBlankAddress) {
  struct Case {
    // An undefined value leaves macAddr out of the record altogether, while the empty text and the
    // blank address are stored and must be rejected by the handler. These three send the deviceId
    // from SetUp; only the last row's address goes out as it is stored.
    rt::Value stored;
    std::string sent;
  } cases[] = {{rt::Value(), "device-0123456789"},
               {"", "device-0123456789"},
               {"02:00:00:00:00:00", "device-0123456789"},
               {"aa:bb:cc:dd:ee:ff", "aa:bb:cc:dd:ee:ff"}};
  auto view = openLogin();
  for (const auto& c : cases) {
    // Requests are counted from zero in each case, so the wait for a size of 1 below cannot be met
    // by the request of the case before.
    server.reset();
    // The refusal with errcode 1 keeps the login screen open, so the same view serves the next
    // case.
    server.script(rt::Value::object(
        {{"path", "/auth/getTokenByMobile"}, {"json", rt::Value::object({{"errcode", 1}})}}));
    rt::Value record = rt::Value::object();
    if (!c.stored.isUndefined()) record.set("macAddr", c.stored);
    CEngine::setData("CDataAuth", record);
    rt::Event e("click");
    view->_onClickLoginByMacAddr(e);
    EXPECT_EQ(AuthManager::getUidAndToken()["macAddr"].toString(), c.sent);  // saved before the reply
    ASSERT_TRUE(until([&] { return server.received("/auth/getTokenByMobile").size() == 1; }));
    rt::Value form = server.received("/auth/getTokenByMobile")[0]["form"];
    EXPECT_EQ(form["macaddr"].toString(), c.sent);
    EXPECT_EQ(form["version"].toString(), "1.0.0");
    EXPECT_FALSE(form["ifa"].toString().empty());  // iOS
    // The overlay goes away once the reply has been handled. Waiting for it keeps a late reply
    // from running into the next case's reset.
    ASSERT_TRUE(until([] { return !entered("CModuleNetworkLoading"); }));
  }
  for (const auto& line : lines) EXPECT_EQ(line.find("device-0123456789"), std::string::npos) << line;
}

TEST_F(LoginAndRoleTest, OnlyAReplyWithoutErrcodeLogsInAndFailuresNameTheirCause) {
  // Having an errcode at all is a refusal, whatever its value: the first row carries errcode 0
  // with a complete uid and token and must still not log in. Code 202 shows the connection text
  // and ignores its errmsg, 203 shows the text for a missing user, and 7 shows the server's own
  // words. A body that is not JSON and a dropped request both count as connection failures.
  struct Case {
    const char* name;
    rt::Value reply;  // a scripted reply of the token route
    std::string box;  // empty: the text of LOGIN_CONNECT_FAIL
  } cases[] = {
      {"errcode 0",
       rt::Value::object({{"json", rt::Value::object({{"errcode", 0}, {"uid", "9"}, {"token", "t9"}})}}),
       "LOGIN_USER_NOTEXIST"},
      {"I/O error code",
       rt::Value::object({{"json", rt::Value::object({{"errcode", 202}, {"errmsg", "x"}})}}), ""},
      {"time-out code", rt::Value::object({{"json", rt::Value::object({{"errcode", 203}})}}),
       "LOGIN_USER_NOTEXIST"},
      {"server message",
       rt::Value::object({{"json", rt::Value::object({{"errcode", 7}, {"errmsg", "<b>维护</b>"}})}}),
       "<b>维护</b>"},
      {"not JSON", rt::Value::object({{"body", "<html>oops</html>"}}), ""},
      {"dropped", rt::Value::object({{"drop", true}}), ""},
  };
  CEngine::enterDataModule("CDataAuth");
  auto view = openLogin();
  for (const auto& c : cases) {
    server.reset();
    rt::Value reply = c.reply;
    reply.set("path", "/auth/getTokenByMobile");
    server.script(reply);
    // A known uid and a null token are stored anew for each case, so the checks below show that a
    // refusal wrote nothing. In the first case the reply offers uid 9 and token t9, yet uid 5 and
    // the null token must remain.
    CEngine::setData("CDataAuth", rt::Value::object({{"uid", "5"}, {"token", nullptr}}));
    rt::Event e("click");
    view->_onClickLoginByMacAddr(e);
    // The loop has not run since the handler was called, so the overlay must have been entered
    // inside the call itself.
    EXPECT_TRUE(entered("CModuleNetworkLoading")) << c.name;
    ASSERT_TRUE(until([] { return !entered("CModuleNetworkLoading"); })) << c.name;
    // The box column holds nothing, a key to be looked up, or literal text. The row with code 7
    // expects its tags to appear in the box as typed, not to be taken as markup.
    std::string expected = c.box.empty()                    ? lang("LOGIN_CONNECT_FAIL")
                           : c.box == "LOGIN_USER_NOTEXIST" ? lang("LOGIN_USER_NOTEXIST")
                                                            : c.box;
    EXPECT_EQ(boxText(), expected) << c.name;
    EXPECT_EQ(AuthManager::getUid(), "5") << c.name;
    EXPECT_TRUE(AuthManager::getToken().isNullish()) << c.name;
    EXPECT_FALSE(entered("CModuleConnectServer")) << c.name;
    // The box must be gone before the next case, or boxText could read this case's text again and
    // hide a missing box.
    topMessageBox()->close();
  }
}

TEST_F(LoginAndRoleTest, WithoutACurrentServerNothingIsSentAndTheConnectionTextShows) {
  setServers(rt::Value::array());
  auto view = openLogin();
  rt::Event e("click");
  view->_onClickLoginByMacAddr(e);
  // Gives a request, if one had been made, time to reach the server; without it the empty check
  // below would prove nothing.
  settle();
  EXPECT_TRUE(server.received("/auth/getTokenByMobile").empty());
  EXPECT_EQ(boxText(), lang("LOGIN_CONNECT_FAIL"));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_TRUE(logged("no current server record"));
}

TEST_F(LoginAndRoleTest, WebLoginsPostTheCodeOfTheirRedirectOrNothingWhileThePageStays) {
  auto& settings = rt::Settings::o();
  // Nothing needs to answer at these addresses: following is not switched on in this test, so the
  // web view records the page and the redirect is played by hand through pageNavigates.
  settings.set("login.qqAuthorizeUrl", "http://127.0.0.1:9/cgi-bin/oauth2/authorize");
  settings.set("login.weiboAuthorizeUrl", "http://127.0.0.1:9/oauth2/authorize");
  settings.set("login.qqClientId", "101");
  settings.set("login.qqRedirectUri", "http://127.0.0.1:9/qq/back");
  settings.set("login.weiboAppKey", "202");
  settings.set("login.weiboRedirectUri", "http://127.0.0.1:9/weibo/back");
  // An empty code stands for a page that never redirects, in which case nothing may be posted. The
  // member pointer lets the same loop press either service's button.
  struct Case {
    bool qq;
    const char* code;
    const char* path;
    void (LoginView::*tap)(rt::Event&);
  } cases[] = {{true, "qq-code-98765", "/auth/getTokenByQQ", &LoginView::_onClickLoginByQQBtn},
               {false, "wb-code-98765", "/auth/getTokenByWeiboCode", &LoginView::_onClickLoginByWeiboBtn},
               {true, "", "/auth/getTokenByQQ", &LoginView::_onClickLoginByQQBtn},
               {false, "", "/auth/getTokenByWeiboCode", &LoginView::_onClickLoginByWeiboBtn}};
  auto view = openLogin();
  for (const auto& c : cases) {
    server.reset();
    server.script(rt::Value::object({{"path", c.path}, {"json", rt::Value::object({{"errcode", 1}})}}));
    rt::Event e("click");
    (view.get()->*c.tap)(e);
    auto web = c.qq ? view->qqLogin()->webView() : view->weiboLogin()->webView();
    ASSERT_TRUE(web && web->webView()) << c.path;
    auto* page = dynamic_cast<fl::RecordingWebView*>(web->webView()->backend());
    ASSERT_TRUE(page);
    settle();
    if (*c.code) {
      // The state is read from the login in progress and sent back in the redirect, since a
      // redirect with another state is not accepted, as the next test shows.
      std::string state = c.qq ? view->qqLogin()->state() : view->weiboLogin()->state();
      std::string back = c.qq ? settings.get("login.qqRedirectUri") : settings.get("login.weiboRedirectUri");
      page->pageNavigates(back + "?code=" + c.code + "&openid=o1&openkey=k1&state=" + state);
    }
    settle();
    rt::Value got = server.received(c.path);
    if (*c.code) {
      ASSERT_EQ(got.size(), 1u) << c.path;
      EXPECT_EQ(got[0]["form"]["code"].toString(), c.code);
      EXPECT_EQ(got[0]["form"]["version"].toString(), "1.0.0");
      EXPECT_TRUE(web->webView() == nullptr || web->webView()->disposed()) << c.path;
    } else {
      EXPECT_EQ(got.size(), 0u) << c.path;
      // No redirect closes this page, so the test closes it itself before the next case opens
      // another.
      web->dispose();
    }
    // Only the cases with a code get the errcode 1 reply and its box, so a missing box is normal
    // here.
    if (auto box = topMessageBox()) box->close();
  }
  // The searched text is the common ending of both codes, so one search covers qq-code-98765 and
  // wb-code-98765.
  for (const auto& line : lines) EXPECT_EQ(line.find("code-98765"), std::string::npos) << line;
}

TEST_F(LoginAndRoleTest, AQQLoginFollowsTheLocalAuthorisationPageToItsOwnRedirect) {
  auto& settings = rt::Settings::o();
  // With following on, the web view fetches the local server's pages and goes along with their
  // redirects, so the code comes from the server and not from the test.
  settings.set("webView.follow", "true");
  settings.set("login.qqAuthorizeUrl", server.url("/cgi-bin/oauth2/authorize"));
  settings.set("login.qqClientId", "101");
  settings.set("login.qqRedirectUri", server.url("/qq/back"));
  auto view = openLogin();
  for (const char* scenario : {"oauth-wrong-state", ""}) {
    SCOPED_TRACE(scenario);
    server.reset();
    server.control("/__oauth", rt::Value::object({{"scenario", scenario}}));
    server.script(rt::Value::object({{"path", "/auth/getTokenByQQ"}, {"json", rt::Value::object({{"errcode", 1}})}}));
    rt::Event e("click");
    view->_onClickLoginByQQBtn(e);
    auto web = view->qqLogin()->webView();
    ASSERT_TRUE(web);
    // The page closes in both rounds, with the wrong state as well as the right one, so its
    // closing alone does not tell them apart. What counts is whether a token request follows, and
    // settle gives one time to arrive.
    ASSERT_TRUE(until([&] { return web->webView() == nullptr || web->webView()->disposed(); }));
    settle();
    rt::Value got = server.received("/auth/getTokenByQQ");
    if (*scenario) {
      EXPECT_EQ(got.size(), 0u);
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0]["form"]["code"].toString(), "qq-page-code");
    }
    if (auto box = topMessageBox()) box->close();
  }
}

TEST_F(LoginAndRoleTest, AMicroblogPostGoesToTheProxyWithItsTokenAndPictureOrFails) {
  // The first two rows reach the local proxy, one accepted and one refused with the proxy's own
  // code and message. The third uses plain http to another host and must fail with code 0 before
  // anything is sent.
  struct Case {
    const char* scenario;
    bool local;  // the proxy address: the local server, else a plain-http address elsewhere
    const char* heard;
  } cases[] = {{"", true, "updateStatusResult {\"id\":1}"},
               {"proxy-error", true, "updateStatusError 21332 invalid_access_token"},
               {"", false, "updateStatusError 0 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + (c.local ? " local" : " elsewhere"));
    server.control("/__weibo", rt::Value::object({{"scenario", c.scenario}}));
    // Each case gets its own object, so listeners of an earlier case, which refer to that round's
    // heard list, are not called again.
    auto weibo = std::make_shared<MicroBlog>();
    weibo->consumerKey("202");
    weibo->proxyURI = c.local ? server.url("/web/weiboproxy.php") : "http://proxy.example/web/weiboproxy.php";
    weibo->access_token("token-secret-0123456789");
    std::vector<std::string> heard;
    rt::EventListener onResult([&heard](rt::Event& e) {
      heard.push_back(e.type() + " " + rt::JSON::stringify(dynamic_cast<MicroBlogEvent&>(e).result));
    });
    rt::EventListener onError([&heard](rt::Event& e) {
      auto& error = dynamic_cast<MicroBlogErrorEvent&>(e);
      // The message is compared only when there is a proxy code. For code 0 it is left out, which
      // is why the third row expects a text ending in a space.
      heard.push_back(e.type() + " " + std::to_string(error.code) + " " + (error.code ? error.message : ""));
    });
    weibo->addEventListener(MicroBlogEvent::UPDATE_STATUS_RESULT, onResult);
    weibo->addEventListener(MicroBlogErrorEvent::UPDATE_STATUS_ERROR, onError);
    fl::BitmapData picture(40, 30, false, 0xFF336699);
    weibo->updateStatus("分享 http://127.0.0.1/share.html", fl::encodeJpegPicture(picture), "snapshot.png", "");
    EXPECT_TRUE(heard.empty());  // never inside the call
    ASSERT_TRUE(until([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{c.heard});
  }
  rt::Value posts = server.getJson("/__weibo");
  // The refused post is counted too, because it did reach the proxy. Two records for three cases
  // mean that the third never got there.
  ASSERT_EQ(posts.size(), 2u);  // nothing reached a proxy elsewhere
  EXPECT_EQ(posts[0]["status"].toString(), "分享 http://127.0.0.1/share.html");
  EXPECT_EQ(posts[0]["source"].toString(), "202");
  EXPECT_TRUE(posts[0]["token"].asBool());
  EXPECT_TRUE(posts[0]["jpeg"].asBool());
  for (const auto& line : lines) EXPECT_EQ(line.find("token-secret"), std::string::npos) << line;
}

TEST_F(LoginAndRoleTest, TheFollowingWebViewStopsAfterTenRedirectsAndOnlyRecordsOtherHosts) {
  rt::Settings::o().set("webView.follow", "true");
  // The route redirects to itself, so only the view's own limit can end the chain. The Location is
  // relative and has to be resolved against the server's address, which the check of the last
  // loaded page confirms.
  server.script(rt::Value::object({{"path", "/loop"}, {"status", 302}, {"body", ""},
                                   {"headers", rt::Value::object({{"Location", "/loop"}})}}));
  fl::StageWebView view;
  auto* page = dynamic_cast<fl::RecordingWebView*>(view.backend());
  ASSERT_TRUE(page);
  view.loadURL(server.url("/loop"));
  // The count includes the first page: with ten redirects followed, 1 + 10 = 11 pages are
  // recorded. The same check after settle catches a load that comes once the limit has been
  // reached.
  ASSERT_TRUE(until([&] { return page->loaded.size() == 1u + fl::RecordingWebView::kMaxFollowedRedirects; }));
  settle();
  EXPECT_EQ(page->loaded.size(), 1u + fl::RecordingWebView::kMaxFollowedRedirects);
  EXPECT_EQ(page->loaded.back(), server.url("/loop"));

  // Clears the requests of the chain, so the final count of zero speaks only for the navigation to
  // the other host.
  server.reset();
  page->pageNavigates("http://elsewhere.example/loop");
  settle();
  EXPECT_EQ(page->loaded.back(), "http://elsewhere.example/loop");
  EXPECT_EQ(server.received("/loop").size(), 0u);
}

TEST_F(LoginAndRoleTest, WithoutAcceptanceEveryLoginOnlyAlerts) {
  auto view = openLogin();
  // The QQ address is configured so that a missing setting cannot be the reason why no page opens;
  // only the missing acceptance is left.
  rt::Settings::o().set("login.qqAuthorizeUrl", "http://127.0.0.1:9/cgi-bin/oauth2/authorize");
  // The terms start out accepted, so a single tap takes the acceptance away. The ASSERT_ below
  // makes sure of it before the handlers are tried.
  tap(view->_checkBoxMC);
  ASSERT_FALSE(view->checkPrivateDeal());
  for (auto handler : {&LoginView::_onClickLoginByMacAddr, &LoginView::_onClickLoginByQQBtn,
                       &LoginView::_onClickLoginByWeiboBtn}) {
    rt::Event e("click");
    (view.get()->*handler)(e);
  }
  settle();
  EXPECT_TRUE(server.received().size() == 0 || server.received("/auth/getTokenByQQ").size() == 0);
  // The handler must stop before it creates the QQ login object, not merely before it sends a
  // request.
  EXPECT_FALSE(view->qqLogin());
  EXPECT_TRUE(server.received("/auth/getTokenByMobile").empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<AlertBox>(
      VFlashRootNode::o()->aboveLayer()->getChildAt(VFlashRootNode::o()->aboveLayer()->numChildren() - 1)));
}

TEST_F(LoginAndRoleTest, TheTermsTextScrollsThrough316PointsAndTapsInsideKeepTheBoxOpen) {
  auto view = openLogin();
  rt::Event link("click");
  view->showPrivateBox(link);
  ASSERT_TRUE(view->_privateBox->visible());
  double top = view->_privateTxtOrgY;
  // The pointer starts at 300 and moves to 500, 400, -600 and -550. Each step is added to the
  // text's present position and then limited to the range from top - 316 to top. After the first
  // drag is held at top, going back by 100 gives top - 100 at once, and after the long drag is
  // held at top - 316, moving by 50 gives top - 266. Distance dragged beyond a limit is therefore
  // forgotten.
  struct Case {
    double dragBy, y;
  } cases[] = {{200, top}, {-100, top - 100}, {-1000, top - 316}, {50, top - 266}};
  fl::MouseEvent down(fl::MouseEvent::MOUSE_DOWN, true, 0, 0, 0, 300);
  view->onMD(down);
  double pointer = 300;
  for (const auto& c : cases) {
    pointer += c.dragBy;
    fl::MouseEvent move(fl::MouseEvent::MOUSE_MOVE, true, 0, 0, 0, pointer);
    view->onMV(move);
    EXPECT_DOUBLE_EQ(view->_privateTxt->y(), c.y) << c.dragBy;
  }
  tap(view->_privateTxt);  // inside the box
  EXPECT_TRUE(view->_privateBox->visible());
  // Opening the box again must bring the text back to its start from the top - 266 where the drags
  // left it.
  view->showPrivateBox(link);
  EXPECT_DOUBLE_EQ(view->_privateTxt->y(), top);
  tap(view->_contentMovieClip->getChildByName("versionTxt"));  // outside
  EXPECT_FALSE(view->_privateBox->visible());
  EXPECT_EQ(view->_versionTxt->text(), "版本号:1.0.0");
  EXPECT_EQ(view->_serverNameText->text(), "一区");
}

TEST_F(LoginAndRoleTest, TheChooserListsThePartnerRowsOnTheirBuildAndSavesTheChoice) {
  // The third row is marked queltDefault but not quelt. On the quelt channel only row 2 is listed
  // and no listed row is marked as current, so the list must go by quelt alone.
  rt::Value third = serverRow(3, "三区", false);
  third.set("quelt", nullptr);
  third.set("queltDefault", 1);
  setServers(rt::Value::array({serverRow(1, "一区", true), serverRow(2, "二区", false), third}));
  struct Case {
    const char* channel;
    std::vector<std::string> texts;
    std::string marked;  // empty: the current server is not listed
  } cases[] = {{"App Store", {"一区", "二区", "三区"}, "一区"}, {"quelt", {"二区"}, ""}};
  auto view = openLogin();
  for (const auto& c : cases) {
    rt::Settings::o().set("channel", c.channel);
    // The callback in the first round saves server 1. Without clearing it, that choice would still
    // be current in the second round instead of the channel's default.
    ServerManager::saveCurrentServer("");  // the channel's default row again
    rt::Event e("click");
    view->_onClickChangeServer(e);
    auto selector = module<CModuleScrollSelector>("CModuleScrollSelector");
    ASSERT_TRUE(selector && selector->isEnter()) << c.channel;
    std::vector<std::string> texts;
    std::string marked;
    for (const auto& item : selector->_dataArr.items()) {
      texts.push_back(item["text"].toString());
      if (item["isSelected"].truthy()) marked = item["text"].toString();
    }
    EXPECT_EQ(texts, c.texts) << c.channel;
    EXPECT_EQ(marked, c.marked) << c.channel;
    // Calls the selector's callback with its first row, as if the player had confirmed that entry.
    // The choice must then show both in the stored record and in the name on the login screen.
    selector->_cb.call({selector->_dataArr[0]});
    EXPECT_EQ(AuthManager::getUidAndToken()["serverid"].toString(),
              selector->_dataArr[0]["serverid"].toString());
    EXPECT_EQ(view->_serverNameText->text(), c.texts[0]);
    settle();  // the selector's art arrives
    // Leaving the selector makes the isEnter check of the next round speak for a new entry.
    CEngine::exitModule("CModuleScrollSelector");
  }
}

TEST_F(LoginAndRoleTest, TheFirstFrameOfTheScreenLogsTheTimeAndResidentMemory) {
  openLogin();
  // Only the wording is checked, since the time and the memory figure differ from run to run.
  EXPECT_TRUE(logged("login screen first frame at "));
  EXPECT_TRUE(logged("VmRSS "));
}

// ---- from login to role creation -------------------------------------------------------------------------

TEST_F(LoginAndRoleTest, AReturningDeviceLogsInByTheStoreAndSkipsRoleCreation) {
  // Must be set before the tap, which reads it. The server's store knows this device as uid 2001
  // with a finished role, so the state query leads past role creation.
  rt::Settings::o().set("deviceId", "demo-returning");
  auto view = openLogin();
  rt::Event e("click");
  view->_onClickLoginByMacAddr(e);
  ASSERT_TRUE(until(gameInitReached)) << state();
  EXPECT_EQ(AuthManager::getUid(), "2001");
  EXPECT_EQ(module<CModuleRoleInit>("CModuleRoleInit")->mainView(), nullptr);
  EXPECT_FALSE(module<CModuleRoleInit>("CModuleRoleInit")->isCreateRole);
  EXPECT_EQ(requests("main.roleInitHandler.getInitState").size(), 1u);
  std::string token = AuthManager::getToken().toString();
  // An empty token would be found in every line and a very short one could match by chance, so its
  // length is checked before the log is searched.
  ASSERT_GT(token.size(), 8u);
  for (const auto& line : lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

class RoleCreationTest : public LoginAndRoleTest {
 protected:
  // A new device through the store's routes to the naming step.
  std::shared_ptr<RoleInitMainView> openRole() {
    // The process id makes the identifier differ from that of other runs, so the store treats the
    // device as new.
    rt::Settings::o().set("deviceId", "new-device-" + std::to_string(::getpid()));
    auto view = openLogin();
    rt::Event e("click");
    view->_onClickLoginByMacAddr(e);
    // The conditions are tested in the order in which the parts appear, so no missing view is
    // touched. A filled name field means that the first random name has arrived, and tests that
    // type a name do not race with that reply.
    EXPECT_TRUE(until([] {
      auto m = module<CModuleRoleInit>("CModuleRoleInit");
      return m->mainView() && m->mainView()->_step2View && m->mainView()->_step2View->visible() &&
             !m->mainView()->_step2View->_nameTxt->text().empty();
    }));
    return module<CModuleRoleInit>("CModuleRoleInit")->mainView();
  }
  rt::Value lastComplete() {
    // Gives an undefined value when nothing has been sent, as back must not be called on an empty
    // list.
    auto all = requests("main.roleInitHandler.complete");
    return all.empty() ? rt::Value() : all.back();
  }
};

TEST_F(RoleCreationTest, TheScreenOpensOnTheNamingStepWithARandomNameAndLeavesTheLoginScreen) {
  auto main = openRole();
  EXPECT_FALSE(main->_step1View->visible());
  EXPECT_FALSE(entered("CModuleLogin"));
  EXPECT_FALSE(entered("CModuleNetworkLoading"));
  EXPECT_TRUE(module<CModuleRoleInit>("CModuleRoleInit")->isCreateRole);
  auto names = requests("main.userAccountHandler.getRandomName");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0]["gender"].toInt(), 0);
  // The picture frame is the gender plus one: frame 1 for gender 0 here, frame 2 for gender 1 in
  // the gender step's test.
  EXPECT_EQ(main->_step2View->_headMC->currentFrame(), 1);
  EXPECT_FALSE(main->_step2View->_codeTxt->visible());  // no invitation code offered
  EXPECT_FALSE(main->_step2View->_codeKuang->visible());
}

TEST_F(RoleCreationTest, NamesUpToSixCharactersAreSentThroughTheFilterWithTheDefaultSignature) {
  ChatUtil::load("坏蛋");
  // The limit counts characters, not bytes: the last name has six characters but 18 bytes in UTF-8
  // and passes. A "-" means that an empty name is sent. The order matters, because the scripted
  // refusal is used up by the first name that goes out, which is the second row; the first row
  // never leaves the client. The filter puts one asterisk for each masked character.
  struct Case {
    std::string name;
    std::string sent;  // empty: refused with ROLE_INIT_4, nothing sent
  } cases[] = {{"七个字的名字啊", ""}, {"我是坏蛋", "我是**"}, {"", "-"}, {"六个字的名字", "六个字的名字"}};
  auto main = openRole();
  auto step = main->_step2View;
  // The server refuses the first name it gets (the store refuses the empty one itself): the screen stays.
  server.session("script",
                 rt::Value::object({{"route", "main.roleInitHandler.complete"},
                                    {"reply", rt::Value::object({{"status", 500}, {"err_msg", "重名"}})},
                                    {"times", 1}}));
  for (const auto& c : cases) {
    // Counting from here lets each case tell a name refused on the spot, which adds no request,
    // from one that was sent, which adds exactly one.
    size_t before = requests("main.roleInitHandler.complete").size();
    step->_nameTxt->setText(c.name);
    tap(step->_completeBtn);
    settle();
    auto sent = requests("main.roleInitHandler.complete");
    if (c.sent.empty()) {
      EXPECT_EQ(sent.size(), before) << c.name;
      EXPECT_EQ(boxText(), lang("ROLE_INIT_4")) << c.name;
    } else {
      ASSERT_EQ(sent.size(), before + 1) << c.name;
      EXPECT_EQ(sent.back()["nickname"].toString(), c.sent == "-" ? "" : c.sent) << c.name;
      EXPECT_EQ(sent.back()["signature"].toString(), lang("ROLE_INIT_6"));
      EXPECT_EQ(sent.back()["code"].toString(), "");
      EXPECT_EQ(sent.back()["gender"].toInt(), 0);
      EXPECT_EQ(step->_nameTxt->text(), c.name);  // the field keeps what was typed
    }
    // Only the last name is accepted and moves on to the game. Each earlier case leaves a box,
    // whether from the length check or from the server, and it must be closed before the next one.
    if (!gameInitReached()) {
      ASSERT_TRUE(topMessageBox()) << c.name;
      topMessageBox()->close();
    }
  }
  EXPECT_TRUE(gameInitReached()) << state();
}

TEST_F(RoleCreationTest, TheGenderStepSendsItsChoiceAndTheNamingStepComesBackWithANewName) {
  auto main = openRole();
  tap(main->_step2View->_closeBtn);
  ASSERT_TRUE(main->_step1View->visible());
  EXPECT_FALSE(main->_step2View->visible());
  tap(main->_step1View->_girlMc);
  EXPECT_TRUE(main->_step1View->_selectGirl->visible());
  EXPECT_TRUE(main->_step1View->_boyMc->visible());
  EXPECT_FALSE(main->_step1View->_girlMc->visible());
  // openRole leaves a name in the field. Emptying it makes the wait below end only when a new name
  // has arrived.
  main->_step2View->_nameTxt->setText("");
  tap(main->_step1View->_okBtn);
  ASSERT_TRUE(until([&] { return !main->_step2View->_nameTxt->text().empty(); }));
  EXPECT_EQ(main->_step2View->gender, 1);
  EXPECT_EQ(main->_step2View->_headMC->currentFrame(), 2);
  EXPECT_EQ(requests("main.userAccountHandler.getRandomName").back()["gender"].toInt(), 1);
  tap(main->_step2View->_completeBtn);
  ASSERT_TRUE(until(gameInitReached)) << state();
  EXPECT_EQ(lastComplete()["gender"].toInt(), 1);
}

TEST_F(RoleCreationTest, ARandomNameReplyWithoutANameLeavesTheField) {
  auto main = openRole();
  // A success status without a name, an empty name and an error code must all be treated alike:
  // none may clear or replace the text in the field.
  for (const auto& reply : {rt::Value::object({{"status", 200}}), rt::Value::object({{"name", ""}}),
                            rt::Value::object({{"code", 500}})}) {
    server.session("script",
                   rt::Value::object(
                       {{"route", "main.userAccountHandler.getRandomName"}, {"reply", reply}, {"times", 1}}));
    main->_step2View->_nameTxt->setText("我的名字");
    size_t before = requests("main.userAccountHandler.getRandomName").size();
    tap(main->_step2View->_randomBtn);
    ASSERT_TRUE(
        until([&] { return requests("main.userAccountHandler.getRandomName").size() == before + 1; }));
    // The wait above ends when the request reaches the server. The reply still has to be read, or
    // the unchanged field would prove nothing.
    settle();
    EXPECT_EQ(main->_step2View->_nameTxt->text(), "我的名字") << rt::JSON::stringify(reply);
  }
}

// The offered name is on its way while the player types one of their own (a late reply, as on a slow
// connection): the typed name stays. Asked for again with the typed name showing, the offer replaces it.
TEST_F(RoleCreationTest, AnOfferedNameThatComesAfterThePlayerTypedLeavesTheTypedName) {
  auto main = openRole();
  auto field = main->_step2View->_nameTxt;
  // The field carries over from one case to the next. In the second case the name typed in the
  // first still shows when the button is tapped, and the offer replaces it because nothing was
  // typed after the request.
  struct Case {
    std::string typed;  // typed after the request went out; empty: nothing typed
    std::string shown;
  } cases[] = {{"阿澈", "阿澈"}, {"", "小雪"}, {"青岚", "青岚"}};  // names the server never offers
  // A kept name leaves no change in the field to wait for, so the log line is the sign that the
  // reply was read. The log grows over the whole test, hence the comparison with the count taken
  // before the tap.
  auto kept = [&] {
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("the typed name stays") != std::string::npos; });
  };
  for (const auto& c : cases) {
    auto keptBefore = kept();
    server.session("script", rt::Value::object({{"route", "main.userAccountHandler.getRandomName"},
                                                {"reply", rt::Value::object({{"name", "小雪"}})},
                                                {"delay", 600},
                                                {"times", 1}}));
    size_t before = requests("main.userAccountHandler.getRandomName").size();
    tap(main->_step2View->_randomBtn);
    // Typed before the loop runs again: the reply cannot have been read yet, however slow the machine.
    if (!c.typed.empty()) field->setText(c.typed);
    ASSERT_TRUE(
        until([&] { return requests("main.userAccountHandler.getRandomName").size() == before + 1; }));
    if (!c.typed.empty()) {
      ASSERT_TRUE(until([&] { return kept() == keptBefore + 1; }))
          << c.typed << ": " << kept() - keptBefore << " kept, the field shows " << field->text();
    } else {
      ASSERT_TRUE(until([&] { return field->text() == "小雪"; })) << field->text();
    }
    settle();
    EXPECT_EQ(field->text(), c.shown) << c.typed;
  }
  tap(main->_step2View->_completeBtn);
  ASSERT_TRUE(until(gameInitReached)) << state();
  // The completion must carry the name typed last, not the offer that arrived after it.
  EXPECT_EQ(lastComplete()["nickname"].toString(), "青岚");
}

TEST_F(RoleCreationTest, AStateQueryThatFailsLeavesTheOverlayAndAsksAgainOnConfirm) {
  struct Case {
    rt::Value reply;
    std::string box;
  } cases[] = {{rt::Value::object({{"status", 500}, {"err_msg", "<i>维护中</i>"}}), "<i>维护中</i>"},
               {rt::Value::object({{"code", 500}}), ""}};
  CEngine::enterDataModule("CDataAuth");
  CEngine::setData("CDataAuth", rt::Value::object({{"token", "tok-1001"}, {"uid", "1001"}}));
  // The scripts for this route are used in the order they are added: two replies that serve once
  // each, then one without a limit, which has to come last or it would answer every query.
  server.session("script", rt::Value::object({{"route", "main.roleInitHandler.getInitState"},
                                              {"reply", cases[0].reply},
                                              {"times", 1}}));
  server.session("script", rt::Value::object({{"route", "main.roleInitHandler.getInitState"},
                                              {"reply", cases[1].reply},
                                              {"times", 1}}));
  server.session("script",
                 rt::Value::object({{"route", "main.roleInitHandler.getInitState"},
                                    {"reply", rt::Value::object({{"status", "200"}, {"inited", 1}})}}));
  openLogin();
  for (size_t i = 0; i < 2; ++i) {
    // The box of the round before has been closed, so a box found here belongs to this round's
    // reply.
    ASSERT_TRUE(until(
        [&] { return requests("main.roleInitHandler.getInitState").size() == i + 1 && topMessageBox(); }));
    settle();
    EXPECT_FALSE(entered("CModuleNetworkLoading")) << i;
    EXPECT_EQ(boxText(), cases[i].box.empty() ? lang("LOGIN_CONNECT_FAIL") : cases[i].box);
    // Closing the box is what sends the next query, so each round starts the one after it and the
    // last close leads to the accepted reply.
    topMessageBox()->close();
  }
  ASSERT_TRUE(until(gameInitReached)) << state();  // "200" as text counts
  EXPECT_EQ(requests("main.roleInitHandler.getInitState").size(), 3u);
}

TEST_F(RoleCreationTest, WithTheOfferOnTheCodeIsSentUnlessItShowsItsPlaceholder) {
  // Scripted before the role screen opens, because the code field must already show the offer when
  // openRole returns. Without a times entry it answers every such query.
  server.session("script", rt::Value::object({{"route", "main.breakFruitHandler.isEatable"},
                                              {"reply", rt::Value::object({{"valid", true}})}}));
  auto main = openRole();
  auto step = main->_step2View;
  ASSERT_TRUE(step->_codeTxt->visible());
  EXPECT_EQ(step->_codeTxt->text(), lang("ROLE_INIT_2"));
  // The handlers are called directly, so one event object serves for both. Focus removes the
  // placeholder, and leaving the field empty puts it back.
  rt::Event focus("focusIn");
  step->onCodeFocusIn(focus);
  EXPECT_EQ(step->_codeTxt->text(), "");
  step->onCodeFocusOut(focus);
  EXPECT_EQ(step->_codeTxt->text(), lang("ROLE_INIT_2"));
  step->_codeTxt->setText("INVITE1");
  // A signature typed by the player must replace the default one that the naming test expects.
  step->_signatureTxt->setText("你好");
  tap(step->_completeBtn);
  ASSERT_TRUE(until(gameInitReached)) << state();
  EXPECT_EQ(lastComplete()["code"].toString(), "INVITE1");
  EXPECT_EQ(lastComplete()["signature"].toString(), "你好");
}

}  // namespace
