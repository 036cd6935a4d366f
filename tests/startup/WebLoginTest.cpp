// The QQ and microblog authorisations: the address they open, and which locations of the web view
// end them with a code, close them silently, or leave the page open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CustomWebView.h"
#include "fl/Stage.h"
#include "fl/StageWebView.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "rt/Json.h"
#include "rt/System.h"
#include "startup/WebLogin.h"
#include "support/ContentTables.h"
#include "support/LogCapture.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr const char* kQQRedirect = "http://127.0.0.1:9/qq/back";
// Has a query of its own, which must be encoded inside the authorisation address. The locations
// that succeed below lack from=app, so matching does not require it.
constexpr const char* kWeiboRedirect = "https://game.example/weibo/back?from=app";

// Each test starts an authorisation on the stage and then plays the web view's part by hand,
// dispatching the event for a finished location and checking what the login object announces and
// whether the page is still there. No real page is needed, since the backend records the requested
// addresses. Log lines are captured so that tests can also check what must and must not be written
// there.
class WebLoginTest : public LogCaptureTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    LogCaptureTest::SetUp();
    CEngine::sharedEngine();
    // The language table has to be there before CToolLanguage is initialised from it. A failed
    // assertion here leaves SetUp and the test body is not run.
    ASSERT_TRUE(loadContentTable("lang_cn"));
    CToolLanguage::o()->init();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    // On Android no web view opens, so the tests that need one depend on this value.
    rt::Settings::o().set("platform", "iOS");
    rt::Settings::o().set(QQLoginView::AUTHORIZE_SETTING, "http://127.0.0.1:9/cgi-bin/oauth2/authorize");
    rt::Settings::o().set(MicroBlog::AUTHORIZE_SETTING, "http://127.0.0.1:9/oauth2/authorize");
  }
  void TearDown() override {
    fl::Stage::main()->removeChildren();
    LogCaptureTest::TearDown();
  }
  static void report(CustomWebView& view, const std::string& url) {
    CustomWebViewEvent e(CustomWebViewEvent::URL_FINISH_LOADED);
    e.url = url;
    view.dispatchEvent(e);
  }
  // Never created, dropped and disposed all count as closed, so the checks don't depend on how the
  // login object lets go of its view.
  static bool open(const std::shared_ptr<CustomWebView>& view) {
    return view && view->webView() && !view->webView()->disposed();
  }
  std::string allLines() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
};

TEST_F(WebLoginTest, TheQQAddressCarriesTheEncodedRedirectAndARandomState) {
  auto qq = std::make_shared<QQLoginView>("101", kQQRedirect);
  qq->webviewLogin(fl::Stage::main());
  const std::string& state = qq->state();
  // The state is the client id followed by 32 lowercase hex digits: 3 + 32 = 35 characters for the
  // id 101.
  ASSERT_EQ(state.size(), 3u + 32u);
  EXPECT_EQ(state.substr(0, 3), "101");
  EXPECT_EQ(state.find_first_not_of("0123456789abcdef", 3), std::string::npos);
  // The redirect is percent-encoded as one value, ':' as %3A and '/' as %2F, so its own separators
  // can't be read as part of the outer address.
  EXPECT_EQ(qq->address(), "http://127.0.0.1:9/cgi-bin/oauth2/authorize?response_type=code&client_id=101"
                           "&redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fqq%2Fback&state=" + state);
  ASSERT_TRUE(open(qq->webView()));
  auto* page = dynamic_cast<fl::RecordingWebView*>(qq->webView()->webView()->backend());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->requested, std::vector<std::string>{qq->address()});
  EXPECT_NE(QQLoginView("101", kQQRedirect).state(), state);
  // The state ties an answer to this attempt and must not reach the log.
  EXPECT_EQ(allLines().find(state), std::string::npos);

  auto weibo = std::make_shared<MicroBlog>();
  weibo->consumerKey("202");
  weibo->redirect_uri = kWeiboRedirect;
  weibo->webviewLogin(fl::Stage::main());
  // Same parts as for QQ but in another order and with display=mobile. The '?' and '=' of the
  // redirect become %3F and %3D, which keeps from=app inside redirect_uri.
  EXPECT_EQ(weibo->address(), "http://127.0.0.1:9/oauth2/authorize?client_id=202&state=" + weibo->state() +
                                  "&display=mobile&response_type=code&redirect_uri="
                                  "https%3A%2F%2Fgame.example%2Fweibo%2Fback%3Ffrom%3Dapp");
}

TEST_F(WebLoginTest, OnAndroidOrWithoutAnEndpointNoWebViewOpens) {
  rt::Settings::o().set("platform", "Android");
  QQLoginView android("101", kQQRedirect);
  android.webviewLogin(fl::Stage::main());
  EXPECT_FALSE(android.webView());
  EXPECT_FALSE(android.state().empty());
  // Back to iOS, so that the missing endpoint is the one reason left for not opening a web view.
  rt::Settings::o().set("platform", "iOS");
  rt::Settings::o().unset(MicroBlog::AUTHORIZE_SETTING);
  MicroBlog none;
  none.webviewLogin(fl::Stage::main());
  EXPECT_FALSE(none.webView());
  // The log has to name the setting that is missing, because the user sees no page at all.
  EXPECT_NE(allLines().find("login.weiboAuthorizeUrl"), std::string::npos);
}

TEST_F(WebLoginTest, QQLocationsSucceedCloseOrLeaveThePageOpen) {
  enum Outcome { Open, ClosedSilently, Success };
  struct Case {
    const char* location;  // "{state}" stands for the attempt's state
    Outcome outcome;
  };
  // Host, path and the presence of the expected parameters decide whether a location is an answer
  // at all; if not, the page stays open. Once it is one, a wrong state or an empty code closes the
  // page without an event. So a missing openkey leaves it open while "code=" closes it. A msg
  // parameter keeps the page open even when the rest is right, and a fragment changes nothing.
  const Case cases[] = {
      {"http://127.0.0.1:9/qq/back?code=C1&openid=O&openkey=K&state={state}", Success},
      {"http://127.0.0.1:9/qq/back?code=C1&openid=O&openkey=K&state={state}#frag", Success},
      {"http://127.0.0.1:9/qq/back?code=C1&openid=O&openkey=K&state={state}&msg=error", Open},
      {"http://127.0.0.1:9/qq/back?code=C1&openid=O&state={state}", Open},
      {"http://127.0.0.1:9/cgi-bin/oauth2/authorize?response_type=code", Open},
      {"http://evil.example/qq/back?code=C1&openid=O&openkey=K&state={state}", Open},
      {"http://127.0.0.1:9/qq/other?code=C1&openid=O&openkey=K&state={state}", Open},
      {"http://127.0.0.1:9/qq/back?code=C1&openid=O&openkey=K&state=101123", ClosedSilently},
      {"http://127.0.0.1:9/qq/back?code=&openid=O&openkey=K&state={state}", ClosedSilently},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    // A fresh object for each case, because a success or a silent close ends the attempt and its
    // web view.
    auto qq = std::make_shared<QQLoginView>("101", kQQRedirect);
    std::vector<std::string> results;
    rt::EventListener heard([&results](rt::Event& e) {
      results.push_back(rt::JSON::stringify(dynamic_cast<QQLoginEvent&>(e).result));
    });
    qq->addEventListener(QQLoginEvent::LOGIN_SUCCESSFUL, heard);
    qq->webviewLogin(fl::Stage::main());
    std::string url = c.location;
    // The state is random, so it can be filled in only once the object exists. 7 is the length of
    // "{state}".
    if (auto at = url.find("{state}"); at != std::string::npos) url.replace(at, 7, qq->state());
    report(*qq->webView(), url);
    EXPECT_EQ(open(qq->webView()), c.outcome == Open);
    // Comparing the whole list also catches a second event, and the exact JSON shows that openid
    // and openkey are not passed on.
    EXPECT_EQ(results, c.outcome == Success ? std::vector<std::string>{R"({"code":"C1"})"}
                                            : std::vector<std::string>{});
    // The close button ends an attempt that is still open: nothing more is heard.
    if (open(qq->webView())) {
      CustomWebViewEvent close(CustomWebViewEvent::WEB_VIEW_CLOSE);
      qq->webView()->dispatchEvent(close);
      EXPECT_FALSE(open(qq->webView()));
    }
  }
}

TEST_F(WebLoginTest, MicroblogLocationsSucceedFailCloseOrLeaveThePageOpen) {
  enum Outcome { Open, ClosedSilently, Success, Denied };
  struct Case {
    const char* location;
    Outcome outcome;
  };
  // An error_code counts as a refusal even without a state, and on the authorisation page as well
  // as on the redirect. Otherwise scheme, host and path must match and a code must be present, or
  // the page stays open: http in place of https is not a match. A code with a foreign state, even
  // one that starts with the right key, closes the page silently.
  const Case cases[] = {
      {"https://game.example/weibo/back?code=W%2B1xyz&state={state}", Success},
      {"https://game.example/weibo/back?error_code=21330&error=access_denied", Denied},
      {"http://127.0.0.1:9/oauth2/authorize?error_code=1", Denied},
      {"https://other.example/weibo/back?code=W1&state={state}", Open},
      {"https://game.example/weibo/back?state={state}", Open},
      {"http://game.example/weibo/back?code=W1&state={state}", Open},
      {"https://game.example/weibo/back?code=W1&state=202abc", ClosedSilently},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    auto weibo = std::make_shared<MicroBlog>();
    weibo->consumerKey("202");
    weibo->redirect_uri = kWeiboRedirect;
    // Both kinds of event go into one list with a prefix, so a single comparison checks kind,
    // content, number and order.
    std::vector<std::string> heard;
    rt::EventListener onResult([&heard](rt::Event& e) {
      heard.push_back("result " + rt::JSON::stringify(dynamic_cast<MicroBlogEvent&>(e).result));
    });
    rt::EventListener onError(
        [&heard](rt::Event& e) { heard.push_back("error " + dynamic_cast<MicroBlogErrorEvent&>(e).message); });
    weibo->addEventListener(MicroBlogEvent::LOGIN_RESULT, onResult);
    weibo->addEventListener(MicroBlogErrorEvent::LOGIN_ERROR, onError);
    weibo->webviewLogin(fl::Stage::main());
    std::string url = c.location;
    if (auto at = url.find("{state}"); at != std::string::npos) url.replace(at, 7, weibo->state());
    report(*weibo->webView(), url);
    EXPECT_EQ(open(weibo->webView()), c.outcome == Open);
    // Stays empty for Open and ClosedSilently, so a stray result or error fails those cases.
    std::vector<std::string> expected;
    // The code arrives as W%2B1xyz and must be handed on decoded, with %2B turned into '+'.
    if (c.outcome == Success) expected = {R"(result {"code":"W+1xyz"})"};
    if (c.outcome == Denied) expected = {"error user denied your request"};
    EXPECT_EQ(heard, expected);
  }
  // Checked after the loop, when the successful case has run: the code it handed to the listener
  // must not appear in the log.
  EXPECT_EQ(allLines().find("W+1xyz"), std::string::npos);
}

}  // namespace
