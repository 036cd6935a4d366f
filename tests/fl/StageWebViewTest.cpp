/*
 * Drives a StageWebView on a recording backend and compares the sequence of events it reports with
 * the expected one. A navigation starts either in the program, with loadURL, or in the page, with
 * pageNavigates, and both must follow the same rules. Each test advances the manual loop before it
 * reads the events, because the outcome of a load is judged only after that turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fl/Stage.h"
#include "fl/StageWebView.h"
#include "support/ManualLoop.h"

namespace {

class StageWebViewTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    view = std::make_shared<fl::StageWebView>();
    view->setStage(fl::Stage::main());
    // Events are kept as text in the order they arrive: the bare type, or for a location change
    // the type, a space and the address.
    for (const char* type : {"locationChanging", "locationChange", "complete", "error"})
      view->addEventListener(type, [this](rt::Event& e) {
        std::string what = e.type();
        if (auto* l = dynamic_cast<fl::LocationChangeEvent*>(&e)) what += " " + l->location;
        events.push_back(what);
      });
  }
  // The cast is unchecked and the pointer is followed at once, so this may be called only while
  // the view has its backend; after dispose() backend() is null.
  fl::RecordingWebView& browser() { return *static_cast<fl::RecordingWebView*>(view->backend()); }

  std::shared_ptr<fl::StageWebView> view;
  std::vector<std::string> events;
};

TEST_F(StageWebViewTest, OnlyHttpAndHttpsAddressesAreLoaded) {
  struct Case {
    const char* url;
    bool loads;
  } cases[] = {
      {"http://example.com/a", true},
      {"HTTPS://example.com/b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"JavaScript:alert(1)", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fl::webViewMayLoad(c.url), c.loads) << c.url;
    // Both ways in run on the same view, so the two records are cleared first and each pass sees
    // only its own events.
    for (bool byPage : {false, true}) {
      events.clear();
      browser().loaded.clear();
      if (byPage) {
        browser().pageNavigates(c.url);
      } else {
        view->loadURL(c.url);
      }
      advance(1);
      std::vector<std::string> expected = {"error"};
      if (c.loads)
        expected = {std::string("locationChanging ") + c.url, std::string("locationChange ") + c.url,
                    "complete"};
      EXPECT_EQ(events, expected) << c.url << (byPage ? " (by the page)" : "");
      EXPECT_EQ(browser().loaded, c.loads ? std::vector<std::string>{c.url} : std::vector<std::string>{})
          << c.url;
    }
  }
}

TEST_F(StageWebViewTest, ACancelledLocationChangingLoadsNothing) {
  view->addEventListener("locationChanging", [](rt::Event& e) { e.preventDefault(); });
  view->loadURL("https://example.com/");
  browser().pageNavigates("https://example.com/next");
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"locationChanging https://example.com/",
                                              "locationChanging https://example.com/next"}));
  EXPECT_TRUE(browser().loaded.empty());
  EXPECT_EQ(view->location(), "");
}

TEST_F(StageWebViewTest, AFailedLoadIsAnErrorWithoutLocationChange) {
  browser().failures["https://down.example/"] = "Could not connect";
  view->loadURL("https://down.example/");
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"locationChanging https://down.example/", "error"}));
}

TEST_F(StageWebViewTest, TheViewPortShowsOnlyWithAStageAndGoesWithDispose) {
  view->setViewPort(fl::Rectangle{1, 2, 3, 4});
  EXPECT_EQ(browser().viewPort, (fl::Rectangle{1, 2, 3, 4}));
  view->setStage(nullptr);
  EXPECT_FALSE(browser().viewPort);
  view->setStage(fl::Stage::main());
  EXPECT_TRUE(browser().viewPort);
  auto* before = &browser();
  view->dispose();
  EXPECT_FALSE(before->viewPort);
  EXPECT_EQ(view->backend(), nullptr);
  // After dispose() a load and a second dispose() are silent: not even an error is reported.
  view->loadURL("https://example.com/");
  view->dispose();
  advance(1);
  EXPECT_TRUE(events.empty());
}

TEST_F(StageWebViewTest, AListenerMayDropTheViewWhileItReports) {
  // The listener from SetUp was added earlier and records locationChange before this one drops the
  // view; the "complete" that normally follows must then stay away.
  view->addEventListener("locationChange", [this](rt::Event&) { view.reset(); });
  view->loadURL("https://example.com/");
  advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"locationChanging https://example.com/",
                                              "locationChange https://example.com/"}));
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
