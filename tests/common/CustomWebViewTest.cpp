/*
 * Checks where the web view places its page area, which events it sends for loads, failures and
 * the close button, and what remains after closing and disposal. Views are built on the main stage
 * with listeners that append to a shared event log, and the recording backend lets a test act as
 * the page itself. Tests step the clock after a load before they read that log. The bar sits in
 * the above layer, so the layer's child count tells whether a view has been disposed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommonFixture.h"
#include "common/CustomWebView.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CToolLanguage.h"
#include "support/ContentTables.h"

namespace {

class CustomWebViewTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    load({"msgbox.swf"});
    ASSERT_TRUE(loadContentTable("lang_cn"));
    CToolLanguage::o()->init();
  }
  void TearDown() override {
    // These sizes are static and the view port test changes them; zeroing them keeps its last case
    // out of later tests.
    CApplicationConfig::_realStageWidth = CApplicationConfig::_realStageHeight = 0;
    CommonTest::TearDown();
  }
  std::shared_ptr<CustomWebView> make() {
    auto view = std::make_shared<CustomWebView>(fl::Stage::main());
    // Entries read "type url", so an event without an address ends in a space, as in "url_error ".
    // The cast is unchecked: a type added to this list must also be dispatched as a
    // CustomWebViewEvent.
    for (const char* type : {"url_finish_load", "web_view_close", "url_error"})
      view->addEventListener(type, [this](rt::Event& e) {
        events.push_back(e.type() + " " + static_cast<CustomWebViewEvent&>(e).url);
      });
    return view;
  }
  // Valid only while the view still has its web view; after webViewClose() the pointer is null and
  // must not be followed.
  fl::RecordingWebView& browser(const CustomWebView& view) {
    return *static_cast<fl::RecordingWebView*>(view.webView()->backend());
  }
  std::vector<std::string> events;
};

// The sample bar is 60 high and its close button 60 wide.
TEST_F(CustomWebViewTest, TheViewPortIsTheGameAreaBelowTheBarLeftOfTheCloseButton) {
  // The design area is 960 x 640, which leaves 960 - 60 = 900 by 640 - 60 = 580 for the page. A
  // 1136 wide stage adds (1136 - 960) / 2 = 88 on the left, a 720 high one (720 - 640) / 2 = 40
  // above the bar, so y is 100. At twice the size all numbers double.
  struct Case {
    int stageW, stageH;
    unsigned deviceW, deviceH;
    fl::Rectangle expected;
  } cases[] = {
      {960, 640, 960, 640, {0, 60, 900, 580}},
      {1136, 640, 960, 640, {88, 60, 900, 580}},       // bars left and right
      {960, 720, 960, 640, {0, 100, 900, 580}},        // bars above and below
      {1920, 1280, 1920, 1280, {0, 120, 1800, 1160}},  // twice the design size
  };
  for (const auto& c : cases) {
    fl::Stage::main()->setSize(c.stageW, c.stageH);
    // The device size has to be in place before make(), because the view port is read straight
    // after construction.
    CApplicationConfig::_realStageWidth = c.deviceW;
    CApplicationConfig::_realStageHeight = c.deviceH;
    auto view = make();
    ASSERT_TRUE(view->webView()->viewPort());
    EXPECT_EQ(*view->webView()->viewPort(), c.expected) << c.stageW << "x" << c.stageH;
    EXPECT_EQ(browser(*view).viewPort, c.expected);
    EXPECT_TRUE(browser(*view).requested.empty());
    view->dispose();
  }
}

TEST_F(CustomWebViewTest, ANavigationGivesTwoFinishLoadsAndTheTitleFollowsIt) {
  auto view = make();
  EXPECT_EQ(topBox(), view->webViewBar());
  view->loadUrl("https://example.com/auth");
  EXPECT_EQ(view->titleField()->text(), "正在连接，请稍候……");
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"url_finish_load https://example.com/auth",
                                              "url_finish_load https://example.com/auth"}));
  EXPECT_EQ(view->titleField()->text(), "https://example.com/auth");  // the stand-in's page title
  // The page moves on by itself here, without loadUrl(), and still adds two events to the first
  // two.
  browser(*view).pageNavigates("https://example.com/callback?code=1");
  advance(1);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events.back(), "url_finish_load https://example.com/callback?code=1");
}

TEST_F(CustomWebViewTest, RefusedAndFailedAddressesAreUrlErrors) {
  auto view = make();
  view->loadUrl("file:///etc/passwd");
  browser(*view).pageNavigates("javascript:alert(1)");
  // The failure has to be registered before the load that should meet it.
  browser(*view).failures["https://down.example/"] = "no route";
  view->loadUrl("https://down.example/");
  advance(1);
  // The two refused schemes give one error each and no finish load. The unreachable address passes
  // the check, so it gives one finish load before its error.
  EXPECT_EQ(events, (std::vector<std::string>{"url_error ", "url_error ",
                                              "url_finish_load https://down.example/", "url_error "}));
  EXPECT_TRUE(browser(*view).loaded.empty());
}

TEST_F(CustomWebViewTest, TheCloseButtonOnlyDispatches) {
  auto view = make();
  view->loadUrl("https://example.com/");
  advance(1);
  auto button = view->webViewBar()->getChildByName("closeButton");
  ASSERT_TRUE(button);
  // The button's centre is in its own coordinates, while click() takes stage coordinates.
  auto at = button->localToGlobal({button->width() / 2, button->height() / 2});
  click(at.x, at.y);
  EXPECT_EQ(events.back(), "web_view_close ");
  // The click leaves both the web view and the bar in place; closing them is up to the owner that
  // hears the event.
  EXPECT_TRUE(view->webView());
  EXPECT_EQ(topBox(), view->webViewBar());
}

TEST_F(CustomWebViewTest, CloseKeepsTheBarAndDisposeTwiceIsHarmless) {
  auto view = make();
  view->webViewClose();
  EXPECT_FALSE(view->webView());
  EXPECT_EQ(above(), 1);
  view->loadUrl("https://example.com/");  // the owner's error: logged, nothing happens
  EXPECT_TRUE(loggedWith("CustomWebView.loadUrl"));
  view->dispose();
  view->dispose();
  // Closing dropped only the web view; the bar leaves the layer with the first dispose().
  EXPECT_EQ(above(), 0);
  advance(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(CustomWebViewTest, AnOwnerMayDisposeFromAFinishLoad) {
  auto view = make();
  // The listener destroys the view that is dispatching to it. It has to run once only: a
  // navigation normally gives two finish loads, and a second call would go through the emptied
  // pointer.
  view->addEventListener("url_finish_load", [&view](rt::Event&) {
    view->dispose();
    view.reset();
  });
  auto stays = make();
  stays->loadUrl("https://example.com/");
  view->loadUrl("https://example.com/");
  advance(1);
  EXPECT_FALSE(view);
  // The one bar left belongs to the other view, which the disposal must not touch.
  EXPECT_EQ(above(), 1);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
