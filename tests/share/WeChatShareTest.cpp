/*
 * Follows a WeChat share through the whole game: from the manager's link or picture to the message
 * the extension records as sent, and from the messenger's return to the reward query and the box
 * shown for its reply. Results are read from three places, namely the sent messages, the requests
 * recorded by the session and the boxes on the stage. The fixture loads the message box art first,
 * as the texts are read out of the boxes' content. Cases that need an untouched manager and
 * extension start a new run with fresh().
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "common/MessageBox.h"
#include "common/RewardBoxItem.h"
#include "ext/WeChatExtension.h"
#include "extensions/WeChat.h"
#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "fl/TextField.h"
#include "kernel/CPublicConfig.h"
#include "rt/NativeApplication.h"
#include "share/WeChatManager.h"
#include "support/BridgesFixture.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"

namespace {

constexpr const char* kRewardRoute = "main.shareHandler.queryWeiboWXReward";

class WeChatShareTest : public BridgesTest {
 protected:
  void beforeEngine() override {
    forgetLoadedLibraries();
    bundle.emplace();
  }
  void SetUp() override {
    BridgesTest::SetUp();
    prepare();
  }
  // A new run of the game with the message boxes' art and a version record.
  void fresh() {
    restart();
    prepare();
  }
  // Repeated after each restart, since the root node, the art and the version record belong to one
  // run of the game.
  void prepare() {
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bundle->copySample("msgbox.swf");
    bool done = false;
    CClass::loadSwf({"msgbox.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    // Loading ends in a callback, so the loop must run first. Without the art the boxes would have
    // no content to read.
    ASSERT_TRUE(done);
    // This is the address that a shared link must carry.
    CPublicConfig::o()->set("version", rt::Value::object({{"share-url", "http://127.0.0.1:10543/share.html"}}));
  }
  void TearDown() override {
    forgetLoadedLibraries();
    BridgesTest::TearDown();
    // The bundle goes last, so its files are still there while the base class tears down.
    bundle.reset();
  }
  void withThumbnail() { bundle->writeRaw(WeChatManager::THUMB_PATH, "thumb-bytes"); }
  // The texts of the message boxes on show.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) {
      auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i));
      // Skips other children, boxes already closed and boxes whose content is not there yet.
      if (!box || box->closed() || !box->content()) continue;
      auto field = std::dynamic_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"));
      // A box without its text field is listed as "?", so it fails a comparison instead of being
      // overlooked.
      out.push_back(field ? field->text() : "?");
    }
    return out;
  }
  static std::string lang(const char* id) { return CToolLanguage::o()->getLanguageString(id); }
  // Other requests of the session are left out. The message is compared as JSON text, so the order
  // of its fields counts too.
  std::vector<std::string> rewardQueries() const {
    std::vector<std::string> out;
    for (const auto& s : session->sent)
      if (s.route == kRewardRoute) out.push_back(rt::JSON::stringify(s.msg));
    return out;
  }

  std::optional<LibraryBundle> bundle;
};

TEST_F(WeChatShareTest, TheAppIsRegisteredOnceAndNothingHappensWithoutAContext) {
  rt::Settings::o().set("wechat.appId", "wx5555");
  WeChatManager::instance();
  // The first registration stands: a second object with another id registers nothing, yet it can
  // use the extension.
  WeChat second("wx6666");
  EXPECT_EQ(ext::wechatRegisteredApps(), std::vector<std::string>{"wx5555"});
  EXPECT_TRUE(second.isWXAppInstalled());

  // A run whose native side cannot make the context: every call does nothing.
  fresh();
  // The initializer returns false, so no context is made, and the calls below must pass over that
  // without an error.
  rt::ExtensionContext::registerExtension(
      ext::kWeChatId, [](const rt::Value&, const rt::StatusSender&, rt::NativeContext&) { return false; });
  WeChat none("wx5555");
  EXPECT_FALSE(WeChat::extContext());
  EXPECT_FALSE(none.isWXAppInstalled());
  none.shareLink("t", "", "http://127.0.0.1/", nullptr);
  none.handleURL("wx5555://resp=ok");
  EXPECT_TRUE(ext::wechatSentMessages().empty());
  // Runs the extension's own initializer again, so later tests do not meet the failing one
  // registered above.
  ext::wechatExtInitializer();
}

TEST_F(WeChatShareTest, ALinkGoesWithTheDescriptionAsTitleAndThePlatformsThumbnailPath) {
  struct Case {
    const char* platform;
    bool installed, thumbnail;
    // An empty path means that the link is sent without a picture. Of the other paths only their
    // being set is checked, through the bytes recorded with the message.
    const char* thumbPath;  // null: not sent
  };
  const Case cases[] = {
      {"iOS", true, true, "native"},
      {"Android", true, true, WeChatManager::THUMB_PATH},
      {"Windows", true, true, ""},
      {"iOS", false, true, nullptr},
      {"iOS", true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + (c.installed ? " installed" : "") + (c.thumbnail ? " thumb" : ""));
    fresh();
    rt::Settings::o().set("platform", c.platform);
    rt::Settings::o().set("wechat.installed", c.installed ? "true" : "false");
    if (c.thumbnail) withThumbnail();
    WeChatManager::instance()->shareLink("我通关了", "chapter", 3);
    EXPECT_EQ(WeChatManager::instance()->type(), "chapter");
    EXPECT_EQ(WeChatManager::instance()->chapterNum(), 3u);
    auto sent = ext::wechatSentMessages();
    // A missing thumbnail file ends like a missing app: nothing is sent, and the same message box
    // appears.
    if (!c.thumbPath) {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(messages(), std::vector<std::string>{lang("WX_NOT_INSTALLED")});
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, "link");
    EXPECT_EQ(sent[0].title, "我通关了");
    EXPECT_EQ(sent[0].description, "");
    EXPECT_EQ(sent[0].url, "http://127.0.0.1:10543/share.html");
    EXPECT_EQ(sent[0].thumbnail, std::string(c.thumbPath).empty() ? "" : "thumb-bytes");
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(WeChatShareTest, APicturesThumbnailIsItsTopLeftOnWhite) {
  auto picture = std::make_shared<fl::BitmapData>(300, 200, false, 0xFF0000FF);
  // Red fills exactly the 256 x 170 corner of a blue picture. If the thumbnail were scaled down
  // instead of cut out, its point (250, 165) would come from about (293, 194) and be blue.
  picture->fillRect({0, 0, 256, 170}, 0xFFFF0000);
  WeChatManager::instance()->shareImage(picture, "board", 0);
  auto sent = ext::wechatSentMessages();
  ASSERT_EQ(sent.size(), 1u);
  auto thumb = fl::decodePicture(sent[0].thumbnail);
  auto full = fl::decodePicture(sent[0].picture);
  ASSERT_TRUE(thumb && full);
  EXPECT_EQ(thumb->width(), 256);
  EXPECT_EQ(thumb->height(), 170);
  EXPECT_EQ(full->width(), 300);
  // One point near each end of the corner. The bounds leave room for small colour changes from
  // encoding the picture.
  for (auto [x, y] : {std::pair{2, 2}, std::pair{250, 165}}) {
    uint32_t p = thumb->getPixel(x, y);
    EXPECT_GT(p >> 16, 0xE0u) << x;        // red only: nothing of the blue beyond 256 x 170
    EXPECT_LT(p & 0xFF, 0x20u) << x;
  }
  // A small picture leaves the rest of the thumbnail white.
  auto small = std::make_shared<fl::BitmapData>(20, 10, false, 0xFF000000);
  WeChatManager::instance()->shareImage(small);
  auto white = fl::decodePicture(ext::wechatSentMessages().back().thumbnail);
  ASSERT_TRUE(white);
  // (100, 100) lies outside the 20 x 10 picture and must be white; (5, 5) lies inside and must be
  // black.
  EXPECT_GT(white->getPixel(100, 100) & 0xFF, 0xF0u);
  EXPECT_LT(white->getPixel(5, 5) & 0xFF, 0x10u);

  rt::Settings::o().set("wechat.installed", "false");
  WeChatManager::instance()->shareImage(picture);
  // Still the two messages from before, so the third share was not sent.
  EXPECT_EQ(ext::wechatSentMessages().size(), 2u);
  EXPECT_EQ(messages(), std::vector<std::string>{lang("WX_NOT_INSTALLED")});
}

TEST_F(WeChatShareTest, OnlyTheMessengersReturnIsHandedOnAndAnOkAsksForTheReward) {
  connect();
  rt::Settings::o().set("wechat.appId", "wx0123");
  WeChatManager::instance();
  struct Case {
    rt::ValueList arguments;
    // True only for the last case: a text address with resp=ok, the messenger as the source and a
    // third argument. Each other case breaks one of these conditions.
    bool queried;
  };
  const Case cases[] = {
      {{"wx0123://platformId=wechat&resp=ok", "com.tencent.xin"}, false},
      {{"wx0123://platformId=wechat&resp=ok", "com.other.app", ""}, false},
      {{rt::Value::object({{"url", "wx0123://resp=ok"}}), "com.tencent.xin", ""}, false},
      {{"wx0123://platformId=wechat&resp=error", "com.tencent.xin", ""}, false},
      {{"wx0123://platformId=wechat&resp=ok", "com.tencent.xin", ""}, true},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a query counts only for the arguments that caused it.
    session->sent.clear();
    rt::NativeApplication::nativeApplication().invoke(c.arguments);
    advance(0);
    EXPECT_EQ(rewardQueries().size(), c.queried ? 1u : 0u) << rt::JSON::stringify(c.arguments[0]);
  }
}

TEST_F(WeChatShareTest, TheRewardReplyShowsABoxAMessageOrNothing) {
  connect();
  withThumbnail();
  rt::Settings::o().set("platform", "iOS");
  struct Case {
    const char* reply;
    const char* reward;   // the reward box's "message item", or null
    const char* message;  // the message box's text id, or null
  };
  const Case cases[] = {
      {R"({"errcode":3})", nullptr, nullptr},
      {R"({"status":1})", nullptr, "WEIBO_WX_SHARE_SUCC"},
      {R"({"status":0,"ticket":"5"})", "WX_SHARE_REWARD ticket:5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    session->sent.clear();
    WeChatManager::instance()->shareLink("text", "board", 2);
    advance(0);  // the messenger returns; the status event follows a turn later
    advance(0);
    // Type and number are those given to shareLink(), kept by the manager until the messenger
    // returns.
    ASSERT_EQ(rewardQueries(), std::vector<std::string>{R"({"chn":"WX","type":"board","cptnum":2})"});
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    advance(0);
    auto box = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
    if (c.reward) {
      ASSERT_TRUE(box);
      auto item = box->firstItem();
      // The reply gives the ticket as the text "5", but the box must hold the number 5: as a text
      // it would be written with quotes.
      EXPECT_EQ(box->msg() + " " + item["name"].toString() + ":" + rt::JSON::stringify(item["value"]),
                lang("WX_SHARE_REWARD") + " ticket:5");
    } else {
      EXPECT_FALSE(box);
    }
    auto shown = messages();
    EXPECT_EQ(shown, c.message ? std::vector<std::string>{lang(c.message)} : std::vector<std::string>{});
    // Removes from the end, so the remaining indexes stay valid. A box left here would show up in
    // the messages of the next case.
    for (int i = VFlashRootNode::o()->aboveLayer()->numChildren(); i > 0; --i)
      VFlashRootNode::o()->aboveLayer()->removeChildAt(i - 1);
  }
}

}  // namespace
